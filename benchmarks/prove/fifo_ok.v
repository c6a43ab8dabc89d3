// The read and write pointers of an 8-entry FIFO whose write side, unlike
// benchmarks/peer/fifo.v, refuses a push when it is full. The assertion
// says at most eight entries are held, which is 1-inductive.
module fifo_ok(input clk, input push, input pop, output [3:0] used);
  reg [3:0] wr = 0, rd = 0;
  assign used = wr - rd;
  always @(posedge clk) begin
    if (push && used != 4'd8)
      wr <= wr + 4'd1;
    if (pop && used != 4'd0)
      rd <= rd + 4'd1;
  end
`ifdef FORMAL
  always @* assert(used <= 4'd8);
`endif
endmodule
