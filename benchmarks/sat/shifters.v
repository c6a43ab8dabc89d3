// Many shifters: eight 32-bit words mixed each step by shifts and rotates
// by amounts taken from the inputs and from each other.
module shifters(input clk, input [31:0] in, input [4:0] s);
  reg [31:0] w0 = 1, w1 = 2, w2 = 3, w3 = 4, w4 = 5, w5 = 6, w6 = 7, w7 = 8;
  always @(posedge clk) begin
    w0 <= (w1 << s) ^ (w7 >> w3[4:0]) ^ in;
    w1 <= (w2 >> s) | (w0 << w4[4:0]);
    w2 <= {w3[15:0], w3[31:16]} ^ (w5 << w6[3:0]);
    w3 <= (w4 << w0[4:0]) + (w6 >> w1[4:0]);
    w4 <= $signed(w5) >>> s;
    w5 <= (w6 << w2[4:0]) ^ (w0 >> w7[4:0]);
    w6 <= (w7 >> s) ^ (w1 << w5[4:0]);
    w7 <= (w0 << w2[2:0]) - (w3 >> w4[4:0]);
  end
  always @(*) assert (w0 != 32'hdeadbeef || w3 != 32'h12345678);
endmodule
