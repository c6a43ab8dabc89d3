// Two 16-bit timers advanced together by an enable input: one counts up from
// 0 and wraps from 999 to 0, the other counts down from 999 and is reloaded
// with 999 after 0. The assertion says they always add up to 999, which is
// an invariant over both words.
// Expected answer: proved.
module updown_timers(input clk, input en, output reg [15:0] up,
                     output reg [15:0] down);
  initial up = 0;
  initial down = 16'd999;
  always @(posedge clk)
    if (en) begin
      up <= up == 16'd999 ? 16'd0 : up + 16'd1;
      down <= down == 16'd0 ? 16'd999 : down - 16'd1;
    end
`ifdef FORMAL
  always @* assert property (up + down == 16'd999);
`endif
endmodule
