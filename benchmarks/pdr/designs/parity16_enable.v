// A 16-stage shift register of nibbles, from 0, that shifts when its enable
// input is set, and a parity bit kept beside it as in parity8_shift. The
// assertion says the parity bit is the parity of the 64 bits held.
// Expected answer: proved.
module parity16_enable(input clk, input en, input [3:0] din,
                       output reg parity);
  reg [63:0] stages = 0;
  initial parity = 0;
  always @(posedge clk)
    if (en) begin
      stages <= {stages[59:0], din};
      parity <= parity ^ (^din) ^ (^stages[63:60]);
    end
`ifdef FORMAL
  always @* assert property (parity == ^stages);
`endif
endmodule
