// An 8-bit shift register and a parity bit kept up to date as bits enter
// and leave it. The assertion says the parity bit is the exclusive or of
// the register: as clauses over bits the invariant has one per odd cube.
module parity8(input clk, input din, output p);
  reg [7:0] sr = 8'd0;
  reg par = 1'b0;
  assign p = par;
  always @(posedge clk) begin
    sr <= {sr[6:0], din};
    par <= par ^ din ^ sr[7];
  end
`ifdef FORMAL
  always @* assert(par == ^sr);
`endif
endmodule
