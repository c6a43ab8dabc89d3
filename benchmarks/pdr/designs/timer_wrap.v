// A 16-bit timer with an enable input that wraps from 299 to 0. The
// assertion forbids the value 1000, which is never reached; but every value
// from 300 to 999 starts a run of distinct states that reaches it, so
// k-induction needs k=701, where an invariant needs the timer's range.
// Expected answer: proved.
module timer_wrap(input clk, input en, output reg [15:0] timer);
  initial timer = 0;
  always @(posedge clk)
    if (en)
      timer <= timer == 16'd299 ? 16'd0 : timer + 16'd1;
`ifdef FORMAL
  always @* assert property (timer != 16'd1000);
`endif
endmodule
