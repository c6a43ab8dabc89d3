// An 8-cell memory of bytes that starts zero, whose writes have their top
// bit cleared unless the key input has been held for three steps. The
// assertion says no cell read holds 0xff: with the key held at steps 0-2,
// 0xff is written at step 3 and read at step 4.
// Expected answer: a counterexample at step 4.
module mem_key(input clk, input we, input [2:0] waddr, input [7:0] wdata,
               input key, input [2:0] raddr, output [7:0] rdata);
  reg [7:0] mem [0:7];
  integer i;
  initial for (i = 0; i < 8; i = i + 1) mem[i] = 0;
  reg [1:0] held = 0;
  assign rdata = mem[raddr];
  always @(posedge clk) begin
    held <= !key ? 2'd0 : held == 2'd3 ? 2'd3 : held + 2'd1;
    if (we)
      mem[waddr] <= held == 2'd3 ? wdata : wdata & 8'h7f;
  end
`ifdef FORMAL
  always @* assert property (rdata != 8'hff);
`endif
endmodule
