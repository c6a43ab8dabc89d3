// The clock read as data too: q loads d and clk at each edge, so clk is a
// free input of the model, not a clock (the trace prints it and the VCD
// does not draw it). q is first 1 at step 1.
module clock_data(input clk, input d, output reg q);
  initial q = 0;
  always @(posedge clk)
    q <= d & clk;
  always @(*)
    assert (!q);
endmodule
