//===- Properties.cpp - The bad properties a run checks -------------------===//
///
/// \file
/// A property set aside reads a constant false node added at the end of
/// the model, so that the witness and the messages keep naming every
/// property by its position in the file.
///
//===----------------------------------------------------------------------===//

#include "Properties.h"
#include "Reports.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include <algorithm>

using namespace llvm;
using namespace norvex::btor2;

namespace norvex::bmc {

Expected<std::vector<bool>> selectProperties(const Model &M,
                                             ArrayRef<std::string> Names) {
  std::vector<bool> Selected(M.Bads.size(), Names.empty());
  for (const std::string &Name : Names) {
    bool Found = false;
    for (unsigned I = 0, E = M.Bads.size(); I != E; ++I) {
      if (Name != M.BadNames[I] && Name != "b" + std::to_string(I))
        continue;
      Selected[I] = true;
      Found = true;
    }
    if (Found)
      continue;
    SmallVector<std::string, 8> There;
    for (unsigned I = 0, E = M.Bads.size(); I != E; ++I)
      There.push_back(getBadName(M, I));
    return createStringError(
        std::errc::invalid_argument,
        "the model has no bad property '%s'; it has %s", Name.c_str(),
        There.empty() ? "none" : join(There, ", ").c_str());
  }
  return Selected;
}

void setAside(Model &M, unsigned Bad) {
  auto IsFalse = [](const Node &N) {
    return N.Kind == Op::Zero && N.Width == 1 && !N.isArray();
  };
  auto It = find_if(M.Nodes, IsFalse);
  unsigned False = It - M.Nodes.begin();
  if (It == M.Nodes.end()) {
    Node Zero;
    Zero.Id = M.Nodes.empty() ? 1 : M.Nodes.back().Id + 1;
    Zero.Kind = Op::Zero;
    Zero.Width = 1;
    Zero.Line = 0;
    Zero.Value = APInt(1, 0);
    M.Nodes.push_back(std::move(Zero));
  }
  M.Bads[Bad] = Operand{False, false};
  M.analyze();
}

void printSummary(raw_ostream &OS, const Model &M,
                  ArrayRef<PropertyStatus> Statuses) {
  OS << "summary:\n";
  for (auto [I, S] : enumerate(Statuses)) {
    if (S.Status == PropertyStatus::Unchecked)
      continue;
    OS << "  " << getBadName(M, I) << ": ";
    switch (S.Status) {
    case PropertyStatus::Fails:
      OS << "fails at step " << S.Depth;
      break;
    case PropertyStatus::NoneUpToBound:
      OS << "no counterexample up to bound " << S.Depth;
      break;
    case PropertyStatus::Proved:
      OS << "proved (" << S.Detail << ")";
      break;
    case PropertyStatus::Unknown:
    case PropertyStatus::Skipped:
      OS << "unknown (" << S.Detail << ")";
      break;
    case PropertyStatus::Unchecked:
      break;
    }
    OS << "\n";
  }
}

} // namespace norvex::bmc
