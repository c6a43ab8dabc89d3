// A memory of four bytes, zero at the start, written at the clock and read
// through a registered read port, an output register: the assertion fails
// once 8'ha5 has been written and read back, at step 2 at the earliest.
module memory(input clk, input we, input [1:0] waddr, input [1:0] raddr,
              input [7:0] wdata, output reg [7:0] rdata);
  reg [7:0] mem [0:3];
  integer i;
  initial begin
    for (i = 0; i < 4; i = i + 1)
      mem[i] = 0;
    rdata = 0;
  end
  always @(posedge clk) begin
    if (we)
      mem[waddr] <= wdata;
    rdata <= mem[raddr];
  end
  never_a5: assert property (rdata != 8'ha5);
endmodule
