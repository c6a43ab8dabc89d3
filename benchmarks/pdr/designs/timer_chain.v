// A clock of three wrapping counters: a 16-bit timer wrapping from 49 to 0,
// minutes counted at its wraps from 0 to 59, hours counted at the minutes'
// wraps from 0 to 11, all advanced by an enable input. The assertion forbids
// values outside each range (timer 700, minutes 100, hours 13).
// Expected answer: proved.
module timer_chain(input clk, input en, output reg [7:0] minutes,
                   output reg [3:0] hours);
  reg [15:0] timer = 0;
  initial minutes = 0;
  initial hours = 0;
  wire tick = timer == 16'd49;
  always @(posedge clk)
    if (en) begin
      timer <= tick ? 16'd0 : timer + 16'd1;
      if (tick)
        minutes <= minutes == 8'd59 ? 8'd0 : minutes + 8'd1;
      if (tick && minutes == 8'd59)
        hours <= hours == 4'd11 ? 4'd0 : hours + 4'd1;
    end
`ifdef FORMAL
  always @* assert property (timer != 16'd700 && minutes != 8'd100 &&
                             hours != 4'd13);
`endif
endmodule
