//===- BackendFactory.h - How engines get their backends --------*- C++ -*-===//
///
/// \file
/// The functions that make backends: an engine is given one for its model,
/// and a check of a proof or a certificate one per model it reads.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_BACKENDFACTORY_H
#define NORVEX_MC_BACKENDFACTORY_H

#include "llvm/Support/Error.h"
#include <functional>
#include <memory>

namespace norvex {
namespace btor2 {
struct Model;
} // namespace btor2
namespace mc {

class Backend;
enum class Start;

/// Makes a fresh backend whose unrolling starts as asked.
using BackendFactory =
    std::function<llvm::Expected<std::unique_ptr<Backend>>(Start)>;

/// Makes the backends of one solver for a model.
using BackendsFor = std::function<BackendFactory(const btor2::Model &)>;

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_BACKENDFACTORY_H
