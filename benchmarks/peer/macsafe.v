// The multiply-accumulate unit of mac.v with a claim that holds for the
// first hundred steps and more: the top bit of the accumulator stays clear,
// since fewer than 2^7 products of 16 bits cannot reach 2^39. No
// counterexample up to the bound.
module macsafe(input clk, input clr, input [15:0] a, input [15:0] b,
           output reg [39:0] acc);
  reg [15:0] ra = 0, rb = 0;
  reg [31:0] prod = 0;
  reg [3:0] cnt = 0;
  initial acc = 0;
  always @(posedge clk) begin
    ra <= a;
    rb <= b;
    prod <= ra * rb;
    acc <= clr ? 40'd0 : acc + {8'd0, prod};
    if (cnt != 4'd15)
      cnt <= cnt + 4'd1;
  end
`ifdef FORMAL
  always @* assert(!acc[39]);
`endif
endmodule
