//===- FlatStore.h - The floor under record and lookup ----------*- C++ -*-===//
///
/// \file
/// A store and a load of one value slot in a flat array, through calls into
/// a shared library of their own, so that they cost the same call sequence
/// as BMCTrace::record and BMCTrace::lookup do from a client.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_BMC_BENCHMARKS_FLATSTORE_H
#define NORVEX_BMC_BENCHMARKS_FLATSTORE_H

#include <cstdint>
#include <optional>

namespace norvex {
namespace bench {

using Slot = std::optional<const void *>;

/// Stores \p Value in `Slots[Step * Stride + Signal]`.
void flatRecord(Slot *Slots, uint64_t Stride, uint64_t Step, uint64_t Signal,
                const void *Value);

/// Returns `Slots[Step * Stride + Signal]`.
Slot flatLookup(const Slot *Slots, uint64_t Stride, uint64_t Step,
                uint64_t Signal);

} // namespace bench
} // namespace norvex

#endif // NORVEX_BMC_BENCHMARKS_FLATSTORE_H
