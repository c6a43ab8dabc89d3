// A 12-bit counter that counts up to 500 and back down to 0, its direction
// a register of its own. The assertion says it never reads 4000.
module updown(input clk, input en, output reg [11:0] count);
  reg up = 1'b1;
  initial count = 0;
  always @(posedge clk)
    if (en) begin
      if (up) begin
        if (count == 12'd500) up <= 1'b0; else count <= count + 12'd1;
      end else begin
        if (count == 12'd0) up <= 1'b1; else count <= count - 12'd1;
      end
    end
`ifdef FORMAL
  always @* assert(count != 12'd4000);
`endif
endmodule
