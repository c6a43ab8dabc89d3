// A 16-bit one-hot ring that moves one place each time a 16-bit timer wraps
// from 7 to 0, at steps 8, 16, ...; when it wraps from bit 15 to bit 0 with
// the input dup set it sets bit 1 too. The assertion says exactly one bit is
// set: bit 15 is reached at step 120 and the faulty wrap is at step 128.
// Expected answer: a counterexample at step 128.
module ring16_glitch(input clk, input dup, output reg [15:0] ring);
  reg [15:0] timer = 0;
  initial ring = 16'd1;
  always @(posedge clk) begin
    timer <= timer == 16'd7 ? 16'd0 : timer + 16'd1;
    if (timer == 16'd7)
      ring <= ring[15] && dup ? 16'd3 : {ring[14:0], ring[15]};
  end
`ifdef FORMAL
  always @* assert property (ring != 0 && (ring & (ring - 16'd1)) == 0);
`endif
endmodule
