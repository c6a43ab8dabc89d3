// A 16-bit counter with an enable input. The assertion forbids the value 40,
// which the counter first reaches after 40 enabled steps: depth 40.
module counter(input clk, input en, output reg [15:0] count);
  initial count = 0;
  always @(posedge clk)
    if (en)
      count <= count + 16'd1;
`ifdef FORMAL
  always @* assert(count != 16'd40);
`endif
endmodule
