// A 32-bit counter with an enable input that wraps from 999 to 0. The
// assertion says it never passes 999: every value up to 999 steps to another,
// so it is 1-inductive.
module wrap(input clk, input en, output reg [31:0] count);
  initial count = 0;
  always @(posedge clk)
    if (en)
      count <= count == 32'd999 ? 32'd0 : count + 32'd1;
`ifdef FORMAL
  always @* assert(count <= 32'd999);
`endif
endmodule
