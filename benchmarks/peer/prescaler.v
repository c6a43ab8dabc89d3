// A counter behind a 4-bit prescaler, both advanced by an enable input. The
// assertion forbids the count 2 with the prescaler at 15, first reached
// after 47 enabled steps: depth 47.
module prescaler(input clk, input en, output reg [7:0] count);
  reg [3:0] pre = 0;
  initial count = 0;
  always @(posedge clk)
    if (en) begin
      pre <= pre + 4'd1;
      if (pre == 4'd15)
        count <= count + 8'd1;
    end
`ifdef FORMAL
  always @* assert(!(count == 8'd2 && pre == 4'd15));
`endif
endmodule
