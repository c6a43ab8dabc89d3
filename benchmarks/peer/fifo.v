// The read and write pointers of an 8-entry FIFO. The write side forgets to
// check for a full FIFO, so nine pushes without a pop overfill it. The
// assertion says at most eight entries are held: depth 9.
module fifo(input clk, input push, input pop, output [3:0] used);
  reg [3:0] wr = 0, rd = 0;
  assign used = wr - rd;
  always @(posedge clk) begin
    if (push)
      wr <= wr + 4'd1;
    if (pop && used != 4'd0)
      rd <= rd + 4'd1;
  end
`ifdef FORMAL
  always @* assert(used <= 4'd8);
`endif
endmodule
