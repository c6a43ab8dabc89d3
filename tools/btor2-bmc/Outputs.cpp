//===- Outputs.cpp - The output files a run of btor2-bmc writes
//-------------===//
///
/// \file
/// Prepares, writes and puts in place the outputs of the driver's table,
/// reporting each failure with the file's path.
///
//===----------------------------------------------------------------------===//

#include "Outputs.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "llvm/ADT/Twine.h"

using namespace llvm;

namespace norvex::bmc {

bool Output::prepare(OutputFile::TemporaryKind Temporary) {
  Expected<std::unique_ptr<OutputFile>> Created =
      OutputFile::create(Kind.Path, Temporary);
  if (!Created) {
    reportFailure(Created.takeError());
    return false;
  }
  File = std::move(*Created);
  return true;
}

bool Output::write(const OutputSource &Source) {
  Error Err = Kind.Write(File->os(), Kind.Path, Source);
  // The writer's error comes first, and close() runs only if there was none. Testing Err also
  // marks it as checked, which LLVM requires before an Error is assigned over.
  if (!Err)
    Err = File->close();
  if (Err) {
    // Destroying the file removes its temporary and makes isPrepared() false, so a later commit
    // passes over this output.
    File.reset();
    reportFailure(std::move(Err));
    return false;
  }
  return true;
}

bool Output::commit() {
  Error Err = File->commit();
  // Dropped on success too, since OutputFile::commit() may be called at most once.
  File.reset();
  if (Err) {
    reportFailure(std::move(Err));
    return false;
  }
  return true;
}

void Output::reportFailure(Error Err) const {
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
    if (!O.isRequested() || !isSameFile(ModelPath, O.Kind.Path))
      continue;
    error("the " + Twine(O.Kind.What) + " file '" + O.Kind.Path +
          "' is the model '" + ModelPath + "'");
    return false;
  }
  return true;
}

bool Outputs::checkDistinct() const {
  for (size_t I = 0; I < List.size(); ++I) {
    const Output &A = List[I];
    if (!A.isRequested())
      continue;
    // Compares each pair once: three rows give 0-1, 0-2 and 1-2, and the last row meets an empty
    // rest.
    for (const Output &B : ArrayRef(List).drop_front(I + 1)) {
      if (!B.isRequested() || !isSameOutput(A.Kind.Path, B.Kind.Path))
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

bool Outputs::write(Written When, const OutputSource &Source) {
  for (Output *O : getPrepared(When))
    if (!O->write(Source))
      return false;
  return true;
}

bool Outputs::commit(Written When) {
  // getPrepared() is called anew for the second pass, because commit() in the first leaves outputs
  // without a file, on which isInPlace() would dereference null. A failure stops both passes, but
  // outputs already committed stay in place.
  for (bool InPlace : {true, false})
    for (Output *O : getPrepared(When))
      if (O->isInPlace() == InPlace && !O->commit())
        return false;
  return true;
}

int Outputs::commit(int Status) {
  // What the model alone gives goes in place with any answer, never with
  // bad input or no answer (exit 3), which leave every file as it was.
  bool Answered = Status == ExitCounterexample ||
                  Status == ExitNoCounterexample || Status == ExitProved;
  if (Answered && !commit(Written::BeforeSearch))
    return ExitUnknown;
  if (Status == ExitCounterexample)
    return commit(Written::WithCounterexample) ? Status : ExitUnknown;
  if (Status == ExitProved)
    return commit(Written::WithProof) ? Status : ExitUnknown;
  // ExitNoCounterexample ends here with only the BeforeSearch outputs committed. Outputs prepared
  // for another answer are dropped with this object, so after ExitProved a WithCounterexample path
  // keeps its old content.
  return Status;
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
