// A 64x64 multiplier check: operands are registered at step 1 and their
// 128-bit product at step 2. The assertion claims the product is never
// (2^64 - 1)^2, which takes both operands all ones: depth 2.
module mul64(input clk, input [63:0] a, input [63:0] b, output reg [127:0] p);
  reg [63:0] ra = 0, rb = 0;
  reg [1:0] step = 0;
  initial p = 0;
  always @(posedge clk) begin
    ra <= a;
    rb <= b;
    p <= ra * rb;
    if (step != 2'd3)
      step <= step + 2'd1;
  end
`ifdef FORMAL
  always @* assert(!(step == 2'd2 && p == 128'hfffffffffffffffe0000000000000001));
`endif
endmodule
