// A counter that counts up while en is high, with two assertions that fail
// at different depths (reached_three at step 3, reached_five at step 5) and
// one that holds (twin_agrees: twin counts with it). The module wrapped
// drives it with en always high: it is the top of the hierarchy.
module counter(input clk, input en, output reg [3:0] count);
  reg [3:0] twin;
  initial begin
    count = 0;
    twin = 0;
  end
  always @(posedge clk)
    if (en) begin
      count <= count + 1;
      twin <= twin + 1;
    end
  reached_three: assert property (count != 3);
  reached_five: assert property (count != 5);
  twin_agrees: assert property (twin == count);
endmodule

module wrapped(input clk, output [3:0] value);
  counter c(.clk(clk), .en(1'b1), .count(value));
endmodule
