// Sixteen 32-bit lanes, each updated every step from four data-dependent
// or input-driven shifts of other lanes (64 shifters), with an input
// stirred into lane 0. The assertion claims lane 0 never ends in 0xbeef at
// step 12; a step counter makes 12 the first failing step.
module shifters(input clk, input [31:0] din, input [4:0] amt,
                output [31:0] out);
  localparam L = 16;
  reg [31:0] x [0:L-1];
  reg [3:0] cnt = 0;
  integer i;
  initial for (i = 0; i < L; i = i + 1) x[i] = 32'h9e3779b9 >> i;
  always @(posedge clk) begin
    for (i = 0; i < L; i = i + 1)
      x[i] <= (x[i] << x[(i + 1) % L][4:0]) ^ (x[(i + 2) % L] >> x[(i + 3) % L][9:5]) ^
              ((x[(i + 5) % L] >>> amt) | (x[(i + 7) % L] << amt)) ^ (i == 0 ? din : 32'd0);
    if (cnt != 4'd15)
      cnt <= cnt + 4'd1;
  end
  assign out = x[0];
`ifdef FORMAL
  always @* assert(!(cnt == 4'd12 && x[0][15:0] == 16'hbeef));
`endif
endmodule
