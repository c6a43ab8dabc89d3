// A shift register of the last three inputs, an output register, and a
// combinational output of it. The assertion, which has no label, fails once
// three ones have come in, at step 3.
module shift(input clk, input in, output reg [2:0] window, output all_ones);
  initial window = 3'b000;
  always @(posedge clk)
    window <= {window[1:0], in};
  assign all_ones = &window;
  always @(*)
    assert (!all_ones);
endmodule
