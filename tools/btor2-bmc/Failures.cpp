//===- Failures.cpp - How btor2-bmc ends outside the normal flow
//------------===//
///
/// \file
/// The failure and interrupt handlers. They write with write(2) alone and
/// end with _exit or the signal itself, since the heap or the streams may
/// be what failed; sys::RunInterruptHandlers removes the temporary files,
/// and the exit cleanup what the Verilog front end leaves while yosys runs.
///
//===----------------------------------------------------------------------===//

#include "Failures.h"
#include "ExitStatus.h"
#include "Tool.h"
#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/Signals.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <new>
#include <typeinfo>
#include <unistd.h>
#include <utility>

using namespace llvm;

namespace norvex::bmc {

namespace {

/// Writes \p Text to standard error without allocating memory.
void writeRaw(const char *Text) {
  size_t Size = std::strlen(Text);
  while (Size) {
    ssize_t Written = ::write(STDERR_FILENO, Text, Size);
    if (Written <= 0)
      return;
    Text += Written;
    Size -= Written;
  }
}

/// Writes \p Value in decimal without allocating memory.
void writeRawNumber(unsigned Value) {
  char Digits[16];
  char *Begin = Digits + sizeof(Digits) - 1;
  *Begin = 0;
  do
    *--Begin = char('0' + Value % 10);
  while (Value /= 10);
  writeRaw(Begin);
}

/// What setExitCleanup named.
std::atomic<void (*)()> ExitCleanup{nullptr};

/// Runs the cleanup that setExitCleanup named, once.
void runExitCleanup() {
  if (void (*Cleanup)() = ExitCleanup.exchange(nullptr))
    Cleanup();
}

/// Ends the run with ExitUnknown after "btor2-bmc: error: MESSAGE" and
/// \p Detail, removing the temporary output files; allocates no memory.
[[noreturn]] void die(const char *Message, const char *Detail = "") {
  runExitCleanup();
  writeRaw(ToolName);
  writeRaw(": error: ");
  writeRaw(Message);
  writeRaw(Detail);
  writeRaw("\n");
  sys::RunInterruptHandlers();
  ::_exit(ExitUnknown);
}

/// LLVM's fatal errors. The one LLVM reports at exit for a stream whose
/// error nobody cleared can only be standard output's, since standard error
/// cannot report its own, and every other stream is checked where it closes.
[[noreturn]] void onFatalError(void *, const char *Reason, bool) {
  constexpr const char StreamFailure[] = "IO failure on output stream: ";
  size_t Prefix = sizeof(StreamFailure) - 1;
  if (std::strncmp(Reason, StreamFailure, Prefix))
    die(Reason);
  die("cannot write standard output: ", Reason + Prefix);
}

[[noreturn]] void onBadAlloc(void *, const char *, bool) { outOfMemory(); }

/// An exception nobody caught: std::bad_alloc, or a library's own
/// out-of-memory exception (recognised by its type's name), is memory
/// running out; anything else is an internal error.
[[noreturn]] void onTerminate() {
  if (std::exception_ptr Current = std::current_exception()) {
    try {
      std::rethrow_exception(Current);
    } catch (const std::bad_alloc &) {
      outOfMemory();
    } catch (...) {
      const std::type_info *Type = abi::__cxa_current_exception_type();
      if (Type && std::strstr(Type->name(), "out_of_memory"))
        outOfMemory();
    }
  }
  die("internal error: an unexpected exception ended the run");
}

/// The deepest step an algorithm completed, -1 before the first, for the
/// line an interruption prints.
std::atomic<int> DeepestStep{-1};
static_assert(std::atomic<int>::is_always_lock_free,
              "the interrupt handler reads it");

/// The actions of SIGINT and SIGTERM before onInterrupt took them over.
struct sigaction PreviousInterrupt, PreviousTerminate;

static_assert(ExitInterrupted == 128 + SIGINT &&
                  ExitTerminated == 128 + SIGTERM,
              "the shell's status of a run ended by the signal");

/// Says how far the search got, then lets the signal do what it did before:
/// LLVM's handlers remove the temporary files, and the run ends by the
/// signal.
void onInterrupt(int Signal) {
  runExitCleanup();
  writeRaw(ToolName);
  writeRaw(Signal == SIGINT ? ": interrupted by SIGINT: "
                            : ": interrupted by SIGTERM: ");
  int Deepest = DeepestStep.load();
  if (Deepest < 0) {
    writeRaw("no step was completed\n");
  } else {
    writeRaw("the deepest step completed is ");
    writeRawNumber(unsigned(Deepest));
    writeRaw("\n");
  }
  ::sigaction(Signal,
              Signal == SIGINT ? &PreviousInterrupt : &PreviousTerminate,
              nullptr);
  ::raise(Signal);
}

} // namespace

/// The standard descriptors that were closed at the start.
static bool Closed[3];

void occupyStandardDescriptors() {
  for (int FD = 0; FD <= 2; ++FD) {
    if (::fcntl(FD, F_GETFD) != -1 || errno != EBADF)
      continue;
    Closed[FD] = true;
    int Null = ::open("/dev/null", O_RDONLY);
    if (Null != FD && Null >= 0)
      ::close(Null);
  }
}

bool wasClosed(int FD) { return FD >= 0 && FD <= 2 && Closed[FD]; }

void installFailureHandlers() {
  std::set_new_handler(outOfMemory);
  install_bad_alloc_error_handler(onBadAlloc);
  install_fatal_error_handler(onFatalError);
  std::set_terminate(onTerminate);
}

void installInterruptHandlers() {
  for (auto [Signal, Previous] : {std::pair(SIGINT, &PreviousInterrupt),
                                  std::pair(SIGTERM, &PreviousTerminate)}) {
    if (::sigaction(Signal, nullptr, Previous) ||
        (!(Previous->sa_flags & SA_SIGINFO) && Previous->sa_handler == SIG_IGN))
      continue;
    struct sigaction Action = {};
    Action.sa_handler = onInterrupt;
    Action.sa_flags = SA_NODEFER | SA_RESETHAND;
    sigemptyset(&Action.sa_mask);
    ::sigaction(Signal, &Action, nullptr);
  }
}

void noteStepCompleted(unsigned Step) {
  int Reached = int(std::min<unsigned>(Step, INT_MAX));
  int Deepest = DeepestStep.load();
  while (Reached > Deepest &&
         !DeepestStep.compare_exchange_weak(Deepest, Reached))
    ;
}

void setExitCleanup(void (*Cleanup)()) { ExitCleanup.store(Cleanup); }

[[noreturn]] void outOfMemory() { die("out of memory"); }

} // namespace norvex::bmc
