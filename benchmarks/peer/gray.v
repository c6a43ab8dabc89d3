// A binary counter beside a Gray-code counter, both advanced by an enable
// input. The assertion says the Gray counter is the Gray code of the binary
// one, which holds: no counterexample up to the bound.
module gray(input clk, input en, output reg [15:0] g);
  reg [15:0] b = 0;
  initial g = 0;
  wire [15:0] b1 = b + 16'd1;
  always @(posedge clk)
    if (en) begin
      b <= b1;
      g <= b1 ^ (b1 >> 1);
    end
`ifdef FORMAL
  always @* assert(g == (b ^ (b >> 1)));
`endif
endmodule
