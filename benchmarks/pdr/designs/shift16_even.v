// A 16-stage shift register of bytes whose input has its low bit cleared.
// The assertion says the last stage is even; from any states the fifteen
// stages behind it may be odd, so the inductive step needs sixteen steps.
// Expected answer: proved.
module shift16_even(input clk, input [7:0] din, output [7:0] dout);
  reg [127:0] stages = 0;
  assign dout = stages[127:120];
  always @(posedge clk)
    stages <= {stages[119:0], din & 8'hfe};
`ifdef FORMAL
  always @* assert property (!dout[0]);
`endif
endmodule
