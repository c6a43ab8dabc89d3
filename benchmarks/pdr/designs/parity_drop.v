// A 16-stage shift register of bits, from 0, whose parity bit takes in the
// bit fed in but forgets the bit shifted out. The assertion says it is the
// parity of the bits held: a 1 fed in at step 0 reaches the last stage at
// step 16 and leaves at step 17, where the parity bit is still 1.
// Expected answer: a counterexample at step 17.
module parity_drop(input clk, input din, output reg parity);
  reg [15:0] stages = 0;
  initial parity = 0;
  always @(posedge clk) begin
    stages <= {stages[14:0], din};
    parity <= parity ^ din;
  end
`ifdef FORMAL
  always @* assert property (parity == ^stages);
`endif
endmodule
