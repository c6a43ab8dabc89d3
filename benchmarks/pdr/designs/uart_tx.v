// A UART transmitter: on send it takes a byte and sends a start bit, the
// eight data bits from the lowest and a stop bit, each for 100 clocks of a
// 16-bit baud counter. The assertion says the baud counter never reads 1000
// and is at 0 whenever the transmitter is idle: the proof needs the
// counter's range in every state.
// Expected answer: proved.
module uart_tx(input clk, input send, input [7:0] data, output tx,
               output busy);
  localparam IDLE = 2'd0, START = 2'd1, DATA = 2'd2, STOP = 2'd3;
  localparam [15:0] DIV = 16'd100;
  reg [1:0] state = IDLE;
  reg [15:0] baud = 0;
  reg [2:0] index = 0;
  reg [7:0] shift = 0;
  wire last = baud == DIV - 16'd1;
  assign tx = state == START ? 1'b0 : state == DATA ? shift[0] : 1'b1;
  assign busy = state != IDLE;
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
  always @* assert property (baud != 16'd1000 &&
                             (state != IDLE || baud == 16'd0));
`endif
endmodule
