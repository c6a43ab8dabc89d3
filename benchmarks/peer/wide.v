// A 128-bit Galois LFSR beside a 128-bit accumulator of a 64-bit input. The
// assertion fails when the LFSR holds the value it reaches at step 24 and the
// accumulator holds 3 * 2^64 + 5, which takes at least four additions: the
// first failing step is 24, forced by the LFSR.
module wide(input clk, input [63:0] din, output reg [127:0] lfsr,
            output reg [127:0] acc);
  initial lfsr = 128'h1;
  initial acc = 0;
  always @(posedge clk) begin
    lfsr <= lfsr[0] ? (lfsr >> 1) ^ 128'he1000000000000000000000000000000
                    : lfsr >> 1;
    acc <= acc + {64'd0, din};
  end
`ifdef FORMAL
  always @*
    assert(!(lfsr == 128'h1c2_0000_0000_0000_0000_0000_0000 &&
             acc == 128'h3_0000_0000_0000_0005));
`endif
endmodule
