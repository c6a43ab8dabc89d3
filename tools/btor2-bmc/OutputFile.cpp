//===- OutputFile.cpp - Files that appear only when complete --------------===//
///
/// \file
/// The temporary file is in the folder of the file it replaces, so the
/// rename stays within one file system and is atomic. Its name is the
/// target's with a random suffix; an unnamed file (O_TMPFILE) gets that name
/// only at commit, by linkat through /proc/self/fd, just before the rename.
///
//===----------------------------------------------------------------------===//

#include "OutputFile.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Signals.h"
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

using namespace llvm;
using namespace norvex;

namespace {

/// Symbolic links followed before a path counts as a loop, as the kernel's
/// own limit.
constexpr unsigned MaxLinks = 40;

std::error_code lastError() {
  return std::error_code(errno, std::generic_category());
}

/// Follows the symbolic links of the last component of \p Path into
/// \p Target, which may not exist (a dangling link leads to the file it
/// would create).
std::error_code followLinks(StringRef Path, SmallString<128> &Target) {
  Target = Path;
  for (unsigned Links = 0;; ++Links) {
    sys::fs::file_status Status;
    std::error_code EC = sys::fs::status(Target, Status, /*follow=*/false);
    if (EC == std::errc::no_such_file_or_directory ||
        (!EC && Status.type() != sys::fs::file_type::symlink_file))
      return std::error_code();
    if (EC)
      return EC;
    if (Links == MaxLinks)
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    char Buffer[PATH_MAX];
    ssize_t Size = ::readlink(Target.c_str(), Buffer, sizeof(Buffer));
    if (Size < 0)
      return lastError();
    StringRef Link(Buffer, Size);
    if (sys::path::is_absolute(Link)) {
      Target = Link;
      continue;
    }
    SmallString<128> Next = sys::path::parent_path(Target);
    sys::path::append(Next, Link);
    Target = std::move(Next);
  }
}

Error fail(std::error_code EC) { return errorCodeToError(EC); }

} // namespace

Expected<std::unique_ptr<OutputFile>> OutputFile::create(StringRef Path) {
  std::unique_ptr<OutputFile> File(new OutputFile());
  if (std::error_code EC = followLinks(Path, File->Target))
    return fail(EC);

  sys::fs::file_status Status;
  std::error_code Missing = sys::fs::status(File->Target, Status);
  unsigned Mode = sys::fs::all_read | sys::fs::all_write;
  if (!Missing) {
    if (Status.type() == sys::fs::file_type::directory_file)
      return fail(std::make_error_code(std::errc::is_a_directory));
    if (Status.type() != sys::fs::file_type::regular_file) {
      // A device or a FIFO: written in place.
      std::error_code EC;
      File->OS =
          std::make_unique<raw_fd_ostream>(File->Target, EC, sys::fs::OF_None);
      if (EC)
        return fail(EC);
      return File;
    }
    if (std::error_code EC =
            sys::fs::access(File->Target, sys::fs::AccessMode::Write))
      return fail(EC);
    Mode = Status.permissions();
  } else if (Missing != std::errc::no_such_file_or_directory) {
    return fail(Missing);
  }

  // The new file's permissions, less the umask for a new file.
  if (File->openUnnamed(Mode)) {
    if (!Missing)
      (void)sys::fs::setPermissions(File->UnnamedFD, sys::fs::perms(Mode));
    File->OS = std::make_unique<raw_fd_ostream>(File->UnnamedFD,
                                                /*shouldClose=*/false);
    return File;
  }
  int FD;
  if (std::error_code EC =
          sys::fs::createUniqueFile(File->Target + ".tmp-%%%%%%%%", FD,
                                    File->Temporary, sys::fs::OF_None, Mode))
    return fail(EC);
  sys::RemoveFileOnSignal(File->Temporary);
  if (!Missing)
    (void)sys::fs::setPermissions(FD, sys::fs::perms(Mode));
  File->OS = std::make_unique<raw_fd_ostream>(FD, /*shouldClose=*/true);
  return File;
}

bool OutputFile::openUnnamed(unsigned Mode) {
#ifdef O_TMPFILE
  // The file is named through /proc at commit; without /proc it could not be.
  if (::access("/proc/self/fd", X_OK))
    return false;
  SmallString<128> Folder = sys::path::parent_path(Target);
  if (Folder.empty())
    Folder = ".";
  UnnamedFD = ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode);
  return UnnamedFD >= 0;
#else
  (void)Mode;
  return false;
#endif
}

Error OutputFile::linkUnnamed() {
  std::string Source = "/proc/self/fd/" + std::to_string(UnnamedFD);
  for (unsigned Attempt = 0;; ++Attempt) {
    sys::fs::createUniquePath(Target + ".tmp-%%%%%%%%", Temporary,
                              /*MakeAbsolute=*/false);
    // Registered first, so that a signal right after the link removes it.
    sys::RemoveFileOnSignal(Temporary);
    if (!::linkat(AT_FDCWD, Source.c_str(), AT_FDCWD, Temporary.c_str(),
                  AT_SYMLINK_FOLLOW))
      return Error::success();
    std::error_code EC = lastError();
    sys::DontRemoveFileOnSignal(Temporary);
    Temporary.clear();
    if (EC != std::errc::file_exists || Attempt == 100)
      return fail(EC);
  }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (OS) {
    if (UnnamedFD < 0)
      OS->close();
    OS->clear_error();
    OS.reset();
  }
  if (UnnamedFD >= 0) {
    ::close(UnnamedFD);
    UnnamedFD = -1;
  }
  if (Temporary.empty())
    return;
  (void)sys::fs::remove(Temporary);
  sys::DontRemoveFileOnSignal(Temporary);
  Temporary.clear();
}

Error OutputFile::commit() {
  if (UnnamedFD < 0)
    OS->close();
  else
    OS->flush();
  if (std::error_code EC = OS->error()) {
    discard();
    return fail(EC);
  }
  if (UnnamedFD >= 0) {
    if (Error Err = linkUnnamed()) {
      discard();
      return Err;
    }
    // A file system may report a write error only when the file closes.
    int FD = UnnamedFD;
    UnnamedFD = -1;
    if (::close(FD)) {
      std::error_code EC = lastError();
      discard();
      return fail(EC);
    }
  }
  if (Temporary.empty())
    return Error::success();
  if (std::error_code EC = sys::fs::rename(Temporary, Target)) {
    discard();
    return fail(EC);
  }
  // Once renamed, the temporary name no longer exists; a signal in between
  // finds nothing to remove.
  sys::DontRemoveFileOnSignal(Temporary);
  Temporary.clear();
  return Error::success();
}

bool norvex::isSameFile(StringRef A, StringRef B) {
  return sys::fs::equivalent(A, B);
}
