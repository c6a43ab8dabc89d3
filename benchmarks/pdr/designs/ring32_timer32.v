// A 32-bit one-hot ring that moves one place each time a 16-bit timer,
// advanced by an enable input, wraps from 31 to 0. The assertion says
// exactly one bit of the ring is set.
// Expected answer: proved.
module ring32_timer32(input clk, input en, output reg [31:0] ring);
  reg [15:0] timer = 0;
  initial ring = 32'd1;
  always @(posedge clk)
    if (en) begin
      timer <= timer == 16'd31 ? 16'd0 : timer + 16'd1;
      if (timer == 16'd31)
        ring <= {ring[30:0], ring[31]};
    end
`ifdef FORMAL
  always @* assert property (ring != 0 && (ring & (ring - 32'd1)) == 0);
`endif
endmodule
