// A register with an asynchronous reset, held at step 0, that loads d,
// which an assumption keeps at most limit, any constant: q, 0 through the
// reset at step 0 and loaded at step 1's clock, is first 9 at step 2, with
// limit at least 9.
module reset(input clk, input rst, input [3:0] d, output reg [3:0] q);
  (* anyconst *) reg [3:0] limit;
  initial assume (rst);
  always @(posedge clk or posedge rst)
    if (rst)
      q <= 0;
    else
      q <= d;
  always @(*) assume (d <= limit);
  not_nine: assert property (q != 9);
endmodule
