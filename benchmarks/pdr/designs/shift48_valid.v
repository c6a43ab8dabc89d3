// A 48-stage pipeline of bytes with a valid bit each, from invalid. The
// assertion forbids a valid 0xa5 at its end, which a valid 0xa5 fed in at
// step 0 reaches at step 48.
// Expected answer: a counterexample at step 48.
module shift48_valid(input clk, input vin, input [7:0] din, output vout,
                     output [7:0] dout);
  reg [47:0] valid = 0;
  reg [383:0] data = 0;
  assign vout = valid[47];
  assign dout = data[383:376];
  always @(posedge clk) begin
    valid <= {valid[46:0], vin};
    data <= {data[375:0], din};
  end
`ifdef FORMAL
  always @* assert property (!(vout && dout == 8'ha5));
`endif
endmodule
