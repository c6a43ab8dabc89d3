// A 16-entry FIFO of bytes in a memory that starts zero, with 4-bit read and
// write pointers and a 5-bit count; a push when full and a pop when empty
// are refused, and every byte pushed has its low bit cleared. The assertion
// says the count is at most 16, matches the pointers, and every byte popped
// is even: the proof needs every cell of the memory even.
// Expected answer: proved.
module fifo16_even(input clk, input push, input pop, input [7:0] din,
                   output reg [7:0] dout);
  reg [7:0] mem [0:15];
  integer i;
  initial for (i = 0; i < 16; i = i + 1) mem[i] = 0;
  reg [3:0] wr = 0, rd = 0;
  reg [4:0] count = 0;
  initial dout = 0;
  wire put = push && count != 5'd16;
  wire take = pop && count != 5'd0;
  always @(posedge clk) begin
    if (put) begin
      mem[wr] <= din & 8'hfe;
      wr <= wr + 4'd1;
    end
    if (take) begin
      dout <= mem[rd];
      rd <= rd + 4'd1;
    end
    count <= count + {4'd0, put} - {4'd0, take};
  end
`ifdef FORMAL
  always @* assert property (count <= 5'd16 && count[3:0] == wr - rd &&
                             !dout[0]);
`endif
endmodule
