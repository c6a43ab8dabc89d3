//===- Outputs.cpp - The output files a run of btor2-bmc writes -----------===//
///
/// \file
/// Prepares, writes and puts in place the outputs of the driver's table,
/// reporting each failure with the file's path. The files of one answer go
/// in place together: every replaced file is staged first (named beside its
/// path, its old content given a second name), then the streams and devices
/// are written, then the renames are made, and a failure at any point
/// leaves every replaced file as it was. SIGINT and SIGTERM wait until that
/// is over. The outputs of the end are written last, from the exit status,
/// and go in place with the answer's files, or alone from ExitUnknown when
/// the run has no answer or its files could not go in place.
///
//===----------------------------------------------------------------------===//

#include "Outputs.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/Twine.h"
#include <csignal>
#include <pthread.h>

using namespace llvm;

namespace norvex::bmc {

namespace {

/// Holds back the signals that end a run while it lives, so that the files
/// of an answer are put in place whole or not at all.
class SignalsHeld {
public:
  SignalsHeld() {
    sigset_t Held;
    sigemptyset(&Held);
    for (int Signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2})
      sigaddset(&Held, Signal);
    pthread_sigmask(SIG_BLOCK, &Held, &Previous);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }
  SignalsHeld(const SignalsHeld &) = delete;
  SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
  sigset_t Previous;
};

} // namespace

StringRef Output::getFilePath() const {
  return Kind.Path == "-" ? StringRef("/dev/stdout") : StringRef(Kind.Path);
}

bool Output::prepare(OutputFile::TemporaryKind Temporary) {
  Expected<std::unique_ptr<OutputFile>> Created =
      OutputFile::create(getFilePath(), Temporary);
  if (!Created) {
    reportFailure(Created.takeError());
    return false;
  }
  File = std::move(*Created);
  return true;
}

std::optional<Output::WriteFailure> Output::write(const OutputSource &Source) {
  if (Error Err = Kind.Write(File->os(), getFilePath(), Source)) {
    File.reset();
    reportFailure(std::move(Err));
    return WriteFailure::Content;
  }
  if (Error Err = File->close()) {
    File.reset();
    reportFailure(std::move(Err));
    return WriteFailure::Storage;
  }
  return std::nullopt;
}

bool Output::stage() {
  if (Error Err = File->stage()) {
    File.reset();
    reportFailure(std::move(Err));
    return false;
  }
  return true;
}

bool Output::commit() {
  bool InPlace = File->isInPlace();
  if (Error Err = File->commit()) {
    File.reset();
    reportFailure(std::move(Err));
    return false;
  }
  Delivered |= InPlace;
  return true;
}

bool Output::undo() {
  if (Error Err = File->undo()) {
    error("cannot put back the old content of '" + Kind.Path +
          "': " + toString(std::move(Err)));
    return false;
  }
  return true;
}

void Output::reportFailure(Error Err) {
  Failed = true;
  error("cannot write '" + Kind.Path + "': " + toString(std::move(Err)));
}

Outputs::Outputs(ArrayRef<OutputKind> Table,
                 OutputFile::TemporaryKind Temporary)
    : Temporary(Temporary) {
  List.reserve(Table.size());
  // By reference, because each Output keeps a reference to its row; a copy in the loop would leave
  // it dangling.
  for (const OutputKind &Kind : Table)
    List.emplace_back(Kind);
}

bool Outputs::checkNotModel(StringRef ModelPath) const {
  for (const Output &O : List) {
    if (!O.isRequested() || !isSameFile(ModelPath, O.getFilePath()))
      continue;
    error("the " + Twine(O.Kind.What) + " file '" + O.Kind.Path +
          "' is the model '" + ModelPath + "'");
    return false;
  }
  return true;
}

bool Outputs::checkNotStandardInput() const {
  for (const Output &O : List) {
    if (!O.isRequested() || !isDescriptorFile(O.getFilePath(), 0))
      continue;
    error("the " + Twine(O.Kind.What) + " file '" + O.Kind.Path +
          "' is the model '<stdin>'");
    return false;
  }
  return true;
}

bool Outputs::checkDistinct() const {
  for (size_t I = 0; I < List.size(); ++I) {
    const Output &A = List[I];
    if (!A.isRequested())
      continue;
    for (const Output &B : ArrayRef(List).drop_front(I + 1)) {
      if (!B.isRequested() || !isSameOutput(A.getFilePath(), B.getFilePath()))
        continue;
      error("the " + Twine(A.Kind.What) + " and " + B.Kind.What +
            " files are both '" + B.Kind.Path + "'");
      return false;
    }
  }
  return true;
}

bool Outputs::prepare() {
  // Outputs prepared before a failure stay so until this object is destroyed, which removes their
  // temporary files.
  for (Output &O : List)
    if (O.isRequested() && !O.prepare(Temporary))
      return false;
  return true;
}

std::optional<int> Outputs::write(Written When, const OutputSource &Source) {
  for (Output *O : getPrepared(When))
    if (std::optional<Output::WriteFailure> Failure = O->write(Source))
      return *Failure == Output::WriteFailure::Content ? ExitBadInput
                                                       : ExitUnknown;
  return std::nullopt;
}

/// Returns true when exit status \p Status is that of an answer.
static bool isAnswer(int Status) {
  return Status == ExitCounterexample || Status == ExitNoCounterexample ||
         Status == ExitProved;
}

SmallVector<Output *, 4> Outputs::getDue(int Status) {
  // What the model alone gives goes in place with any answer, never with
  // bad input or no answer (exit 3), which leave every file as it was.
  SmallVector<Output *, 4> Due;
  if (!isAnswer(Status))
    return Due;
  append_range(Due, getPrepared(Written::BeforeSearch));
  if (Status == ExitCounterexample)
    append_range(Due, getPrepared(Written::WithCounterexample));
  if (Status == ExitProved)
    append_range(Due, getPrepared(Written::WithProof));
  return Due;
}

void Outputs::noteLeft(ArrayRef<Output *> Files, const Output *Failed) const {
  for (const Output *O : Files)
    if (O != Failed &&
        !(Retrying && O->Kind.When == Written::AtEnd && O->canRetry()))
      note("the " + Twine(O->Kind.What) + " file '" + O->Kind.Path +
           "' was left as it was");
}

bool Outputs::commitAll(ArrayRef<Output *> Due) {
  SmallVector<Output *, 4> Replaced, InPlace;
  for (Output *O : Due)
    (O->isInPlace() ? InPlace : Replaced).push_back(O);
  // What makes a name in a folder fails here, before a stream gets a byte.
  for (Output *O : Replaced) {
    if (O->stage())
      continue;
    noteLeft(Replaced, O);
    return false;
  }
  for (Output *O : InPlace) {
    if (O->commit())
      continue;
    noteLeft(Replaced, nullptr);
    return false;
  }
  // A file whose commit cannot be taken back goes last.
  std::stable_partition(Replaced.begin(), Replaced.end(),
                        [](Output *O) { return O->canUndo(); });
  for (auto [I, O] : enumerate(Replaced)) {
    if (O->commit())
      continue;
    SmallVector<Output *, 4> Left;
    for (Output *Done : reverse(ArrayRef(Replaced).take_front(I)))
      if (Done->undo())
        Left.push_back(Done);
    append_range(Left, ArrayRef(Replaced).drop_front(I + 1));
    noteLeft(Left, nullptr);
    return false;
  }
  return true;
}

bool Outputs::writeAtEnd(int Status) {
  // The writers of the end report the run, not the model, which is gone.
  static const btor2::Model NoModel;
  OutputSource Source(NoModel);
  Source.Status = Status;
  return !write(Written::AtEnd, Source).has_value();
}

void Outputs::commitNoAnswer(bool Again) {
  if (Again)
    for (Output &O : List)
      if (O.Kind.When == Written::AtEnd && O.isRequested() && O.canRetry())
        O.prepare(Temporary);
  bool Written = writeAtEnd(ExitUnknown);
  SmallVector<Output *, 4> Due = getPrepared(Written::AtEnd);
  if (!Written)
    noteLeft(Due, nullptr);
  SignalsHeld Held;
  if (Written && !Due.empty())
    commitAll(Due);
  for (Output *O : Due)
    O->discard();
}

int Outputs::commit(int Status) {
  if (Status == ExitUnknown) {
    commitNoAnswer(/*Again=*/false);
    return Status;
  }
  if (!isAnswer(Status))
    return Status;
  SmallVector<Output *, 4> Due = getDue(Status);
  // The outputs of the end that are left with the answer's files are
  // written again, from no answer.
  Retrying = true;
  bool Written = writeAtEnd(Status);
  append_range(Due, getPrepared(Written::AtEnd));
  if (!Written)
    noteLeft(Due, nullptr);
  bool Committed = false;
  {
    SignalsHeld Held;
    Committed = Written && (Due.empty() || commitAll(Due));
    for (Output *O : Due)
      O->discard();
  }
  Retrying = false;
  if (Committed)
    return Status;
  commitNoAnswer(/*Again=*/true);
  return ExitUnknown;
}

// The pointers stay valid because List grows only in the constructor.
SmallVector<Output *, 4> Outputs::getPrepared(Written When) {
  SmallVector<Output *, 4> Prepared;
  for (Output &O : List)
    if (O.Kind.When == When && O.isPrepared())
      Prepared.push_back(&O);
  return Prepared;
}

} // namespace norvex::bmc
