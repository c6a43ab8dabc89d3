// A token passed round a ring of 32 one-hot stages, moved on each time a
// 32-bit timer that counts while go is high reaches 99. The assertion says
// one stage holds the token and the timer never reads 1000: an invariant
// needs the timer's bound, which the property does not state.
module ring32_timer32_99(input clk, input go, output [31:0] stage);
  reg [31:0] ring = 32'd1;
  reg [31:0] timer = 32'd0;
  assign stage = ring;
  always @(posedge clk)
    if (timer == 32'd99) begin
      timer <= 32'd0;
      ring <= {ring[30:0], ring[31]};
    end else if (go)
      timer <= timer + 32'd1;
`ifdef FORMAL
  always @* assert(ring != 0 && (ring & (ring - 32'd1)) == 0 &&
                   timer != 32'd1000);
`endif
endmodule
