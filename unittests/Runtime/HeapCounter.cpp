//===- HeapCounter.cpp - Counting replacement of the C allocator ----------===//
///
/// \file
/// Forwards the C library's allocation functions to its own implementation
/// and counts the calls.
///
//===----------------------------------------------------------------------===//

#include "HeapCounter.h"
#include <cstdlib>

extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
}

namespace {
unsigned long NumAllocations = 0;
unsigned long NumReleases = 0;
} // namespace

unsigned long norvex::testing::heapAllocations() { return NumAllocations; }
unsigned long norvex::testing::heapReleases() { return NumReleases; }

extern "C" void *malloc(std::size_t Size) noexcept {
  ++NumAllocations;
  return __libc_malloc(Size);
}

extern "C" void *calloc(std::size_t N, std::size_t Size) noexcept {
  ++NumAllocations;
  return __libc_calloc(N, Size);
}

extern "C" void *realloc(void *P, std::size_t Size) noexcept {
  ++NumAllocations;
  return __libc_realloc(P, Size);
}

extern "C" void free(void *P) noexcept {
  if (P)
    ++NumReleases;
  __libc_free(P);
}
