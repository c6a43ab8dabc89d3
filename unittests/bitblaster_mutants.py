# The mutants of the bit-blaster and its graph for unittests/mutants.py
# --subject=bitblaster: each is one small edit that changes what a circuit
# computes (no edit that leaves it equivalent), which the bit-blaster's unit
# tests must catch.

# file: {name: (what the fault is, text replaced, replacement)}
MUTANTS = {
    "lib/MC/BitBlaster.cpp": {
        "carry-from-operand": (
            "the full adder's carry takes a for a xor b",
            "Carry = G.makeOr(G.makeAnd(A, B), G.makeAnd(Carry, T));",
            "Carry = G.makeOr(G.makeAnd(A, B), G.makeAnd(Carry, A));"),
        "ult-no-initial-carry": (
            "the comparator subtracts without the +1",
            "  AigLit Carry = Aig::True;\n  for (unsigned I = 0, E = A.size(); "
            "I != E; ++I)\n    Carry = majority(",
            "  AigLit Carry = Aig::False;\n  for (unsigned I = 0, E = A.size(); "
            "I != E; ++I)\n    Carry = majority("),
        "slt-one-sign-flipped": (
            "the signed comparison flips one operand's sign bit only",
            "  FB.back() = Aig::negate(FB.back());\n", ""),
        "mul-row-unshifted": (
            "a row of partial products is not shifted",
            "fullAdd(Acc[J], G.makeAnd(A[J - I], B[I]), Carry)",
            "fullAdd(Acc[J], G.makeAnd(A[J], B[I]), Carry)"),
        "mul-column-carry-lost": (
            "the column multiplier drops its carries",
            "      Columns[C + 1].push_back(Carry);\n", ""),
        "div-top-bit-ignored": (
            "restoring division ignores the shifted-out top bit",
            "AigLit Fits = G.makeOr(Top, NoBorrow);",
            "AigLit Fits = NoBorrow;"),
        "sdiv-sign-of-dividend": (
            "sdiv takes the dividend's sign for the quotient's",
            "ite(G.makeXor(NegA, NegB), negative(Q), Q)",
            "ite(NegA, negative(Q), Q)"),
        "smod-zero-moves": (
            "smod moves a zero remainder by the divisor",
            "AigLit Keep = G.makeOr(Zero, G.makeXnor(NegA, NegB));",
            "AigLit Keep = G.makeXnor(NegA, NegB);"),
        "smod-moves-wrong-way": (
            "smod subtracts the remainder from the divisor for a positive "
            "dividend too",
            "ite(NegA, sub(B, R), add(R, B, Aig::False))",
            "sub(B, R)"),
        "shift-over-misses-a-bit": (
            "a shift by the width or more is missed when only the lowest bit "
            "above the stages is set",
            "G.makeOrAll(B.drop_front(Stages))",
            "G.makeOrAll(B.drop_front(Stages + 1))"),
        "sra-zero-fill": (
            "an arithmetic shift fills with zeros",
            "AigLit Fill = Kind == Op::Sra ? A.back() : Aig::False;",
            "AigLit Fill = Aig::False;"),
        "sra-stage-zero-fill": (
            "the stages of an arithmetic shift fill with zeros",
            "Moved = T + D < W ? R[T + D] : Fill;",
            "Moved = T + D < W ? R[T + D] : Aig::False;"),
        "rotate-no-modulo": (
            "a rotation by a width that is not a power of two skips the "
            "modulo",
            "  if (!isPowerOf2_32(W)) {", "  if (false) {"),
        "rol-as-ror": (
            "rol rotates right",
            "Left ? R[(T + W - D) % W] : R[(T + D) % W]",
            "R[(T + D) % W]"),
        "umulo-no-product-bit": (
            "umulo misses the carry into bit W",
            "  Overflows.push_back(mul(WideA, WideB).back());\n", ""),
        "smulo-bit-w-ignored": (
            "smulo ignores bit W of the double-width product",
            "for (unsigned I = W; I != 2 * W; ++I)",
            "for (unsigned I = W + 1; I != 2 * W; ++I)"),
        "saddo-signs-differ": (
            "saddo asks for operands of different signs",
            "One(G.makeAnd(G.makeXnor(A.back(), B.back()),",
            "One(G.makeAnd(G.makeXor(A.back(), B.back()),"),
        "ssubo-against-subtrahend": (
            "ssubo compares the difference's sign with the subtrahend's",
            "G.makeXor(D.back(), A.back())", "G.makeXor(D.back(), B.back())"),
        "uaddo-carry-in": (
            "uaddo adds with a carry in",
            "add(A, B, Aig::False, &Carry);", "add(A, B, Aig::True, &Carry);"),
        "sdivo-any-sign": (
            "sdivo asks for zero rather than the signed minimum",
            "    MinA.back() = Aig::negate(MinA.back());\n", ""),
        "concat-swapped": (
            "concat puts the first operand low",
            "    Bits Out(B.begin(), B.end());\n    Out.append(A.begin(), "
            "A.end());",
            "    Bits Out(A.begin(), A.end());\n    Out.append(B.begin(), "
            "B.end());"),
        "sext-as-uext": (
            "sext fills with zeros",
            "N.Kind == Op::Sext ? A.back() : Aig::False", "Aig::False"),
        "dec-as-add-zero": (
            "dec adds all ones with a carry in",
            "add(A, Bits(N.Width, Aig::True), Aig::False)",
            "add(A, Bits(N.Width, Aig::True), Aig::True)"),
        "parity-as-or": (
            "redxor ors the halves",
            "return G.makeXor(parity(A.take_front(Half)), "
            "parity(A.drop_front(Half)));",
            "return G.makeOr(parity(A.take_front(Half)), "
            "parity(A.drop_front(Half)));"),
        "ite-swapped": (
            "ite picks the else value for a true condition",
            "Out[I] = G.makeIte(C, T[I], E[I]);",
            "Out[I] = G.makeIte(C, E[I], T[I]);"),
        "implies-as-or": (
            "implies does not negate its premise",
            "One(G.makeOr(Aig::negate(A[0]), B[0]))",
            "One(G.makeOr(A[0], B[0]))"),
        "sgte-swapped": (
            "sgte compares the other way round",
            "return One(Aig::negate(slt(A, B)));",
            "return One(Aig::negate(slt(B, A)));"),
        "ulte-not-negated": (
            "ulte is ugt",
            "return One(Aig::negate(ult(B, A)));", "return One(ult(B, A));"),
    },
    "lib/MC/Aig.cpp": {
        "substitution-keeps-sign": (
            "the substitution rule drops a negation",
            "Result = makeAnd(A, negate(B0 == X ? B1 : B0));",
            "Result = makeAnd(A, B0 == X ? B1 : B0);"),
        "resolution-keeps-sign": (
            "the resolution rule returns x for ~x",
            "      Result = negate(A0);\n", "      Result = A0;\n"),
        "subsumption-returns-other": (
            "the subsumption rule keeps the wrong operand",
            "    if (B == negate(A0) || B == negate(A1)) {\n      Result = B;",
            "    if (B == negate(A0) || B == negate(A1)) {\n      Result = A;"),
        "xor-constant-sign": (
            "xor with true keeps the other operand",
            "    return negateIf(B, A == True);", "    return B;"),
        "ite-inverse-arms": (
            "ite of an edge and its negation is xor rather than xnor",
            "    return makeXnor(C, T);", "    return makeXor(C, T);"),
    },
}
