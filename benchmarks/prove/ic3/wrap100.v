// A 16-bit counter with an enable input that wraps from 99 to 0. The
// assertion says it never reads 5000: every value from 100 to 4999 leads
// there, so the invariant is the counter's bound, which it does not state.
module wrap100(input clk, input en, output reg [15:0] count);
  initial count = 0;
  always @(posedge clk)
    if (en)
      count <= count == 16'd99 ? 16'd0 : count + 16'd1;
`ifdef FORMAL
  always @* assert(count != 16'd5000);
`endif
endmodule
