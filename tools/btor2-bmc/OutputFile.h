//===- OutputFile.h - Files that appear only when complete ------*- C++ -*-===//
///
/// \file
/// The checker's output files (the witness, and any other file it writes
/// on request) never lose what a path held: the new content goes to a
/// temporary file in the same folder, which is renamed over the path only
/// once it is complete and the run's answer is known. Until then, and
/// whenever the run ends otherwise (an error, an out-of-memory exit, SIGINT
/// or SIGTERM), the path keeps its old bytes or stays absent, and the
/// temporary file is removed. A path that is one of the tool's own streams,
/// a device or a FIFO is written in place instead, at the same moment.
/// Several files are put in place together: each replaced file keeps a
/// second name for its old content until all are in place, so that a
/// failure puts back those already replaced.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_OUTPUTFILE_H
#define NORVEX_TOOLS_OUTPUTFILE_H

#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/raw_ostream.h"
#include <memory>
#include <string>

namespace norvex {

/// One output file being written. Create it before the work that produces
/// its content, so that a path that cannot be written fails at once; write
/// the content to os(), close() it, and commit() it once the run's answer
/// is known.
///
/// - A path that leads to one of the process's open descriptors
///   (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), or to the file
///   that standard input, output or error is open on, is written in place
///   through that descriptor: commit() appends the content to the stream.
///   A descriptor open only for reading is refused.
/// - A path that names a device or a FIFO is opened at once, without
///   waiting for a FIFO's reader (a FIFO with none is refused), and written
///   in place by commit().
/// - A symbolic link is written through: the file it leads to (following
///   every link) is replaced and the link stays.
/// - A regular file that exists must be writable by the user; the new file
///   gets its permission bits. A new file gets 0666 less the umask.
/// - A directory is refused.
///
/// The temporary file of a regular file is named after it, shortened so
/// that the name always fits. Where the system allows it (Linux, a file
/// system with O_TMPFILE, /proc mounted), it has no name until stage()
/// links it beside the path, when the file is put in place: a run killed
/// even by SIGKILL during the search leaves nothing behind. Otherwise it is
/// created with a name and registered with llvm::sys::RemoveFileOnSignal,
/// so a signal that LLVM's handlers catch, and llvm::sys::RunInterruptHandlers
/// (which an out-of-memory or fatal-error exit should call), remove it. A
/// signal that the process ignored before its first output file stays
/// ignored.
class OutputFile {
public:
  /// How the temporary file of a regular file is made.
  enum class TemporaryKind {
    /// Unnamed until close() where the system allows it, else named.
    UnnamedWherePossible,
    /// Named from the start, as where the system has no unnamed files.
    Named,
  };

  /// Prepares to write \p Path. Returns the reason when it cannot be
  /// written, as an error carrying the system's error code; the caller
  /// names the path.
  static llvm::Expected<std::unique_ptr<OutputFile>>
  create(llvm::StringRef Path,
         TemporaryKind Kind = TemporaryKind::UnnamedWherePossible);

  /// Removes the temporary file unless commit() renamed it.
  ~OutputFile();

  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  /// The stream of the new content.
  llvm::raw_ostream &os() { return *OS; }

  /// Returns true when the path is written in place (a stream, a device or
  /// a FIFO) rather than replaced.
  bool isInPlace() const { return InPlaceFD >= 0; }

  /// Ends the content: it is written whole to the temporary file (or kept
  /// for a path written in place), the path still as it was. On a write or
  /// close error the temporary file is removed and the error is returned.
  /// Call it at most once.
  llvm::Error close();

  /// Prepares a replaced path for commit(): names the temporary file beside
  /// it, and gives the path's old content a second name there, so that
  /// undo() can put it back. Calls close() first if nobody did. On an error
  /// the temporary file is removed and the error is returned; the path is as
  /// it was. A path written in place has nothing to stage.
  llvm::Error stage();

  /// Puts the content in place: renames the temporary file over the path,
  /// or writes the content to the path written in place. Calls stage() first
  /// if nobody did. On an error the temporary file is removed, a replaced
  /// path is left as it was and the error is returned. Call it at most once.
  llvm::Error commit();

  /// Returns true when undo() can take back a commit(): the path is replaced,
  /// not written in place, and its old content, if any, has a second name.
  bool canUndo() const;

  /// Takes back a successful commit() of a replaced path: its old content
  /// goes back in place, or the path is removed where it did not exist.
  llvm::Error undo();

  /// Removes the temporary file; the path is left as it was.
  void discard();

private:
  OutputFile() = default;

  /// The file that is replaced: the path with its links followed.
  llvm::SmallString<128> Target;
  /// The temporary file's name, empty when writing in place, an unnamed
  /// file, or once it has been renamed or removed.
  llvm::SmallString<128> Temporary;
  /// The second name of the path's old content while a commit may still be
  /// taken back, else empty.
  llvm::SmallString<128> Backup;
  /// The descriptor of the unnamed temporary file, which the stream does not
  /// close, or -1.
  int UnnamedFD = -1;
  /// The descriptor of a path written in place, or -1; its content waits in
  /// Content until commit().
  int InPlaceFD = -1;
  std::string Content;
  bool Closed = false;
  bool Staged = false;
  /// Whether the path existed when it was staged.
  bool Existed = false;
  /// Whether commit() renamed the temporary file over the path.
  bool Committed = false;
  std::unique_ptr<llvm::raw_ostream> OS;

  /// Writes through descriptor \p FD of the process.
  llvm::Error openDescriptor(int FD);
  /// Opens the device or FIFO that Target names.
  llvm::Error openSpecial();
  /// Opens the temporary file of the regular file that Target names.
  llvm::Error openTemporary(bool Exists, unsigned Mode, TemporaryKind Kind);
  /// Opens an unnamed file in the target's folder with \p Mode (less the
  /// umask); returns false where the system cannot.
  bool openUnnamed(unsigned Mode);
  /// Gives the unnamed file a temporary name beside the target.
  llvm::Error linkUnnamed();
  /// Gives the target's old content a second name beside it, where it can.
  void linkBackup();
  /// Removes the second name of the old content, if any.
  void dropBackup();
  /// Writes Content to InPlaceFD and closes it.
  llvm::Error writeInPlace();
};

/// Returns true when \p A and \p B name the same existing file (the same
/// device and inode, symbolic links followed).
bool isSameFile(llvm::StringRef A, llvm::StringRef B);

/// Returns true when \p Path leads to descriptor \p FD of the process
/// (/dev/stdin for 0, /dev/fd/N, /proc/self/fd/N) or names the file that
/// \p FD is open on.
bool isDescriptorFile(llvm::StringRef Path, int FD);

/// Returns true when output paths \p A and \p B would write one file: they
/// name the same existing file, or they lead to the same name in the same
/// folder once the symbolic links of their last components and of their
/// folders are followed (files that do not exist yet included).
bool isSameOutput(llvm::StringRef A, llvm::StringRef B);

} // namespace norvex

#endif // NORVEX_TOOLS_OUTPUTFILE_H
