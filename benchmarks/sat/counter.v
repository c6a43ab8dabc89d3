// A counter with an enable that wraps at 1000: it never reaches 1000, at
// any depth.
module counter(input clk, input en);
  reg [31:0] count = 0;
  always @(posedge clk)
    if (en) count <= count == 999 ? 0 : count + 1;
  always @(*) assert (count < 1000);
endmodule
