// Two 64-stage shift registers of single bits, from 0, fed by two inputs
// that are assumed equal at every step. The assertion says their last
// stages agree: it needs every stage of the one to equal the other's.
// Expected answer: proved.
module shift64_pair(input clk, input a, input b, output x, output y);
  reg [63:0] left = 0, right = 0;
  assign x = left[63];
  assign y = right[63];
  always @(posedge clk) begin
    left <= {left[62:0], a};
    right <= {right[62:0], b};
  end
`ifdef FORMAL
  always @* assume(a == b);
  always @* assert property (x == y);
`endif
endmodule
