// A UART receiver with a 16-bit baud counter, 100 clocks a bit: a falling
// edge starts it, the start bit is checked half a bit later, then eight data
// bits are sampled a bit apart and the stop bit sets valid for one clock. The
// assertion says at most eight bits are counted, the baud counter never reads
// 3000 and valid is set only while idle.
// Expected answer: proved.
module uart_rx(input clk, input rx, output reg [7:0] data,
               output reg valid);
  localparam IDLE = 2'd0, START = 2'd1, DATA = 2'd2, STOP = 2'd3;
  localparam [15:0] DIV = 16'd100, HALF = 16'd49;
  reg [1:0] state = IDLE;
  reg [15:0] baud = 0;
  reg [3:0] bits = 0;
  initial data = 0;
  initial valid = 0;
  wire last = baud == DIV - 16'd1;
  always @(posedge clk)
    case (state)
      IDLE: begin
        valid <= 0;
        if (!rx) begin
          baud <= 0;
          state <= START;
        end
      end
      START:
        if (baud == HALF) begin
          baud <= 0;
          bits <= 0;
          state <= rx ? IDLE : DATA;
        end else
          baud <= baud + 16'd1;
      DATA:
        if (last) begin
          baud <= 0;
          data <= {rx, data[7:1]};
          bits <= bits + 4'd1;
          if (bits == 4'd7)
            state <= STOP;
        end else
          baud <= baud + 16'd1;
      STOP:
        if (last) begin
          baud <= 0;
          valid <= rx;
          state <= IDLE;
        end else
          baud <= baud + 16'd1;
    endcase
`ifdef FORMAL
  always @* assert property (bits <= 4'd8 && baud != 16'd3000 &&
                             (!valid || state == IDLE));
`endif
endmodule
