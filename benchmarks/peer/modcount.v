// A decimal digit: a 4-bit counter that an enable input advances from 0 to
// 9 and back to 0. The assertion says it never holds 12, which holds; the
// unreachable values 10 and 11 lead to 12, and the counter can stay put, so
// an inductive proof needs runs whose states all differ.
module modcount(input clk, input en, output reg [3:0] digit);
  initial digit = 0;
  always @(posedge clk)
    if (en)
      digit <= digit == 4'd9 ? 4'd0 : digit + 4'd1;
`ifdef FORMAL
  always @* assert(digit != 4'd12);
`endif
endmodule
