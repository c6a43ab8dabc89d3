//===- Z3Backend.cpp - The backend on Z3's SMT core -----------------------===//
///
/// \file
/// The unrolling of the Z3 encoder in one incremental solver. A literal
/// names a Boolean term; clauses assert terms directly, and a term that is
/// assumed gets a Boolean constant of its own, defined as equal to it, since
/// Z3 assumes constants only. Values are read from the model of the last
/// satisfiable solve, which later literals do not disturb.
///
/// Z3 can answer sat on a query with arrays with a model that breaks it,
/// even where the query has no model at all: it gets equalities of arrays
/// over narrow indices wrong. So the model of every such solve is checked
/// against the facts and the assumptions, with each equality of arrays
/// decided on the arrays read back from it. A model that breaks them has
/// each equality of arrays over narrow indices stated again, cell by cell,
/// which Z3 decides correctly, and the solve is repeated; when there is no
/// such equality left to state, the solve answers Unknown.
///
//===----------------------------------------------------------------------===//

#include "Z3Backend.h"
#include "Z3ArrayValue.h"
#include "Z3Encoder.h"
#include "norvex/mc/Z3.h"
#include "llvm/ADT/SmallVector.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <z3++.h>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

Error norvex::mc::z3Error(const z3::exception &E) {
  return createStringError(std::errc::io_error, "solver: %s", E.msg());
}

APInt norvex::mc::evalInModel(z3::model &Z3Model, const z3::expr &Term,
                              unsigned Width) {
  z3::expr V = Z3Model.eval(Term, /*model_completion=*/true);
  if (!V.is_numeral())
    throw z3::exception("the model gives no value to a term");
  // Binary digits: decimal ones take time quadratic in the width.
  return APInt(Width, Z3_get_numeral_binary_string(V.ctx(), V), 2);
}

namespace {

/// Whether a sum or product of \p M has an operand of the same kind that is
/// used more than once. Z3's rewriter flattens nested sums and products into
/// one term with an operand per leaf, which loses such sharing: squaring a
/// square ten times over gives a product of 1024 factors.
bool hasSharedNesting(const Model &M) {
  std::vector<unsigned> Uses(M.Nodes.size());
  for (const Node &N : M.Nodes)
    for (Operand O : N.Args)
      ++Uses[O.Node];
  auto IsSumOrProduct = [](Op K) { return K == Op::Add || K == Op::Mul; };
  for (const Node &N : M.Nodes) {
    if (!IsSumOrProduct(N.Kind))
      continue;
    for (Operand O : N.Args)
      if (M.Nodes[O.Node].Kind == N.Kind && Uses[O.Node] > 1)
        return true;
  }
  return false;
}

/// The widest index of an equality of arrays that is stated cell by cell
/// once Z3 gives a model that breaks a query.
constexpr unsigned MaxCellsIndexWidth = 8;

using BrokenModels = Z3Options::BrokenModels;

/// Z3's incremental SMT core as QF_AUFBV sets it up, which gives up on
/// constant arrays; models with arrays get Z3's default set-up.
z3::solver makeSolver(z3::context &Ctx, const Model &M) {
  if (M.hasArrays())
    return z3::solver(Ctx);
  return z3::solver(Ctx, "QF_AUFBV");
}

/// Sets Z3's rewriter for contexts created from now on; returns true. The
/// engines of a portfolio create their contexts from threads of their own,
/// and the setting is global.
bool configureRewriter(const Model &M) {
  static std::mutex Lock;
  std::lock_guard<std::mutex> Guard(Lock);
  z3::set_param("rewriter.flat", !hasSharedNesting(M));
  return true;
}

class Z3Backend final : public Backend {
public:
  Z3Backend(const Model &M, Start From, const EngineOptions &Opts,
            const Z3Options &Settings,
            std::shared_ptr<std::string> BrokenModel);

  StringRef getName() const override { return "z3"; }
  Error addFrame() override;
  unsigned getNumFrames() const override { return E.getNumSteps(); }
  Lit getTrue() override { return 1; }
  Expected<Lit> getConstraints(unsigned Frame) override;
  Expected<Lit> getBad(unsigned Frame, unsigned Index) override;
  Expected<Lit> getAnyBad(unsigned Frame) override;
  Expected<Lit> getStatesDiffer(unsigned A, unsigned B) override;
  Error addClause(ArrayRef<Lit> Lits) override;
  Expected<SolveResult> solve(ArrayRef<Lit> Assumptions) override;
  std::string getReasonUnknown() const override { return ReasonUnknown; }
  Expected<bool> getValue(Lit L) override;
  Expected<APInt> getValue(unsigned Frame, unsigned Node) override;
  Expected<ArrayValue> getArrayValue(unsigned Frame, unsigned Node) override;

private:
  const Model &M;
  /// The time limits, which each solve honours.
  EngineOptions Opts;
  /// Z3Options::OnBrokenModel.
  BrokenModels OnBrokenModel;
  /// Set before the context is made, which reads it.
  bool Configured;
  z3::context Ctx;
  z3::solver Solver;
  Encoder E;
  /// The term of each literal's number; number 0 is unused.
  std::vector<z3::expr> Terms;
  /// The constant assumed for each literal's number, once it was assumed.
  std::vector<std::optional<z3::expr>> Selectors;
  std::optional<z3::model> LastModel;
  /// The facts LastModel satisfies, for the reads of arrays it leaves open.
  std::optional<z3::expr_vector> LastFacts;
  std::string ReasonUnknown;
  /// The ids of the equalities of arrays stated cell by cell so far.
  std::set<unsigned> StatedByCells;
  /// Where to say why a solve gave Unknown on a model that breaks the query,
  /// if anywhere.
  std::shared_ptr<std::string> BrokenModel;

  Lit newLit(const z3::expr &Term);
  z3::expr term(Lit L) const;
  z3::expr selector(Lit L);
  /// One call of the solver under \p Assumed, which sets LastModel and
  /// LastFacts when it answers Sat.
  SolveResult check(const z3::expr_vector &Assumed);
  /// Whether LastModel satisfies the facts and \p Assumed, each equality of
  /// arrays decided on the arrays read back from it.
  bool modelHolds(const z3::expr_vector &Assumed);
  /// Adds, for each equality of arrays in the facts whose indices are at most
  /// MaxCellsIndexWidth wide and that has not been stated so yet, that it
  /// holds exactly when the arrays agree at every index. Returns how many it
  /// added.
  unsigned stateEqualitiesByCells();
  /// Why a solve answers Unknown when its model still breaks the query.
  std::string getBrokenModelReason() const;
  /// Runs \p F, turning a z3::exception into an Error.
  template <typename T, typename Fn> Expected<T> guard(Fn F);
};

template <typename T, typename Fn> Expected<T> Z3Backend::guard(Fn F) {
  try {
    return F();
  } catch (const z3::exception &Ex) {
    return z3Error(Ex);
  }
}

Z3Backend::Z3Backend(const Model &M, Start From, const EngineOptions &Opts,
                     const Z3Options &Settings,
                     std::shared_ptr<std::string> BrokenModel)
    : M(M), Opts(Opts), OnBrokenModel(Settings.OnBrokenModel),
      Configured(configureRewriter(M)), Solver(makeSolver(Ctx, M)),
      E(Ctx, M,
        Encoder::Options{/*Fold=*/true,
                         /*FreeStart=*/From == Start::Free}),
      BrokenModel(std::move(BrokenModel)) {
  // Z3's incremental SMT core as QF_AUFBV sets it up. Measured against the
  // finite-domain (bit-blasting SAT) solver and Z3's default set-up, it takes
  // a third of the time or less on deep unrollings and on sums of free
  // inputs that must reach a constant, and longer on small counters.
  // SIGINT is the tool's, which says how far the search got, not a
  // solver that gives up.
  z3::params Params(Ctx);
  Params.set("ctrl_c", false);
  if (Opts.TimeoutSeconds)
    Params.set("timeout", unsigned(std::min<uint64_t>(
                              uint64_t(Opts.TimeoutSeconds) * 1000, UINT_MAX)));
  Solver.set(Params);
  Terms.push_back(Ctx.bool_val(false));
  Selectors.emplace_back();
  newLit(Ctx.bool_val(true));
}

Lit Z3Backend::newLit(const z3::expr &Term) {
  Terms.push_back(Term);
  Selectors.emplace_back();
  return Terms.size() - 1;
}

z3::expr Z3Backend::term(Lit L) const {
  const z3::expr &T = Terms[std::abs(L)];
  return L > 0 ? T : !T;
}

z3::expr Z3Backend::selector(Lit L) {
  std::optional<z3::expr> &S = Selectors[std::abs(L)];
  if (!S) {
    S = Ctx.bool_const(("lit" + std::to_string(std::abs(L))).c_str());
    Solver.add(*S == Terms[std::abs(L)]);
  }
  return L > 0 ? *S : !*S;
}

Error Z3Backend::addFrame() {
  try {
    z3::expr Links = E.addStep();
    if (!Links.is_true())
      Solver.add(Links);
    return Error::success();
  } catch (const z3::exception &Ex) {
    return z3Error(Ex);
  }
}

Expected<Lit> Z3Backend::getConstraints(unsigned Frame) {
  return guard<Lit>([&] {
    z3::expr Holds = E.getConstraints(Frame);
    return Holds.is_false() ? -getTrue() : newLit(Holds);
  });
}

Expected<Lit> Z3Backend::getBad(unsigned Frame, unsigned Index) {
  return guard<Lit>([&] { return newLit(E.getBad(Frame, Index)); });
}

Expected<Lit> Z3Backend::getAnyBad(unsigned Frame) {
  return guard<Lit>([&] {
    z3::expr_vector Bads(Ctx);
    for (unsigned I = 0; I != M.Bads.size(); ++I)
      Bads.push_back(E.getBad(Frame, I));
    return newLit(z3::mk_or(Bads));
  });
}

Expected<Lit> Z3Backend::getStatesDiffer(unsigned A, unsigned B) {
  return guard<Lit>([&] {
    z3::expr_vector Differ(Ctx);
    for (const StateInfo &S : M.States)
      if (S.Next && M.InCone[S.Node])
        Differ.push_back(E.getTerm(A, S.Node) != E.getTerm(B, S.Node));
    return newLit(z3::mk_or(Differ));
  });
}

Error Z3Backend::addClause(ArrayRef<Lit> Lits) {
  try {
    z3::expr_vector Or(Ctx);
    for (Lit L : Lits)
      Or.push_back(term(L));
    Solver.add(z3::mk_or(Or));
    return Error::success();
  } catch (const z3::exception &Ex) {
    return z3Error(Ex);
  }
}

SolveResult Z3Backend::check(const z3::expr_vector &Assumed) {
  LastModel.reset();
  LastFacts.reset();
  if (Opts.Deadline) {
    z3::params Params(Ctx);
    Params.set("timeout",
               unsigned(std::min<uint64_t>(Opts.getCallLimitMs(), UINT_MAX)));
    Solver.set(Params);
  }
  switch (Solver.check(Assumed)) {
  case z3::sat:
    LastModel = Solver.get_model();
    LastFacts = Solver.assertions();
    return SolveResult::Sat;
  case z3::unsat:
    return SolveResult::Unsat;
  case z3::unknown:
    ReasonUnknown = Solver.reason_unknown();
    return SolveResult::Unknown;
  }
  return SolveResult::Unknown;
}

bool Z3Backend::modelHolds(const z3::expr_vector &Assumed) {
  // A copy of an expr_vector shares its elements: a new one is built.
  z3::expr_vector All(Ctx);
  for (const z3::expr_vector *Part : {&std::as_const(*LastFacts), &Assumed})
    for (unsigned I = 0, N = Part->size(); I != N; ++I)
      All.push_back((*Part)[I]);
  return holdsInModel(*LastModel, z3::mk_and(All), /*HasArrays=*/true,
                      &*LastFacts);
}

unsigned Z3Backend::stateEqualitiesByCells() {
  std::vector<z3::expr> Equalities;
  collectArrayEqualities(z3::mk_and(*LastFacts), Equalities);
  unsigned Added = 0;
  for (const z3::expr &E : Equalities) {
    unsigned IndexWidth = E.arg(0).get_sort().array_domain().bv_size();
    if (IndexWidth > MaxCellsIndexWidth || !StatedByCells.insert(E.id()).second)
      continue;
    z3::expr_vector Cells(Ctx);
    APInt Index = APInt::getZero(IndexWidth);
    do {
      z3::expr At = bitsTerm(Ctx, Index);
      Cells.push_back(z3::select(E.arg(0), At) == z3::select(E.arg(1), At));
      ++Index;
    } while (!Index.isZero());
    z3::expr Same = z3::mk_and(Cells);
    Solver.add(E == (E.decl().decl_kind() == Z3_OP_EQ ? Same : !Same));
    ++Added;
  }
  return Added;
}

std::string Z3Backend::getBrokenModelReason() const {
  if (OnBrokenModel != BrokenModels::Restate)
    return "Z3's model breaks the query (not asked again)";
  std::string Narrow = "arrays over indices of up to " +
                       std::to_string(MaxCellsIndexWidth) + " bits";
  if (StatedByCells.empty())
    return "Z3's model breaks the query, which compares no " + Narrow +
           " (those are stated again cell by cell)";
  return "Z3's model breaks the query, also with every equality of " + Narrow +
         " stated again cell by cell";
}

Expected<SolveResult> Z3Backend::solve(ArrayRef<Lit> Assumptions) {
  return guard<SolveResult>([&] {
    z3::expr_vector Assumed(Ctx);
    for (Lit L : Assumptions)
      Assumed.push_back(selector(L));
    for (;;) {
      SolveResult R = check(Assumed);
      if (R != SolveResult::Sat || !M.hasArrays() ||
          OnBrokenModel == BrokenModels::Believe || modelHolds(Assumed))
        return R;
      if (OnBrokenModel != BrokenModels::Restate || !stateEqualitiesByCells()) {
        LastModel.reset();
        LastFacts.reset();
        ReasonUnknown = getBrokenModelReason();
        if (BrokenModel)
          *BrokenModel = ReasonUnknown;
        return SolveResult::Unknown;
      }
    }
  });
}

Expected<bool> Z3Backend::getValue(Lit L) {
  if (!LastModel)
    return createStringError(std::errc::invalid_argument,
                             "no satisfying run to read");
  return guard<bool>([&] {
    return holdsInModel(*LastModel, term(L), M.hasArrays(), &*LastFacts);
  });
}

Expected<APInt> Z3Backend::getValue(unsigned Frame, unsigned Node) {
  if (!LastModel)
    return createStringError(std::errc::invalid_argument,
                             "no satisfying run to read");
  return guard<APInt>([&] {
    return evalInModel(*LastModel, E.getTerm(Frame, Node), M.Nodes[Node].Width);
  });
}

Expected<ArrayValue> Z3Backend::getArrayValue(unsigned Frame, unsigned Node) {
  if (!LastModel)
    return createStringError(std::errc::invalid_argument,
                             "no satisfying run to read");
  return guard<ArrayValue>([&] {
    const norvex::btor2::Node &N = M.Nodes[Node];
    return arrayInModel(*LastModel, E.getTerm(Frame, Node), N.IndexWidth,
                        N.Width, &*LastFacts);
  });
}

} // namespace

Expected<std::unique_ptr<Backend>> norvex::mc::createZ3Backend(
    const Model &M, Start From, const EngineOptions &Opts,
    const Z3Options &Settings, std::shared_ptr<std::string> BrokenModel) {
  try {
    return std::make_unique<Z3Backend>(M, From, Opts, Settings,
                                       std::move(BrokenModel));
  } catch (const z3::exception &Ex) {
    return z3Error(Ex);
  }
}

Expected<std::unique_ptr<Backend>>
norvex::mc::createZ3Backend(const Model &M, Start From,
                            const EngineOptions &Opts,
                            const Z3Options &Settings) {
  return createZ3Backend(M, From, Opts, Settings, nullptr);
}
