// The 32-entry FIFO of fifo32.v with the full flag right: the assertion
// that it holds at most 32 entries holds.
module fifo32ok(input clk, input push, input pop, input [7:0] din,
                output [7:0] dout);
  reg [255:0] data = 0;
  reg [4:0] wr = 0, rd = 0;
  reg [5:0] count = 0;
  wire full = count == 6'd32;
  wire empty = count == 6'd0;
  wire do_push = push && !full;
  wire do_pop = pop && !empty;
  always @(posedge clk) begin
    if (do_push) begin
      data[wr * 8 +: 8] <= din;
      wr <= wr + 5'd1;
    end
    if (do_pop)
      rd <= rd + 5'd1;
    count <= count + do_push - do_pop;
  end
  assign dout = data[rd * 8 +: 8];
`ifdef FORMAL
  always @* assert(count <= 6'd32);
`endif
endmodule
