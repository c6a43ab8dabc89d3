// A three-stage processor-like pipeline over eight 16-bit registers:
// decode, execute, write back. The execute stage reads the register file
// that write-back updates one step later, without forwarding. A reference
// register file updated at once executes the same instructions; the
// assertion says both compute the same result. Writing a register and
// reading it in the next instruction breaks it: depth 3.
module cpu(input clk, input [15:0] instr, output [15:0] result);
  // op rd rs rt imm: [15:13] [12:10] [9:7] [6:4] [3:0]
  reg [127:0] rf = 0, ref = 0;
  reg [15:0] ir = 0;
  reg [15:0] ex_res = 0, ref_res = 0;
  reg [2:0] ex_rd = 0;
  reg ex_v = 0, ir_v = 0;

  function [15:0] alu(input [2:0] op, input [15:0] s, input [15:0] t,
                      input [3:0] imm);
    case (op)
      3'd0: alu = s + t;
      3'd1: alu = s - t;
      3'd2: alu = s ^ t;
      3'd3: alu = s << t[3:0];
      3'd4: alu = s >> imm;
      3'd5: alu = s & t;
      3'd6: alu = s + {12'd0, imm};
      default: alu = {imm, imm, imm, imm};
    endcase
  endfunction

  wire [2:0] op = ir[15:13], rd = ir[12:10], rs = ir[9:7], rt = ir[6:4];
  wire [3:0] imm = ir[3:0];
  // The execute stage reads the register file, which the write-back stage
  // updates one cycle later: there is no forwarding.
  wire [15:0] res = alu(op, rf[rs * 16 +: 16], rf[rt * 16 +: 16], imm);
  wire [15:0] good = alu(op, ref[rs * 16 +: 16], ref[rt * 16 +: 16], imm);
  always @(posedge clk) begin
    ir <= instr;
    ir_v <= 1;
    ex_res <= res;
    ex_rd <= rd;
    ex_v <= ir_v;
    ref_res <= good;
    if (ir_v)
      ref[rd * 16 +: 16] <= good;
    if (ex_v)
      rf[ex_rd * 16 +: 16] <= ex_res;
  end
  assign result = ex_res;
`ifdef FORMAL
  always @* assert(!ex_v || ex_res == ref_res);
`endif
endmodule
