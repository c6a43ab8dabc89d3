//===- HeapCounter.h - Counts heap blocks in a test binary ------*- C++ -*-===//
///
/// \file
/// A binary that links HeapCounter.cpp replaces the C library's malloc,
/// calloc, realloc and free for every module of its process, so that each
/// heap block is counted: those of operator new, which takes them from
/// malloc, and those that LLVM's small vectors take from malloc directly.
/// Counting is not thread-safe; the counters are meant for one thread.
///
/// Not for sanitizer builds, whose run-time library replaces the allocator
/// itself.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_BMC_UNITTESTS_HEAPCOUNTER_H
#define NORVEX_BMC_UNITTESTS_HEAPCOUNTER_H

namespace norvex {
namespace testing {

/// Blocks taken (malloc, calloc and realloc calls) since the process began.
unsigned long heapAllocations();
/// Blocks given back (free of a non-null pointer) since the process began.
unsigned long heapReleases();

/// Counts the heap blocks taken and given back while it is alive.
class HeapCounter {
  unsigned long Allocations = heapAllocations();
  unsigned long Releases = heapReleases();

public:
  unsigned long allocations() const { return heapAllocations() - Allocations; }
  unsigned long releases() const { return heapReleases() - Releases; }
};

} // namespace testing
} // namespace norvex

#endif // NORVEX_BMC_UNITTESTS_HEAPCOUNTER_H
