// A 16-bit counter that steps by two from 0, and an assertion that it never
// reads 1001. It holds because the counter stays even, but every odd value
// below 1001 starts a run of distinct states that reaches it: k-induction
// needs a k in the thousands, where an invariant finder needs one clause.
module even(input clk, input en, output reg [15:0] count);
  initial count = 0;
  always @(posedge clk)
    if (en)
      count <= count + 16'd2;
`ifdef FORMAL
  always @* assert(count != 16'd1001);
`endif
endmodule
