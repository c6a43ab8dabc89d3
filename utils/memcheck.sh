#!/usr/bin/env bash
# Runs the unit test binaries in the given folder under valgrind memcheck and
# fails on any error it reports, definite leaks included: the runtime's, and
# those of the BTOR2 library and the model checking library (the reader, the
# evaluator's arrays, the replay, the bit-blaster and its backend, k-induction
# and the waveform writer). The fault
# injection binary loses blocks by design (no cleanups run in the library's
# frames when bad_alloc passes; it counts and bounds them itself), so only
# its invalid accesses count. The heap counting tests
# (BMCUninstrumentedTests) are left out: valgrind's allocator replaces theirs.
#
# Usage: utils/memcheck.sh <folder of the test binaries>
set -euo pipefail
bin=$1
memcheck=(valgrind --tool=memcheck --error-exitcode=1 --quiet
  --track-origins=yes)
leaks=(--leak-check=full --errors-for-leak-kinds=definite)
echo "--- memcheck BMCRuntimeTests"
"${memcheck[@]}" "${leaks[@]}" "$bin/BMCRuntimeTests" --gtest_brief=1
echo "--- memcheck BMCThreadTests"
"${memcheck[@]}" "${leaks[@]}" "$bin/BMCThreadTests" --gtest_brief=1
for test in ArrayValueTests ReaderTests ReplayTests KInductionTests VcdTests \
  BitBlasterTests; do
  echo "--- memcheck $test"
  "${memcheck[@]}" "${leaks[@]}" "$bin/$test" --gtest_brief=1
done
echo "--- memcheck BMCFaultInjectionTests"
# Its own operator new must stay in place: valgrind intercepts only the C
# library's allocator here.
"${memcheck[@]}" --leak-check=no --soname-synonyms=somalloc=nouserintercepts \
  "$bin/BMCFaultInjectionTests" --gtest_brief=1
