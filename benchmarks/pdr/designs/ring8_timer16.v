// An 8-bit one-hot ring that moves one place each time a 16-bit timer wraps
// from 15 to 0. The assertion says exactly one bit of the ring is set.
// Expected answer: proved.
module ring8_timer16(input clk, output reg [7:0] ring);
  reg [15:0] timer = 0;
  initial ring = 8'd1;
  always @(posedge clk) begin
    timer <= timer == 16'd15 ? 16'd0 : timer + 16'd1;
    if (timer == 16'd15)
      ring <= {ring[6:0], ring[7]};
  end
`ifdef FORMAL
  always @* assert property (ring != 0 && (ring & (ring - 8'd1)) == 0);
`endif
endmodule
