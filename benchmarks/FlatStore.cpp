//===- FlatStore.cpp - The floor under record and lookup ------------------===//

#include "FlatStore.h"

using namespace norvex::bench;

void norvex::bench::flatRecord(Slot *Slots, uint64_t Stride, uint64_t Step,
                               uint64_t Signal, const void *Value) {
  // With a stride of 32, step 2 and signal 5 reach slot 69.
  Slots[Step * Stride + Signal] = Value;
}

Slot norvex::bench::flatLookup(const Slot *Slots, uint64_t Stride,
                               uint64_t Step, uint64_t Signal) {
  // An empty slot comes back as an empty optional, distinct from a recorded null.
  return Slots[Step * Stride + Signal];
}
