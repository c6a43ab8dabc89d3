//===- Z3ArrayValueTest.cpp - Arrays read out of Z3's models --------------===//
///
/// \file
/// Each form Z3 can give an array in, set up in a model of its own: the
/// array read back must be the expected default and cells, and agree with
/// Z3's own evaluation of a read at every index probed.
///
//===----------------------------------------------------------------------===//

#include "Z3/Z3ArrayValue.h"
#include "gtest/gtest.h"
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <z3++.h>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

using Cells = std::vector<std::pair<uint64_t, uint64_t>>;

/// What a case sets up: the array term to read, and the facts that the
/// model satisfies, if any.
struct Built {
  z3::expr Term;
  std::optional<z3::expr_vector> Facts;
};

struct Case {
  const char *Name;
  unsigned IndexWidth, Width;
  /// Builds the model's interpretations and the term.
  std::function<Built(z3::context &, z3::model &)> Build;
  uint64_t Default;
  Cells Expected;
  /// Indices probed beyond the cells, 0 and the last one.
  std::vector<uint64_t> Probes = {};
  /// Whether the array has a finite form, which agrees with Z3 at every
  /// index; one that has none agrees only at the indices the facts read,
  /// its cells.
  bool Finite = true;
};

z3::expr bv(z3::context &Ctx, uint64_t Value, unsigned Width) {
  return Ctx.bv_val(Value, Width);
}

/// Variable 0 of a function's body, of \p Width bits.
z3::expr var0(z3::context &Ctx, unsigned Width) {
  return z3::expr(Ctx, Z3_mk_bound(Ctx, 0, Ctx.bv_sort(Width)));
}

/// The array constant "a", interpreted in \p Z3Model as \p Value.
z3::expr arrayConst(z3::context &Ctx, z3::model &Z3Model, unsigned IndexWidth,
                    unsigned Width, z3::expr Value) {
  z3::expr A = Ctx.constant(
      "a", Ctx.array_sort(Ctx.bv_sort(IndexWidth), Ctx.bv_sort(Width)));
  z3::func_decl D = A.decl();
  Z3Model.add_const_interp(D, Value);
  return A;
}

/// The lambda over an \p IndexWidth-bit index whose body \p Body makes of
/// the index.
z3::expr lambdaOf(z3::context &Ctx, unsigned IndexWidth,
                  const std::function<z3::expr(const z3::expr &)> &Body) {
  z3::expr X = Ctx.bv_const("x", IndexWidth);
  return z3::lambda(X, Body(X));
}

/// The as-array of a function "f" with entries \p Entries and \p Else for
/// the other arguments.
z3::expr asArray(z3::context &Ctx, z3::model &Z3Model, unsigned IndexWidth,
                 unsigned Width, const Cells &Entries, z3::expr Else) {
  z3::func_decl F =
      Ctx.function("f", Ctx.bv_sort(IndexWidth), Ctx.bv_sort(Width));
  z3::func_interp Table = Z3Model.add_func_interp(F, Else);
  for (auto [Index, Value] : Entries) {
    z3::expr_vector Args(Ctx);
    Args.push_back(bv(Ctx, Index, IndexWidth));
    z3::expr V = bv(Ctx, Value, Width);
    Table.add_entry(Args, V);
  }
  return z3::as_array(F);
}

TEST(Z3ArrayValueTest, EveryFormOfAnArray) {
  const Case Cases[] = {
      {"constant array",
       32,
       8,
       [](z3::context &Ctx, z3::model &Mdl) {
         return Built{
             arrayConst(Ctx, Mdl, 32, 8,
                        z3::const_array(Ctx.bv_sort(32), bv(Ctx, 7, 8))),
             {}};
       },
       7,
       {}},
      {"nested stores, the outer one last",
       32,
       8,
       [](z3::context &Ctx, z3::model &Mdl) {
         z3::expr V = z3::const_array(Ctx.bv_sort(32), bv(Ctx, 0, 8));
         V = z3::store(V, bv(Ctx, 1, 32), bv(Ctx, 5, 8));
         V = z3::store(V, bv(Ctx, 9, 32), bv(Ctx, 4, 8));
         V = z3::store(V, bv(Ctx, 1, 32), bv(Ctx, 6, 8));
         return Built{arrayConst(Ctx, Mdl, 32, 8, V), {}};
       },
       0,
       {{1, 6}, {9, 4}}},
      {"identity lambda, 1-bit",
       1,
       1,
       [](z3::context &Ctx, z3::model &Mdl) {
         return Built{arrayConst(Ctx, Mdl, 1, 1,
                                 lambdaOf(Ctx, 1, [](auto &X) { return X; })),
                      {}};
       },
       0,
       {{1, 1}}},
      {"identity lambda, 2-bit",
       2,
       2,
       [](z3::context &Ctx, z3::model &Mdl) {
         return Built{arrayConst(Ctx, Mdl, 2, 2,
                                 lambdaOf(Ctx, 2, [](auto &X) { return X; })),
                      {}};
       },
       0,
       {{1, 1}, {2, 2}, {3, 3}}},
      {"lambda of a comparison of the index",
       3,
       4,
       [](z3::context &Ctx, z3::model &Mdl) {
         return Built{arrayConst(Ctx, Mdl, 3, 4,
                                 lambdaOf(Ctx, 3,
                                          [&](auto &X) {
                                            return z3::ite(
                                                z3::ugt(X, bv(Ctx, 5, 3)),
                                                bv(Ctx, 9, 4), bv(Ctx, 0, 4));
                                          })),
                      {}};
       },
       0,
       {{6, 9}, {7, 9}}},
      {"lambda of ite on the index, wide",
       32,
       8,
       [](z3::context &Ctx, z3::model &Mdl) {
         return Built{
             arrayConst(Ctx, Mdl, 32, 8,
                        lambdaOf(Ctx, 32,
                                 [&](auto &X) {
                                   return z3::ite(
                                       X == bv(Ctx, 5, 32), bv(Ctx, 9, 8),
                                       z3::ite(X == bv(Ctx, 7, 32),
                                               bv(Ctx, 3, 8), bv(Ctx, 2, 8)));
                                 })),
             {}};
       },
       2,
       {{5, 9}, {7, 3}},
       {6, 8}},
      {"lambda constant away from one index, not a chain of ite",
       32,
       8,
       [](z3::context &Ctx, z3::model &Mdl) {
         return Built{
             arrayConst(Ctx, Mdl, 32, 8,
                        lambdaOf(Ctx, 32,
                                 [&](auto &X) {
                                   return z3::ite(X == bv(Ctx, 3, 32),
                                                  bv(Ctx, 1, 8),
                                                  bv(Ctx, 0, 8)) +
                                          z3::ite(z3::ult(X, bv(Ctx, 0, 32)),
                                                  bv(Ctx, 7, 8),
                                                  bv(Ctx, 0x10, 8));
                                 })),
             {}};
       },
       0x10,
       {{3, 0x11}},
       {2, 4}},
      {"wide identity lambda: the cells the facts read",
       32,
       32,
       [](z3::context &Ctx, z3::model &Mdl) {
         z3::expr A = arrayConst(Ctx, Mdl, 32, 32,
                                 lambdaOf(Ctx, 32, [](auto &X) { return X; }));
         z3::expr I = Ctx.bv_const("i", 32);
         z3::func_decl D = I.decl();
         z3::expr Ten = bv(Ctx, 10, 32);
         Mdl.add_const_interp(D, Ten);
         z3::expr_vector Facts(Ctx);
         Facts.push_back(z3::select(A, I) == I);
         Facts.push_back(
             z3::select(z3::store(A, bv(Ctx, 20, 32), bv(Ctx, 1, 32)),
                        bv(Ctx, 30, 32)) == bv(Ctx, 30, 32));
         return Built{A, Facts};
       },
       0,
       {{10, 10}, {20, 20}, {30, 30}},
       {},
       /*Finite=*/false},
      {"table with a numeral for the other indices",
       32,
       8,
       [](z3::context &Ctx, z3::model &Mdl) {
         return Built{arrayConst(Ctx, Mdl, 32, 8,
                                 asArray(Ctx, Mdl, 32, 8, {{1, 4}, {2, 5}},
                                         bv(Ctx, 6, 8))),
                      {}};
       },
       6,
       {{1, 4}, {2, 5}}},
      {"table whose other value is a term in the index",
       32,
       8,
       [](z3::context &Ctx, z3::model &Mdl) {
         z3::expr Else = z3::ite(var0(Ctx, 32) == bv(Ctx, 9, 32), bv(Ctx, 1, 8),
                                 bv(Ctx, 0, 8));
         return Built{
             arrayConst(Ctx, Mdl, 32, 8,
                        asArray(Ctx, Mdl, 32, 8, {{9, 3}, {2, 5}}, Else)),
             {}};
       },
       0,
       {{2, 5}, {9, 3}}},
      {"table whose other value is a sum with the index, wide",
       32,
       32,
       [](z3::context &Ctx, z3::model &Mdl) {
         z3::expr Else = var0(Ctx, 32) + bv(Ctx, 1, 32);
         z3::expr A = arrayConst(Ctx, Mdl, 32, 32,
                                 asArray(Ctx, Mdl, 32, 32, {{4, 7}}, Else));
         z3::expr_vector Facts(Ctx);
         Facts.push_back(z3::select(A, bv(Ctx, 10, 32)) == bv(Ctx, 11, 32));
         return Built{A, Facts};
       },
       1,
       {{1, 2}, {4, 7}, {7, 8}, {10, 11}},
       {0},
       /*Finite=*/false},
      {"table whose other value is the index, narrow",
       3,
       3,
       [](z3::context &Ctx, z3::model &Mdl) {
         return Built{
             arrayConst(Ctx, Mdl, 3, 3,
                        asArray(Ctx, Mdl, 3, 3, {{0, 5}}, var0(Ctx, 3))),
             {}};
       },
       5,
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {7, 7}}},
      {"table with nested stores over it",
       2,
       4,
       [](z3::context &Ctx, z3::model &Mdl) {
         z3::expr V = asArray(Ctx, Mdl, 2, 4, {{0, 1}}, bv(Ctx, 2, 4));
         V = z3::store(z3::store(V, bv(Ctx, 3, 2), bv(Ctx, 7, 4)),
                       bv(Ctx, 0, 2), bv(Ctx, 2, 4));
         return Built{arrayConst(Ctx, Mdl, 2, 4, V), {}};
       },
       2,
       {{3, 7}}},
      {"a lambda reading a table",
       3,
       4,
       [](z3::context &Ctx, z3::model &Mdl) {
         z3::expr T = asArray(Ctx, Mdl, 3, 4, {{1, 5}, {2, 6}}, bv(Ctx, 0, 4));
         return Built{arrayConst(Ctx, Mdl, 3, 4,
                                 lambdaOf(Ctx, 3,
                                          [&](auto &X) {
                                            return z3::select(
                                                T, X + bv(Ctx, 1, 3));
                                          })),
                      {}};
       },
       0,
       {{0, 5}, {1, 6}}},
      {"a choice of arrays",
       32,
       8,
       [](z3::context &Ctx, z3::model &Mdl) {
         z3::expr C = Ctx.bool_const("c");
         z3::func_decl D = C.decl();
         z3::expr False = Ctx.bool_val(false);
         Mdl.add_const_interp(D, False);
         z3::expr A = z3::store(z3::const_array(Ctx.bv_sort(32), bv(Ctx, 1, 8)),
                                bv(Ctx, 4, 32), bv(Ctx, 2, 8));
         z3::expr B = z3::const_array(Ctx.bv_sort(32), bv(Ctx, 3, 8));
         return Built{z3::ite(C, A, B), {}};
       },
       3,
       {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    z3::context Ctx;
    z3::model Mdl(Ctx);
    Built S = C.Build(Ctx, Mdl);
    ArrayValue Got = arrayInModel(Mdl, S.Term, C.IndexWidth, C.Width,
                                  S.Facts ? &*S.Facts : nullptr);
    ArrayValue Expected(C.IndexWidth, APInt(C.Width, C.Default));
    for (auto [Index, Value] : C.Expected)
      Expected.write(APInt(C.IndexWidth, Index), APInt(C.Width, Value));
    EXPECT_EQ(Got.getDefault(), Expected.getDefault());
    EXPECT_EQ(Got.getCells(), Expected.getCells());
    // Z3's own reads agree, at every index of narrow arrays.
    std::vector<uint64_t> Probes = C.Probes;
    for (auto [Index, Value] : C.Expected)
      Probes.push_back(Index);
    if (C.Finite) {
      if (C.IndexWidth <= 4)
        for (uint64_t I = 0; I != (uint64_t(1) << C.IndexWidth); ++I)
          Probes.push_back(I);
      Probes.push_back(0);
      Probes.push_back(APInt::getAllOnes(C.IndexWidth).getZExtValue());
    }
    for (uint64_t P : Probes) {
      APInt Index(C.IndexWidth, P);
      z3::expr Read = Mdl.eval(z3::select(S.Term, bitsTerm(Ctx, Index)),
                               /*model_completion=*/true);
      EXPECT_EQ(Got.read(Index), bitsOf(Read, C.Width)) << "at index " << P;
    }
  }
}

/// An array no interpretation names gets a value all the same, and it
/// agrees with Z3's reads of it under model completion.
TEST(Z3ArrayValueTest, AnArrayTheModelLeavesOpen) {
  z3::context Ctx;
  z3::model Mdl(Ctx);
  z3::expr A =
      Ctx.constant("a", Ctx.array_sort(Ctx.bv_sort(32), Ctx.bv_sort(8)));
  ArrayValue Got = arrayInModel(Mdl, A, 32, 8);
  for (uint64_t P : {0u, 1u, 77u, 0xffffffffu}) {
    APInt Index(32, P);
    z3::expr Read = Mdl.eval(z3::select(A, bitsTerm(Ctx, Index)),
                             /*model_completion=*/true);
    EXPECT_EQ(Got.read(Index), bitsOf(Read, 8)) << "at index " << P;
  }
}

} // namespace
