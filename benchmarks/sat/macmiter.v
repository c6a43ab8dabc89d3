// Two multiply-accumulate units that differ only in the order of the
// multiplier's operands: their sums must always be equal.
module macmiter(input clk, input [15:0] x, input [15:0] y);
  reg [31:0] a = 0, b = 0;
  always @(posedge clk) begin
    a <= a + x * y;
    b <= b + y * x;
  end
  always @(*) assert (a == b);
endmodule
