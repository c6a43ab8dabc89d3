// A free-running 16-bit timer that wraps from 99 to 0 and an 8-bit count of
// its wraps. The assertion forbids the count 5: the timer wraps at steps
// 100, 200, ..., so the count first reads 5 at step 500.
// Expected answer: a counterexample at step 500.
module timer_event(input clk, output reg [7:0] count);
  reg [15:0] timer = 0;
  initial count = 0;
  always @(posedge clk) begin
    timer <= timer == 16'd99 ? 16'd0 : timer + 16'd1;
    if (timer == 16'd99)
      count <= count + 8'd1;
  end
`ifdef FORMAL
  always @* assert property (count != 8'd5);
`endif
endmodule
