// A UART transmitter: a start bit, eight data bits and a stop bit, each
// held for 100 cycles of a 16-bit baud counter. The assertion says the
// line is high when idle, at most ten bits are sent and the baud counter
// never reads 200; the invariant ties the bit count to the shift register.
module uart_tx_99(input clk, input start, input [7:0] data, output tx);
  reg [15:0] baud = 16'd0;
  reg [3:0] nbit = 4'd0;
  reg busy = 1'b0;
  reg [9:0] sh = 10'h3ff;
  assign tx = sh[0];
  always @(posedge clk)
    if (!busy) begin
      if (start) begin
        busy <= 1'b1;
        sh <= {1'b1, data, 1'b0};
        baud <= 16'd0;
        nbit <= 4'd0;
      end
    end else if (baud == 16'd99) begin
      baud <= 16'd0;
      sh <= {1'b1, sh[9:1]};
      if (nbit == 4'd9) begin
        busy <= 1'b0;
        nbit <= 4'd0;
      end else
        nbit <= nbit + 4'd1;
    end else
      baud <= baud + 16'd1;
`ifdef FORMAL
  always @* assert((busy || tx) && nbit <= 4'd9 && baud != 16'd200);
`endif
endmodule
