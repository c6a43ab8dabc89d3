// An eight-stage pipeline of 16-bit words whose input has its low bit
// cleared. The assertion says the last stage is even. From any states the
// seven stages behind it may hold odd words, so the inductive step needs
// eight steps: it holds at k=8.
module stages(input clk, input [15:0] din, output [15:0] dout);
  reg [15:0] s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
  assign dout = s7;
  always @(posedge clk) begin
    s0 <= din & 16'hfffe;
    s1 <= s0;
    s2 <= s1;
    s3 <= s2;
    s4 <= s3;
    s5 <= s4;
    s6 <= s5;
    s7 <= s6;
  end
`ifdef FORMAL
  always @* assert(!s7[0]);
`endif
endmodule
