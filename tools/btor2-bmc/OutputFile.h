//===- OutputFile.h - Files that appear only when complete ------*- C++ -*-===//
///
/// \file
/// The checker's output files (the witness, and any other file it writes
/// on request) never lose what a path held: the new content goes to a
/// temporary file in the same folder, which is renamed over the path only
/// once it is complete. Until then, and whenever the run ends otherwise
/// (an error, an out-of-memory exit, SIGINT or SIGTERM), the path keeps its
/// old bytes or stays absent, and the temporary file is removed.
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
/// its content, so that a path that cannot be written fails at once.
///
/// - A symbolic link is written through: the file it leads to (following
///   every link) is replaced and the link stays.
/// - A regular file that exists must be writable by the user; the new file
///   gets its permission bits. A new file gets 0666 less the umask.
/// - A path that names a device or a FIFO (/dev/stdout, a pipe) is opened
///   and written directly: there is nothing there to lose.
/// - A directory is refused.
///
/// Where the system allows it (Linux, a file system with O_TMPFILE, /proc
/// mounted), the temporary file has no name until commit() links it beside
/// the path and renames it over the path: a run killed even by SIGKILL
/// leaves nothing behind. Otherwise it is created with a name and
/// registered with llvm::sys::RemoveFileOnSignal, so a signal that LLVM's
/// handlers catch, and llvm::sys::RunInterruptHandlers (which an
/// out-of-memory or fatal-error exit should call), remove it.
class OutputFile {
public:
  /// Prepares to write \p Path. Returns the reason when it cannot be
  /// written, as an error carrying the system's error code; the caller
  /// names the path.
  static llvm::Expected<std::unique_ptr<OutputFile>>
  create(llvm::StringRef Path);

  /// Removes the temporary file unless commit() renamed it.
  ~OutputFile();

  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  /// The stream of the new content.
  llvm::raw_ostream &os() { return *OS; }

  /// Closes the stream and renames the temporary file over the path. On a
  /// write, close or rename error the temporary file is removed, the path is
  /// left as it was and the error is returned. Call it at most once.
  llvm::Error commit();

  /// Removes the temporary file; the path is left as it was.
  void discard();

private:
  OutputFile() = default;

  /// The file that is replaced: the path with its links followed.
  llvm::SmallString<128> Target;
  /// The temporary file's name, empty when writing the target directly, an
  /// unnamed file, or once it has been renamed or removed.
  llvm::SmallString<128> Temporary;
  /// The descriptor of the unnamed temporary file, which the stream does not
  /// close, or -1.
  int UnnamedFD = -1;
  std::unique_ptr<llvm::raw_fd_ostream> OS;

  /// Opens an unnamed file in the target's folder with \p Mode (less the
  /// umask); returns false where the system cannot.
  bool openUnnamed(unsigned Mode);
  /// Gives the unnamed file a temporary name beside the target.
  llvm::Error linkUnnamed();
};

/// Returns true when \p A and \p B name the same existing file (the same
/// device and inode, symbolic links followed).
bool isSameFile(llvm::StringRef A, llvm::StringRef B);

} // namespace norvex

#endif // NORVEX_TOOLS_OUTPUTFILE_H
