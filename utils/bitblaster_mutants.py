# The mutants of the bit-blaster and its graph for utils/mutants.py
# --subject=bitblaster: each is one small edit that changes what a circuit
# computes (no edit that leaves it equivalent), which the bit-blaster's unit
# tests must catch.

# file: {name: (what the fault is, text replaced, replacement)}
MUTANTS = {
    "lib/MC/Sat/BitBlaster.cpp": {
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
        "lean-div-divisor-high-bits-ignored": (
            "the lean divider ignores the divisor's bits above the partial "
            "remainder",
            "AigLit Fits = G.makeAnd(NoBorrow, Aig::negate(AboveB[K]));",
            "AigLit Fits = NoBorrow;"),
        "lean-div-divisor-high-bits-one-off": (
            "the lean divider looks at the divisor's bits from one above the "
            "partial remainder",
            "Aig::negate(AboveB[K])", "Aig::negate(AboveB[K + 1])"),
        "lean-div-remainder-shift-lost": (
            "the lean divider drops the partial remainder's top live bit",
            "std::copy(R.begin(), R.begin() + (K - 1), Shifted.begin() + 1);",
            "std::copy(R.begin(), R.begin() + (K - 1) / 2, Shifted.begin() + 1);"),
        "lean-fresh-remainder-unbounded": (
            "a lean fresh remainder need not be below the divisor",
            "G.makeAnd(G.makeAnd(equal(Sum, A), ult(R, B)),",
            "G.makeAnd(equal(Sum, A),"),
        "lean-fresh-product-wraps": (
            "the lean q * b + r = a of a fresh division lets the product wrap",
            "Aig::negate(G.makeOr(Wraps, Carry))", "Aig::negate(Carry)"),
        "lean-fresh-sum-wraps": (
            "the lean q * b + r = a of a fresh division lets the sum wrap",
            "Aig::negate(G.makeOr(Wraps, Carry))", "Aig::negate(Wraps)"),
        "lean-smod-unsigned-remainder": (
            "the lean smod moves the remainder before its sign is given back",
            "Opts.LeanCircuits ? add(SignedR, B, Aig::False)",
            "Opts.LeanCircuits ? add(R, B, Aig::False)"),
        "div-remainder-cut-short": (
            "restoring division clears one remainder bit too many",
            "std::fill(R.begin() + (W - I), R.end(), Aig::False);",
            "std::fill(R.begin() + (W - I - 1), R.end(), Aig::False);"),
        "fresh-remainder-unbounded": (
            "a fresh remainder need not be below the divisor",
            "G.makeAnd(equal(Sum, Wide(A)), ult(R, B))",
            "equal(Sum, Wide(A))"),
        "fresh-product-wraps": (
            "q * b + r = a of a fresh division is taken modulo the width",
            "    Out.resize(2 * W, Aig::False);\n",
            "    Out.resize(W, Aig::False);\n"),
        "fresh-zero-quotient-free": (
            "a fresh quotient by zero need not be all ones",
            "G.makeAnd(G.makeAndAll(Q), equal(R, A))",
            "equal(R, A)"),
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
            "  Overflows.push_back(P.pop_back_val());\n", "  P.pop_back();\n"),
        "smulo-high-pairs-ignored": (
            "smulo ignores the pairs of magnitude bits that overflow",
            "    Overflows.push_back(G.makeAnd(G.makeXor(B[J], B.back()), HighA));",
            ""),
        "smulo-narrow-product": (
            "smulo reads the sign of the product one bit too low",
            "  Overflows.push_back(G.makeXor(P[W], P[W - 1]));",
            "  Overflows.push_back(G.makeXor(P[W - 1], P[W - 1]));"),
        "saddo-signs-differ": (
            "saddo asks for operands of different signs",
            "return G.makeAnd(G.makeXnor(A.back(), B.back()), G.makeXor(Sign,",
            "return G.makeAnd(G.makeXor(A.back(), B.back()), G.makeXor(Sign,"),
        "ssubo-against-subtrahend": (
            "ssubo compares the difference's sign with the subtrahend's",
            "return G.makeAnd(G.makeXor(A.back(), B.back()), G.makeXor(Sign, "
            "A.back()));\n}",
            "return G.makeAnd(G.makeXor(A.back(), B.back()), G.makeXor(Sign, "
            "B.back()));\n}"),
        "uaddo-carry-in": (
            "the full uaddo adds with a carry in",
            "add(A, B, Aig::False, &Carry);", "add(A, B, Aig::True, &Carry);"),
        "lean-uaddo-carry-in": (
            "the lean uaddo adds with a carry in",
            "return One(carryOut(A, B, Aig::False));",
            "return One(carryOut(A, B, Aig::True));"),
        "carry-chain-from-one-operand": (
            "the carry chain takes one operand twice",
            "Carry = majority(A[I], B[I], Carry);",
            "Carry = majority(A[I], A[I], Carry);"),
        "lean-saddo-carry-past-sign": (
            "the lean saddo takes the carry out of the sign bit",
            "carryOut(A.drop_back(), B.drop_back(), Aig::False)",
            "carryOut(A, B, Aig::False)"),
        "lean-ssubo-no-borrow-in": (
            "the lean ssubo subtracts without the +1",
            "carryOut(A.drop_back(), invert(B.drop_back()), Aig::True)",
            "carryOut(A.drop_back(), invert(B.drop_back()), Aig::False)"),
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
        "shared-xor-neither-lost": (
            "the shared exclusive or of a product's adders is a nand",
            "  return G.makeAnd(Aig::negate(Both),\n"
            "                   Aig::negate(G.makeAnd(Aig::negate(A), Aig::negate(B))));",
            "  return Aig::negate(Both);"),
        "shared-carry-skips-sum": (
            "a product's shared full adder carries whenever a carry comes in",
            "    Carry = G.makeOr(Both, Through);",
            "    Carry = G.makeOr(Both, Carry);"),
    },
    "lib/MC/Sat/Aig.cpp": {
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
        "ite-match-arms-swapped": (
            "a multiplexer found for its clauses has its arms swapped",
            "        T = XT;\n        E = YE;",
            "        T = YE;\n        E = XT;"),
        "ite-match-any-pair": (
            "a multiplexer is found without a complemented pair",
            "      if (XC == negate(YC)) {", "      if (XC != YC) {"),
    },
    "lib/MC/Sat/RunValues.cpp": {
        "fresh-late-unset": (
            "a fresh division made after the model keeps zero bits",
            "    if (First < From)\n      continue;",
            "    if (First < From || true)\n      continue;"),
    },
    "lib/MC/Sat/CnfEncoder.cpp": {
        "ite-clause-condition-sign": (
            "a multiplexer's clauses take the condition with the wrong sign",
            "{-Out, -CL, -TL, 0, -Out, CL, -EL, 0}",
            "{-Out, CL, -TL, 0, -Out, -CL, -EL, 0}"),
        "ite-clause-polarity-lost": (
            "a multiplexer's second half encodes its arms with the first's "
            "polarities",
            "        Pending.push_back({Aig::getVar(T), Needed(T, true)});\n"
            "        Pending.push_back({Aig::getVar(E), Needed(E, true)});",
            "        Pending.push_back({Aig::getVar(T), Needed(T, false)});\n"
            "        Pending.push_back({Aig::getVar(E), Needed(E, false)});"),
        "stop-ignored": (
            "the encoder goes on with a cone after its owner must stop",
            "    if (Opts.ShouldStop && !(Done++ % 1024) && Opts.ShouldStop()) {\n"
            "      Pending.clear();",
            "    if (false) {\n      Pending.clear();"),
        "stop-leaves-no-literal": (
            "a node a stop left out has literal 0, not the constant's",
            "return Lit ? Lit : getLit(Aig::negateIf(Aig::False, "
            "Aig::isNegated(L)));",
            "return Lit;"),
        "post-order-half-lost": (
            "a node numbered after its operands does not imply its right "
            "operand",
            "{-Out, A, 0, -Out, B, 0, Out, -A, -B, 0}",
            "{-Out, A, 0, Out, -A, -B, 0}"),
    },
    "include/norvex/btor2/Ops.def": {
        "sub-commutes": (
            "subtraction is taken as commutative",
            'BTOR2_BINARY_OP(Sub, "sub", Binary, NoTraits)',
            'BTOR2_BINARY_OP(Sub, "sub", Binary, Commutative)'),
    },
    "lib/MC/Sat/Words.cpp": {
        "range-answer-inverted": (
            "a comparison that the ranges settle takes the other value",
            "        return makeConstant(APInt(1, *Holds));",
            "        return makeConstant(APInt(1, !*Holds));"),
        "not-as-identity": (
            "not returns its operand",
            "  if (N.Kind == Op::Not)\n    return negate(Args[0]);",
            "  if (N.Kind == Op::Not)\n    return Args[0];"),
        "negated-constant-kept": (
            "a constant's negation is a negated edge rather than a constant",
            "  if (isConstant(W))\n    return makeConstant(~getValue(W));\n",
            ""),
    },
    "lib/MC/Sat/WordKnownBits.cpp": {
        "range-eq-touching": (
            "an equality is taken as false where the ranges only touch",
            "    if (!HA.ult(LB) && !HB.ult(LA))",
            "    if (!HA.ule(LB) && !HB.ule(LA))"),
        "range-less-inclusive": (
            "a < b is taken as true where a's bound is b's lower bound",
            "    if (Signed ? HighA.slt(LowB) : HighA.ult(LowB))",
            "    if (Signed ? HighA.sle(LowB) : HighA.ule(LowB))"),
        "range-signed-across-halves": (
            "a signed order is read off ranges that cross the sign bit",
            "  bool Halves = LA.isSignBitSet() == HA.isSignBitSet() &&",
            "  bool Halves = true || LA.isSignBitSet() == HA.isSignBitSet() &&"),
        "range-sum-wraps-once": (
            "a sum whose smallest value does not wrap and largest does keeps "
            "their range",
            "    if (LowOverflow != HighOverflow)\n      return {Zero, "
            "APInt::getAllOnes(W)};\n    return {Low, High};",
            "    return {Low, High};"),
        "range-ite-then-low": (
            "a choice's lower bound is its first arm's",
            "    return {APIntOps::umin(Lo(1), Lo(2)), APIntOps::umax(Hi(1), "
            "Hi(2))};",
            "    return {Lo(1), APIntOps::umax(Hi(1), Hi(2))};"),
        "range-sext-as-zext": (
            "a sign extension of a negative range is taken as a zero extension",
            "    return {Lo(0).sext(W), Hi(0).sext(W)};",
            "    return {Lo(0).zext(W), Hi(0).zext(W)};"),
        "range-concat-low-dropped": (
            "a concatenation's upper bound leaves out its low part's",
            "            Hi(0).zext(W).shl(Low) | Hi(1).zext(W)};",
            "            Hi(0).zext(W).shl(Low)};"),
        "range-slice-unshifted": (
            "a slice's lower bound is its operand's low bits, not shifted",
            "    return {Lo(0).lshr(N.Lower).trunc(W), Shifted.trunc(W)};",
            "    return {Lo(0).trunc(W), Shifted.trunc(W)};"),
        "range-negated-min": (
            "a negated word's lower bound is the complement of its own",
            "    return ~Max[getIndex(W)];\n  return Min[getIndex(W)];",
            "    return ~Min[getIndex(W)];\n  return Min[getIndex(W)];"),
        "range-common-bit-more": (
            "the bit where the bounds first differ is taken as known too",
            "  APInt Shared = APInt::getHighBitsSet(W, W - (Low ^ High)."
            "getActiveBits());",
            "  APInt Shared = APInt::getHighBitsSet(\n      W, std::min(W, W + 1 "
            "- (Low ^ High).getActiveBits()));"),
        "known-shift-fills-high": (
            "a left shift's known zeros are put at the top",
            "    Out.Zero.setLowBits(N);", "    Out.Zero.setHighBits(N);"),
        "known-ite-takes-then": (
            "an ite on an unknown condition knows what its then value knows",
            "    return A[1].intersectWith(A[2]);", "    return A[1];"),
        "known-concat-swapped": (
            "a concatenation's known bits are put in the other order",
            "    return A[0].concat(A[1]);", "    return A[1].concat(A[0]);"),
        "known-implies-as-or": (
            "the known bits of implies do not negate the premise",
            "    return negateKnown(A[0]) | A[1];", "    return A[0] | A[1];"),
    },
    "lib/MC/Sat/WordRewrites.cpp": {
        "xnor-of-same-is-zero": (
            "xnor of a word with itself is zero",
            "return Set(Same != Inverted ? zeros(W) : ones(W));",
            "return Set(Same ? zeros(W) : ones(W));"),
        "mul-by-one-as-zero": (
            "a product with one is taken as zero",
            "    if (isZero(A) || isZero(B))\n      return Set(zeros(W));\n"
            "    if (isOne(A))",
            "    if (isZero(A) || isZero(B) || isOne(B))\n"
            "      return Set(zeros(W));\n    if (isOne(A))"),
        "ite-constant-condition-inverted": (
            "ite with a constant condition picks the other arm",
            "getValue(A).isOne() ? Args[1] : Args[2]",
            "getValue(A).isOne() ? Args[2] : Args[1]"),
        "extension-kept-narrow": (
            "an extension to a wider word returns the narrower one",
            "    if (getWidth(A) == W)\n      return Set(A);",
            "    if (getWidth(A) <= W)\n      return Set(A);"),
        "sum-moved-through-difference": (
            "ite(c, y - x, x) is taken as x - ite(c, y, 0)",
            "else if (Operator->Kind == Op::Add && Terms[1] == Other)",
            "else if (Terms[1] == Other)"),
        "sum-moved-to-wrong-side": (
            "a choice moved into a sum keeps the sum on the wrong side",
            "make(N, SumFirst ? ArrayRef<WordRef>({Cond, Added, Zero})",
            "make(N, !SumFirst ? ArrayRef<WordRef>({Cond, Added, Zero})"),
        "split-halves-swapped": (
            "a word cut at a concatenation joins its parts in the other order",
            "Result = make(getOperatorNode(Join, N.Width), {Top, Bottom});",
            "Result = make(getOperatorNode(Join, N.Width), {Bottom, Top});"),
        "split-inequality-as-conjunction": (
            "an inequality cut at a concatenation needs both parts to differ",
            "N.Kind == Op::Eq ? Op::And : Op::Or;",
            "N.Kind == Op::Eq ? Op::And : Op::And;"),
        "split-choice-low-condition-negated": (
            "a choice cut at a concatenation negates its low part's condition",
            "High.push_back(Args[0]), Below.push_back(Args[0]);",
            "High.push_back(Args[0]), Below.push_back(Args[0] ^ 1);"),
        "slice-of-bitwise-first-operand-twice": (
            "a slice of a bitwise operator slices its first operand twice",
            "{makeSlice(In[0], Upper, Lower), makeSlice(In[1], Upper, Lower)});",
            "{makeSlice(In[0], Upper, Lower), makeSlice(In[0], Upper, Lower)});"),
        "slice-of-choice-arms-swapped": (
            "a slice of a choice swaps the arms",
            "{In[0], makeSlice(In[1], Upper, Lower), makeSlice(In[2], Upper, Lower)},",
            "{In[0], makeSlice(In[2], Upper, Lower), makeSlice(In[1], Upper, Lower)},"),
    },
    "lib/MC/Sat/ArrayEliminator.cpp": {
        "word-read-takes-any-write": (
            "a read at a constant index takes the element of a write at "
            "another constant index",
            "if (Words.getValue(T.IndexWord) == At)",
            "if (Words.getValue(T.IndexWord) != At)"),
        "word-read-skips-every-write": (
            "a read at a constant index goes past the write at that index",
            "    if (Words.getValue(T.IndexWord) == At)\n      return T.ElementWord;\n",
            ""),
        "shared-read-ignores-index": (
            "reads of one array at two index words are one word",
            "SharedReads.try_emplace({T, IndexWord}, 0);",
            "SharedReads.try_emplace({T, 0}, 0);"),
    },
    "lib/MC/Sat/Definitions.cpp": {
        "definition-reads-itself": (
            "an input is defined by a value that reads it",
            "return L == Index || Defined.count(L) || !MayRead(L);",
            "return Defined.count(L) || !MayRead(L);"),
        "definition-of-negation-kept": (
            "~x = e defines x as e",
            "WordGraph::isNegated(X) ? G.negate(E) : E}",
            "E}"),
        "disjunction-as-conjunction": (
            "a disjunction's operands are taken as facts",
            "      if (Negated && N->Width == 1)\n        Work.append({Args[1] ^ 1",
            "      if (N->Width == 1)\n        Work.append({Args[1] ^ 1"),
        "inequality-defines": (
            "x != e defines x as e",
            "      bool Differ = SaysEqual == Negated;\n",
            "      bool Differ = SaysEqual == Negated && false;\n"),
    },
}
