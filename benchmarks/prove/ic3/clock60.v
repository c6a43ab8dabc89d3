// Seconds and minutes: an 8-bit counter of seconds wraps from 59 to 0 and
// then steps an 8-bit counter of minutes, which wraps from 59 to 0 too. The
// assertion says neither reads 100.
module clock60(input clk, input tick, output reg [7:0] sec, output reg [7:0] min);
  initial sec = 0;
  initial min = 0;
  always @(posedge clk)
    if (tick) begin
      if (sec == 8'd59) begin
        sec <= 8'd0;
        min <= min == 8'd59 ? 8'd0 : min + 8'd1;
      end else
        sec <= sec + 8'd1;
    end
`ifdef FORMAL
  always @* assert(sec != 8'd100 && min != 8'd100);
`endif
endmodule
