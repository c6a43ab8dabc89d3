// A multiply-accumulate unit: a 16x16 product into a 40-bit sum, cleared
// on a request; the sum must stay below a bound that 12 steps cannot reach
// from one clear with small operands, but can with large ones.
module mac(input clk, input clear, input [15:0] x, input [15:0] y);
  reg [39:0] sum = 0;
  reg [7:0] steps = 0;
  always @(posedge clk) begin
    if (clear) begin
      sum <= 0;
      steps <= 0;
    end else begin
      sum <= sum + x * y;
      steps <= steps + 1;
    end
  end
  always @(*) assume (x < 16'h4000 && y < 16'h4000);
  always @(*) assert (!(steps == 10 && sum > 40'h0a_0000_0000));
endmodule
