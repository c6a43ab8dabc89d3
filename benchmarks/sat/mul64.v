// A 64x64 multiplier feeding an accumulator: some product of two free
// 64-bit inputs, added to what came before, must reach a constant.
module mul64(input clk, input [63:0] a, input [63:0] b);
  reg [63:0] acc = 0;
  always @(posedge clk) acc <= acc + a * b;
  always @(*) assert (acc != 64'h0123456789abcdef);
endmodule
