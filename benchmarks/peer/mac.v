// A multiply-accumulate unit: operands are registered, their 16x16 product
// registered again and added to a 40-bit accumulator that an input clears.
// A step counter saturates at 15; the assertion claims the accumulator does
// not hold 0xffff0000 at step 12, which some run of products reaches: the
// counter makes 12 the first failing step.
module mac(input clk, input clr, input [15:0] a, input [15:0] b,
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
  always @* assert(!(cnt == 4'd12 && acc == 40'h00_ffff_0000));
`endif
endmodule
