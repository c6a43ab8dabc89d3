//===- OutputFile.cpp - Files that appear only when complete --------------===//
///
/// \file
/// The temporary file is named after the file it replaces, with a random
/// suffix, in the same folder, so the rename stays within one file system
/// and is atomic.
///
//===----------------------------------------------------------------------===//

#include "OutputFile.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Signals.h"
#include <cerrno>
#include <climits>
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

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (OS) {
    OS->close();
    OS->clear_error();
  }
  if (Temporary.empty())
    return;
  (void)sys::fs::remove(Temporary);
  sys::DontRemoveFileOnSignal(Temporary);
  Temporary.clear();
}

Error OutputFile::commit() {
  OS->close();
  if (std::error_code EC = OS->error()) {
    OS->clear_error();
    discard();
    return fail(EC);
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
