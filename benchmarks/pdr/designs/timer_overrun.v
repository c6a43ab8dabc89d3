// A 16-bit timer with an enable input meant to wrap from 999 to 0, whose
// wrap compares against 1000 instead. The assertion says it stays at 999
// or below; with the enable held, it reads 1000 at step 1000.
// Expected answer: a counterexample at step 1000.
module timer_overrun(input clk, input en, output reg [15:0] timer);
  initial timer = 0;
  always @(posedge clk)
    if (en)
      timer <= timer == 16'd1000 ? 16'd0 : timer + 16'd1;
`ifdef FORMAL
  always @* assert property (timer <= 16'd999);
`endif
endmodule
