// Two four-stage 32-bit pipelines fed the same input, one adding a constant
// in its second stage and the other in its third. The assertion says their
// outputs agree, which holds; a proof by induction has to look through the
// stages, so it takes more than one step.
module pipe(input clk, input [31:0] din, output [31:0] dout);
  localparam [31:0] K = 32'h9e3779b9;
  // The initial values are those after zeros have filled both pipelines.
  reg [31:0] a0 = 0, a1 = K, a2 = K, a3 = K;
  reg [31:0] b0 = 0, b1 = 0, b2 = K, b3 = K;
  always @(posedge clk) begin
    a0 <= din;
    a1 <= a0 + K;
    a2 <= a1;
    a3 <= a2;
    b0 <= din;
    b1 <= b0;
    b2 <= b1 + K;
    b3 <= b2;
  end
  assign dout = a3;
`ifdef FORMAL
  always @* assert(a3 == b3);
`endif
endmodule
