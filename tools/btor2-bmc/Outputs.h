//===- Outputs.h - The output files a run of btor2-bmc writes --*- C++ -*-===//
///
/// \file
/// The files that options ask for beside the trace. The driver lists them in
/// one table of OutputKind rows: the option, how messages name the file, when
/// it is written and its writer. Outputs follows the table: it refuses a file
/// that is the model or that another output writes too, prepares every file
/// before the search so that a path that cannot be written fails at once,
/// writes each with the answer it is for, and puts it in place only once the
/// run's exit status is known to be that answer's: all the files of the
/// answer, or none of them. The files that report the run (its results) are
/// written last, from the exit status: with the files of an answer, or alone
/// when the run has none. An output named "-" is standard output.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_OUTPUTS_H
#define NORVEX_TOOLS_BTOR2_BMC_OUTPUTS_H

#include "OutputFile.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/raw_ostream.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvex {
namespace btor2 {
struct Model;
} // namespace btor2
namespace mc {
struct Run;
} // namespace mc

namespace bmc {

/// When an output is written.
enum class Written {
  /// Before the search, where a failure is bad input, and put in place
  /// with any answer.
  BeforeSearch,
  /// With a counterexample, put in place with its exit status.
  WithCounterexample,
  /// With a proof, put in place with its exit status.
  WithProof,
  /// At the end, from the exit status: put in place with the files of any
  /// answer, and alone when the run has no answer (ExitUnknown).
  AtEnd,
};

/// What the writers write from: the model, and what the answer left.
struct OutputSource {
  explicit OutputSource(const btor2::Model &M) : M(M) {}

  const btor2::Model &M;
  /// A replayed run and the bad property it reaches.
  struct Counterexample {
    const mc::Run *Replayed;
    unsigned Bad;
  };
  /// With counterexamples: each, in the order they were found, and the
  /// trace's name.
  llvm::SmallVector<Counterexample, 1> Found;
  llvm::StringRef Top;
  /// With a proof by IC3: its certificate.
  llvm::StringRef Certificate;
  /// At the end: the run's exit status. The model is then an empty one.
  int Status = 0;
};

/// Writes the content of the output file \p Path to \p OS from \p Source;
/// returns why there is none. A failure of \p OS itself is found when the
/// file is closed.
using OutputWriter = llvm::Error (*)(llvm::raw_ostream &OS,
                                     llvm::StringRef Path,
                                     const OutputSource &Source);

/// A kind of output file: one row of the driver's table.
struct OutputKind {
  /// The option's value, empty when the file is not asked for.
  const std::string &Path;
  /// How messages name the file ("the witness file").
  const char *What;
  Written When;
  OutputWriter Write;
};

/// One output file of a run, of the kind \p Kind.
class Output {
public:
  explicit Output(const OutputKind &Kind) : Kind(Kind) {}

  const OutputKind &Kind;

  /// Returns true when the option asks for the file.
  bool isRequested() const { return !Kind.Path.empty(); }

  /// The path the file is written to: the option's value, standard output
  /// for "-".
  llvm::StringRef getFilePath() const;

  /// Returns true when the file is prepared and not yet put in place or
  /// discarded.
  bool isPrepared() const { return File != nullptr; }

  /// Returns true when the prepared file is written in place (a stream, a
  /// device or a FIFO) rather than replaced.
  bool isInPlace() const { return File->isInPlace(); }

  /// Returns true when a commit of the prepared file can be taken back.
  bool canUndo() const { return File->canUndo(); }

  /// Prepares the requested file with temporary files of kind \p Temporary;
  /// returns false after a message when its path cannot be written.
  bool prepare(OutputFile::TemporaryKind Temporary);

  /// How writing a file failed.
  enum class WriteFailure {
    /// The content cannot be made from the model: bad input.
    Content,
    /// The content could not be written: a full disk, a size limit.
    Storage,
  };

  /// Writes the prepared file's content from \p Source and closes it, the
  /// path still as it was; returns the failure after a message.
  std::optional<WriteFailure> write(const OutputSource &Source);

  /// Names the prepared file's temporary file for commit(); returns false
  /// after a message when it fails, the path then as it was.
  bool stage();

  /// Puts the prepared file in place; returns false after a message when it
  /// fails, the path then as it was. The file stays prepared, so that
  /// undo() may take the commit back, until discard().
  bool commit();

  /// Takes back a commit of a replaced file; returns false after a message
  /// when the old content could not be put back.
  bool undo();

  /// Drops the prepared file, the path as it was unless it was committed.
  void discard() { File.reset(); }

  /// Returns true when the file may be prepared again once its answer's
  /// files failed to go in place: it failed at nothing itself, and no
  /// stream or device got its content.
  bool canRetry() const { return !Failed && !Delivered; }

private:
  std::unique_ptr<OutputFile> File;
  /// Whether preparing, writing or putting the file in place failed.
  bool Failed = false;
  /// Whether a file written in place got its content.
  bool Delivered = false;

  /// Prints "cannot write 'PATH': REASON".
  void reportFailure(llvm::Error Err);
};

/// The output files of a run, one for each row of the table.
class Outputs {
public:
  /// Follows \p Table, whose rows must outlive this object; prepares
  /// temporary files of kind \p Temporary.
  Outputs(llvm::ArrayRef<OutputKind> Table,
          OutputFile::TemporaryKind Temporary);

  /// Returns false after "the W file 'P' is the model 'M'" for the first
  /// requested output whose path is the file \p ModelPath.
  bool checkNotModel(llvm::StringRef ModelPath) const;

  /// For a model read from standard input: returns false after "the W file
  /// 'P' is the model '<stdin>'" for the first requested output whose path
  /// is the file or the descriptor that standard input is open on.
  bool checkNotStandardInput() const;

  /// Returns false after "the A and B files are both 'P'" for the first pair
  /// of requested outputs that would write one file; P is B's path.
  bool checkDistinct() const;

  /// Prepares every requested output in the table's order; returns false
  /// after a message at the first that cannot be written.
  bool prepare();

  /// Writes and closes every prepared output of \p When. Returns nothing
  /// when all were written, else, after a message at the first failure, the
  /// exit status it gives: ExitBadInput for content that the model cannot
  /// give, ExitUnknown for a write that failed.
  std::optional<int> write(Written When, const OutputSource &Source);

  /// Puts the outputs of the answer that exit status \p Status gives in
  /// place: those written before the search with any answer, a
  /// counterexample's or a proof's, and those written at the end, from
  /// \p Status. Either all of them are put in place or, after a message,
  /// every replaced file is left as it was and the status becomes
  /// ExitUnknown; what a stream or a device received cannot be taken back,
  /// so they are written once every replaced file is ready. With
  /// ExitUnknown, the outputs written at the end are then written from it
  /// and put in place alone. Returns the status.
  int commit(int Status);

  /// Returns the prepared outputs of \p When, in the table's order.
  llvm::SmallVector<Output *, 4> getPrepared(Written When);

private:
  std::vector<Output> List;
  OutputFile::TemporaryKind Temporary;
  /// Whether the outputs of the end that fail with an answer's files are
  /// written again, so that they are not said to be left as they were.
  bool Retrying = false;

  /// Notes that each of \p Files, but \p Failed, was left as it was.
  void noteLeft(llvm::ArrayRef<Output *> Files, const Output *Failed) const;

  /// Returns the prepared outputs that exit status \p Status puts in place.
  llvm::SmallVector<Output *, 4> getDue(int Status);
  /// Puts \p Due in place, all or none; returns false after a message.
  bool commitAll(llvm::ArrayRef<Output *> Due);
  /// Writes the prepared outputs of the end from exit status \p Status;
  /// returns false after a message at the first failure.
  bool writeAtEnd(int Status);
  /// Puts the outputs of the end, written from ExitUnknown, in place alone,
  /// each prepared again first when \p Again.
  void commitNoAnswer(bool Again);
};

} // namespace bmc
} // namespace norvex

#endif // NORVEX_TOOLS_BTOR2_BMC_OUTPUTS_H
