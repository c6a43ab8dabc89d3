// A three-stage ALU pipeline: operands and opcode are registered, the result
// is computed into the second stage and registered again into the third.
// The assertion claims the multiply result 16'hbeef never leaves the
// pipeline; operands that give it enter at step 0 and appear at depth 3.
module alu(input clk, input [15:0] a, input [15:0] b, input [1:0] op,
           output reg [15:0] out);
  reg [15:0] ra = 0, rb = 0, res = 0;
  reg [1:0] rop = 0;
  reg mul1 = 0, mul2 = 0;
  initial out = 0;
  always @(posedge clk) begin
    ra <= a;
    rb <= b;
    rop <= op;
    mul1 <= op == 2'd3;
    case (rop)
      2'd0: res <= ra + rb;
      2'd1: res <= ra - rb;
      2'd2: res <= ra ^ rb;
      default: res <= ra * rb;
    endcase
    mul2 <= mul1;
    out <= res;
  end
`ifdef FORMAL
  reg mul3 = 0;
  always @(posedge clk) mul3 <= mul2;
  always @* assert(!(mul3 && out == 16'hbeef));
`endif
endmodule
