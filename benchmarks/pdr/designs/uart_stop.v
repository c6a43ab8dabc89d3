// A UART transmitter, 16 clocks of a 16-bit baud counter a bit, that drives
// its stop bit from the data shift register, which holds 0 once the eight
// data bits have been shifted out. The assertion says the line is high in
// the stop bit: with send at step 0, the start bit is steps 1-16, the data
// bits steps 17-144, and the stop bit starts low at step 145.
// Expected answer: a counterexample at step 145.
module uart_stop(input clk, input send, input [7:0] data, output tx);
  localparam IDLE = 2'd0, START = 2'd1, DATA = 2'd2, STOP = 2'd3;
  localparam [15:0] DIV = 16'd16;
  reg [1:0] state = IDLE;
  reg [15:0] baud = 0;
  reg [2:0] index = 0;
  reg [7:0] shift = 0;
  wire last = baud == DIV - 16'd1;
  assign tx = state == START ? 1'b0 : state == IDLE ? 1'b1 : shift[0];
  always @(posedge clk)
    case (state)
      IDLE:
        if (send) begin
          shift <= data;
          state <= START;
        end
      START:
        if (last) begin
          baud <= 0;
          index <= 0;
          state <= DATA;
        end else
          baud <= baud + 16'd1;
      DATA:
        if (last) begin
          baud <= 0;
          shift <= shift >> 1;
          index <= index + 3'd1;
          if (index == 3'd7)
            state <= STOP;
        end else
          baud <= baud + 16'd1;
      STOP:
        if (last) begin
          baud <= 0;
          state <= IDLE;
        end else
          baud <= baud + 16'd1;
    endcase
`ifdef FORMAL
  always @* assert property (state != STOP || tx);
`endif
endmodule
