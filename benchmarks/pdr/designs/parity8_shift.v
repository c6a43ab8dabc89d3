// An 8-stage shift register of bytes, from 0, and a parity bit kept beside
// it: each step it takes in the parity of the byte fed in and of the byte
// shifted out. The assertion says it is the parity of all 64 bits held.
// Expected answer: proved.
module parity8_shift(input clk, input [7:0] din, output reg parity);
  reg [63:0] stages = 0;
  initial parity = 0;
  always @(posedge clk) begin
    stages <= {stages[55:0], din};
    parity <= parity ^ (^din) ^ (^stages[63:56]);
  end
`ifdef FORMAL
  always @* assert property (parity == ^stages);
`endif
endmodule
