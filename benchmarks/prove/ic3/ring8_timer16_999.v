// A token passed round a ring of 8 one-hot stages, moved on each time a
// 16-bit timer that counts while go is high reaches 999. The assertion says
// one stage holds the token and the timer never reads 1000: an invariant
// needs the timer's bound, which the property does not state.
module ring8_timer16_999(input clk, input go, output [7:0] stage);
  reg [7:0] ring = 8'd1;
  reg [15:0] timer = 16'd0;
  assign stage = ring;
  always @(posedge clk)
    if (timer == 16'd999) begin
      timer <= 16'd0;
      ring <= {ring[6:0], ring[7]};
    end else if (go)
      timer <= timer + 16'd1;
`ifdef FORMAL
  always @* assert(ring != 0 && (ring & (ring - 8'd1)) == 0 &&
                   timer != 16'd1000);
`endif
endmodule
