// A 4-bit counter that counts while en is high: the example of a Verilog
// model in the README. reaches_three fails at step 3; below_ten fails at
// step 10, later, so it is not the one reported.
module counter(input clk, input en, output reg [3:0] count);
  initial count = 0;
  always @(posedge clk)
    if (en)
      count <= count + 1;
  reaches_three: assert property (count != 3);
  below_ten: assert property (count < 10);
endmodule
