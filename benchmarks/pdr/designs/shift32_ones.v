// A 32-stage shift register of 4-bit nibbles, from 0. The assertion forbids
// the last stage reading 15: a 15 fed in at step 0 reaches it at step 32.
// Expected answer: a counterexample at step 32.
module shift32_ones(input clk, input [3:0] din, output [3:0] dout);
  reg [127:0] stages = 0;
  assign dout = stages[127:124];
  always @(posedge clk)
    stages <= {stages[123:0], din};
`ifdef FORMAL
  always @* assert property (dout != 4'hf);
`endif
endmodule
