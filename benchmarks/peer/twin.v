// Two 8-bit counters, from 0 and from 1, advanced together by an enable
// input. The assertion says they never both hold 7, which holds since the
// second is always one ahead. Induction on the assertion alone must look
// through 256 distinct states before it sees that; an inductive invariant
// (y == x + 1) settles it at once.
module twin(input clk, input en, output reg [7:0] x);
  reg [7:0] y = 1;
  initial x = 0;
  always @(posedge clk)
    if (en) begin
      x <= x + 8'd1;
      y <= y + 8'd1;
    end
`ifdef FORMAL
  always @* assert(!(x == 8'd7 && y == 8'd7));
`endif
endmodule
