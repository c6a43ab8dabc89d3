//===- OutputFile.cpp - Files that appear only when complete --------------===//
///
/// \file
/// The temporary file is in the folder of the file it replaces, so the
/// rename stays within one file system and is atomic. Its name is the
/// target's, cut to fit, with a random suffix; an unnamed file (O_TMPFILE)
/// gets that name only when it is staged, by linkat through /proc/self/fd.
/// The old content's second name is a hard link of the same kind. A path
/// written in place keeps its descriptor open from the start and its
/// content in memory until commit.
///
//===----------------------------------------------------------------------===//

#include "OutputFile.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Process.h"
#include "llvm/Support/Signals.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace llvm;
using namespace norvex;

namespace {

/// Symbolic links followed before a path counts as a loop, as the kernel's
/// own limit.
constexpr unsigned MaxLinks = 40;

/// The suffix of a temporary name: ".tmp-" and random characters.
constexpr StringRef TemporarySuffix = ".tmp-";
constexpr unsigned RandomChars = 8;

std::error_code lastError() {
  return std::error_code(errno, std::generic_category());
}

Error fail(std::error_code EC) { return errorCodeToError(EC); }

Error fail(std::errc Code) { return fail(std::make_error_code(Code)); }

/// The folder of \p Path, "." for a bare name.
SmallString<128> folderOf(StringRef Path) {
  SmallString<128> Folder = sys::path::parent_path(Path);
  if (Folder.empty())
    Folder = ".";
  return Folder;
}

/// Replaces \p Path, a symbolic link, by the path it leads to.
std::error_code readLink(SmallString<128> &Path) {
  char Buffer[PATH_MAX];
  ssize_t Size = ::readlink(Path.c_str(), Buffer, sizeof(Buffer));
  if (Size < 0)
    return lastError();
  StringRef Link(Buffer, Size);
  if (sys::path::is_absolute(Link)) {
    Path = Link;
    return std::error_code();
  }
  SmallString<128> Next = sys::path::parent_path(Path);
  sys::path::append(Next, Link);
  Path = std::move(Next);
  return std::error_code();
}

/// Sets \p IsLink to whether \p Path exists and is a symbolic link.
std::error_code isLink(StringRef Path, bool &IsLink) {
  sys::fs::file_status Status;
  std::error_code EC = sys::fs::status(Path, Status, /*follow=*/false);
  IsLink = !EC && Status.type() == sys::fs::file_type::symlink_file;
  if (EC == std::errc::no_such_file_or_directory)
    return std::error_code();
  return EC;
}

/// Follows the symbolic links of the last component of \p Path into
/// \p Target, which may not exist (a dangling link leads to the file it
/// would create).
std::error_code followLinks(StringRef Path, SmallString<128> &Target) {
  Target = Path;
  for (unsigned Links = 0;; ++Links) {
    bool Link;
    if (std::error_code EC = isLink(Target, Link))
      return EC;
    if (!Link)
      return std::error_code();
    if (Links == MaxLinks)
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    if (std::error_code EC = readLink(Target))
      return EC;
  }
}

/// Returns true when \p Folder is the process's own folder of descriptors:
/// /proc/PID/fd or /proc/PID/task/TID/fd, however it is reached
/// (/proc/self/fd, /dev/fd, /proc/thread-self/fd).
bool isDescriptorFolder(StringRef Folder) {
  SmallString<128> Real;
  if (sys::fs::real_path(Folder, Real))
    return false;
  std::string Own = "/proc/" + std::to_string(::getpid());
  StringRef Rest = Real;
  if (!Rest.consume_front(Own) || !Rest.consume_back("/fd"))
    return false;
  if (Rest.empty())
    return true;
  return Rest.consume_front("/task/") && !Rest.empty() && all_of(Rest, isDigit);
}

/// Returns the descriptor N when \p Path, or a link it leads through, is
/// entry N of the process's own folder of descriptors, else -1.
int linkedDescriptor(StringRef Path) {
  SmallString<128> Current(Path);
  for (unsigned Links = 0; Links <= MaxLinks; ++Links) {
    StringRef Name = sys::path::filename(Current);
    unsigned FD;
    if (!Name.empty() && all_of(Name, isDigit) && !Name.getAsInteger(10, FD) &&
        FD <= INT_MAX && isDescriptorFolder(folderOf(Current)))
      return FD;
    bool Link;
    if (isLink(Current, Link) || !Link || readLink(Current))
      return -1;
  }
  return -1;
}

bool isWritable(int FD) {
  int Flags = ::fcntl(FD, F_GETFL);
  return Flags >= 0 && (Flags & O_ACCMODE) != O_RDONLY;
}

/// Returns the standard descriptor, open for writing, whose file \p Path
/// names, else -1.
int standardDescriptorOf(StringRef Path) {
  struct stat File;
  if (::stat(std::string(Path).c_str(), &File))
    return -1;
  for (int FD = 0; FD <= 2; ++FD) {
    struct stat Open;
    if (!::fstat(FD, &Open) && Open.st_dev == File.st_dev &&
        Open.st_ino == File.st_ino && isWritable(FD))
      return FD;
  }
  return -1;
}

/// Returns a temporary name beside \p Target: the target's name, cut so
/// that the whole fits the folder's limit on names, then the suffix.
SmallString<128> temporaryName(StringRef Target) {
  SmallString<128> Folder = folderOf(Target);
  long NameMax = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
  if (NameMax <= 0)
    NameMax = 255;
  StringRef Name = sys::path::filename(Target);
  size_t Keep = std::min<size_t>(
      Name.size(),
      std::max<long>(0, NameMax - long(TemporarySuffix.size() + RandomChars)));
  // Never cut a UTF-8 sequence.
  while (Keep && Keep < Name.size() && (Name[Keep] & 0xc0) == 0x80)
    --Keep;
  std::string Leaf = (Name.take_front(Keep) + TemporarySuffix).str();
  for (unsigned I = 0; I != RandomChars; ++I)
    Leaf +=
        "0123456789abcdefghijklmnopqrstuvwxyz"[sys::Process::GetRandomNumber() %
                                               36];
  SmallString<128> Result = sys::path::parent_path(Target);
  sys::path::append(Result, Leaf);
  return Result;
}

/// Registers \p Path with LLVM's signal handlers, which take over every
/// signal they catch; a signal the process ignored before the first
/// registration is ignored again, so that it neither removes the file nor
/// ends the run.
void removeOnSignal(StringRef Path) {
  static const SmallVector<int, 8> Ignored = [] {
    SmallVector<int, 8> Signals;
    for (int Signal = 1; Signal < NSIG; ++Signal) {
      struct sigaction Action;
      if (Signal != SIGKILL && Signal != SIGSTOP &&
          !::sigaction(Signal, nullptr, &Action) &&
          !(Action.sa_flags & SA_SIGINFO) && Action.sa_handler == SIG_IGN)
        Signals.push_back(Signal);
    }
    return Signals;
  }();
  sys::RemoveFileOnSignal(Path);
  for (int Signal : Ignored)
    ::signal(Signal, SIG_IGN);
}

/// Closes \p OS, or only flushes it when \p Close is false, and returns
/// its error, cleared.
std::error_code closeStream(raw_fd_ostream &OS, bool Close) {
  if (Close)
    OS.close();
  else
    OS.flush();
  std::error_code EC = OS.error();
  OS.clear_error();
  return EC;
}

} // namespace

Expected<std::unique_ptr<OutputFile>> OutputFile::create(StringRef Path,
                                                         TemporaryKind Kind) {
  std::unique_ptr<OutputFile> File(new OutputFile());
  int Own = linkedDescriptor(Path);
  if (Own < 0)
    Own = standardDescriptorOf(Path);
  if (Own >= 0) {
    if (Error Err = File->openDescriptor(Own))
      return Err;
    return File;
  }

  if (std::error_code EC = followLinks(Path, File->Target))
    return fail(EC);
  StringRef Name = sys::path::filename(File->Target);
  if (Name == "." || Name == ".." ||
      sys::path::is_separator(File->Target.back()))
    return fail(std::errc::is_a_directory);

  sys::fs::file_status Status;
  std::error_code Missing = sys::fs::status(File->Target, Status);
  unsigned Mode = sys::fs::all_read | sys::fs::all_write;
  if (!Missing) {
    if (Status.type() == sys::fs::file_type::directory_file)
      return fail(std::errc::is_a_directory);
    if (Status.type() != sys::fs::file_type::regular_file) {
      if (Error Err = File->openSpecial())
        return Err;
      return File;
    }
    if (std::error_code EC =
            sys::fs::access(File->Target, sys::fs::AccessMode::Write))
      return fail(EC);
    Mode = Status.permissions();
  } else if (Missing != std::errc::no_such_file_or_directory) {
    return fail(Missing);
  }
  if (Error Err = File->openTemporary(!Missing, Mode, Kind))
    return Err;
  return File;
}

Error OutputFile::openDescriptor(int FD) {
  // Only a descriptor the process was given: the tool's own are closed on
  // exec.
  int Flags = ::fcntl(FD, F_GETFD);
  if (Flags < 0 || (Flags & FD_CLOEXEC) || !isWritable(FD))
    return fail(std::errc::bad_file_descriptor);
  InPlaceFD = ::fcntl(FD, F_DUPFD_CLOEXEC, 3);
  if (InPlaceFD < 0)
    return fail(lastError());
  OS = std::make_unique<raw_string_ostream>(Content);
  return Error::success();
}

Error OutputFile::openSpecial() {
  // Without O_NONBLOCK, opening a FIFO waits for a reader.
  InPlaceFD =
      ::open(Target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (InPlaceFD < 0) {
    std::error_code EC = lastError();
    sys::fs::file_status Status;
    if (EC == std::errc::no_such_device_or_address &&
        !sys::fs::status(Target, Status) &&
        Status.type() == sys::fs::file_type::fifo_file)
      return createStringError(EC, "the FIFO has no reader");
    return fail(EC);
  }
  int Flags = ::fcntl(InPlaceFD, F_GETFL);
  if (Flags < 0 || ::fcntl(InPlaceFD, F_SETFL, Flags & ~O_NONBLOCK) < 0) {
    std::error_code EC = lastError();
    discard();
    return fail(EC);
  }
  OS = std::make_unique<raw_string_ostream>(Content);
  return Error::success();
}

Error OutputFile::openTemporary(bool Exists, unsigned Mode,
                                TemporaryKind Kind) {
  // The new file's permissions, less the umask for a new file.
  if (Kind == TemporaryKind::UnnamedWherePossible && openUnnamed(Mode)) {
    if (Exists)
      (void)sys::fs::setPermissions(UnnamedFD, sys::fs::perms(Mode));
    OS = std::make_unique<raw_fd_ostream>(UnnamedFD, /*shouldClose=*/false);
    return Error::success();
  }
  for (unsigned Attempt = 0;; ++Attempt) {
    Temporary = temporaryName(Target);
    // Registered first, so that a signal right after the open removes it.
    removeOnSignal(Temporary);
    int FD = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    Mode);
    if (FD >= 0) {
      if (Exists)
        (void)sys::fs::setPermissions(FD, sys::fs::perms(Mode));
      OS = std::make_unique<raw_fd_ostream>(FD, /*shouldClose=*/true);
      return Error::success();
    }
    std::error_code EC = lastError();
    sys::DontRemoveFileOnSignal(Temporary);
    Temporary.clear();
    if (EC != std::errc::file_exists || Attempt == 100)
      return fail(EC);
  }
}

bool OutputFile::openUnnamed(unsigned Mode) {
#ifdef O_TMPFILE
  // The file is named through /proc at close; without /proc it could not be.
  if (::access("/proc/self/fd", X_OK))
    return false;
  UnnamedFD =
      ::open(folderOf(Target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode);
  return UnnamedFD >= 0;
#else
  (void)Mode;
  return false;
#endif
}

Error OutputFile::linkUnnamed() {
  std::string Source = "/proc/self/fd/" + std::to_string(UnnamedFD);
  for (unsigned Attempt = 0;; ++Attempt) {
    Temporary = temporaryName(Target);
    // Registered first, so that a signal right after the link removes it.
    removeOnSignal(Temporary);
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
  if (OS && !isInPlace())
    (void)closeStream(static_cast<raw_fd_ostream &>(*OS),
                      /*Close=*/UnnamedFD < 0);
  OS.reset();
  for (int *FD : {&UnnamedFD, &InPlaceFD}) {
    if (*FD >= 0)
      ::close(*FD);
    *FD = -1;
  }
  dropBackup();
  if (Temporary.empty())
    return;
  (void)sys::fs::remove(Temporary);
  sys::DontRemoveFileOnSignal(Temporary);
  Temporary.clear();
}

Error OutputFile::close() {
  Closed = true;
  if (isInPlace())
    return Error::success();
  // An unnamed file stays open, and unnamed, until it is staged.
  std::error_code EC = closeStream(static_cast<raw_fd_ostream &>(*OS),
                                   /*Close=*/UnnamedFD < 0);
  OS.reset();
  if (EC) {
    discard();
    return fail(EC);
  }
  return Error::success();
}

Error OutputFile::stage() {
  if (!Closed)
    if (Error Err = close())
      return Err;
  if (isInPlace() || Staged)
    return Error::success();
  Staged = true;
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
  linkBackup();
  return Error::success();
}

void OutputFile::linkBackup() {
  Existed = sys::fs::exists(Target);
  if (!Existed)
    return;
  for (unsigned Attempt = 0; Attempt != 100; ++Attempt) {
    Backup = temporaryName(Target);
    removeOnSignal(Backup);
    if (!::link(Target.c_str(), Backup.c_str()))
      return;
    int Errno = errno;
    sys::DontRemoveFileOnSignal(Backup);
    Backup.clear();
    // A file system without hard links: the commit cannot be taken back.
    if (Errno != EEXIST)
      return;
  }
}

void OutputFile::dropBackup() {
  if (Backup.empty())
    return;
  (void)sys::fs::remove(Backup);
  sys::DontRemoveFileOnSignal(Backup);
  Backup.clear();
}

Error OutputFile::writeInPlace() {
  OS.reset();
  raw_fd_ostream Stream(InPlaceFD, /*shouldClose=*/true);
  InPlaceFD = -1;
  Stream << Content;
  Content.clear();
  return fail(closeStream(Stream, /*Close=*/true));
}

Error OutputFile::commit() {
  if (isInPlace()) {
    if (!Closed)
      if (Error Err = close())
        return Err;
    return writeInPlace();
  }
  if (Error Err = stage())
    return Err;
  if (std::error_code EC = sys::fs::rename(Temporary, Target)) {
    discard();
    return fail(EC);
  }
  // Once renamed, the temporary name no longer exists; a signal in between
  // finds nothing to remove.
  sys::DontRemoveFileOnSignal(Temporary);
  Temporary.clear();
  Committed = true;
  return Error::success();
}

bool OutputFile::canUndo() const {
  return !isInPlace() && (!Existed || !Backup.empty());
}

Error OutputFile::undo() {
  if (!Committed || !canUndo())
    return fail(std::errc::operation_not_permitted);
  Committed = false;
  if (!Existed)
    return fail(sys::fs::remove(Target));
  if (std::error_code EC = sys::fs::rename(Backup, Target))
    return fail(EC);
  sys::DontRemoveFileOnSignal(Backup);
  Backup.clear();
  return Error::success();
}

bool norvex::isSameFile(StringRef A, StringRef B) {
  return sys::fs::equivalent(A, B);
}

bool norvex::isDescriptorFile(StringRef Path, int FD) {
  if (linkedDescriptor(Path) == FD)
    return true;
  struct stat File, Open;
  return !::stat(std::string(Path).c_str(), &File) && !::fstat(FD, &Open) &&
         File.st_dev == Open.st_dev && File.st_ino == Open.st_ino;
}

namespace {

/// Sets \p Resolved to the file that output path \p Path writes: the real
/// path of its folder and its name, its links followed.
std::error_code resolveOutput(StringRef Path, SmallString<128> &Resolved) {
  SmallString<128> Target;
  if (std::error_code EC = followLinks(Path, Target))
    return EC;
  StringRef Name = sys::path::filename(Target);
  if (Name == "." || Name == ".." || sys::path::is_separator(Target.back()))
    return sys::fs::real_path(Target, Resolved);
  if (std::error_code EC = sys::fs::real_path(folderOf(Target), Resolved))
    return EC;
  sys::path::append(Resolved, Name);
  return std::error_code();
}

/// Sets \p Absolute to \p Path made absolute and rid of `.` and `..`.
std::error_code spellOut(StringRef Path, SmallString<128> &Absolute) {
  Absolute = Path;
  if (std::error_code EC = sys::fs::make_absolute(Absolute))
    return EC;
  sys::path::remove_dots(Absolute, /*remove_dot_dot=*/true);
  return std::error_code();
}

} // namespace

bool norvex::isSameOutput(StringRef A, StringRef B) {
  if (isSameFile(A, B))
    return true;
  SmallString<128> ResolvedA, ResolvedB;
  if (!resolveOutput(A, ResolvedA) && !resolveOutput(B, ResolvedB))
    return ResolvedA == ResolvedB;
  // A folder that does not exist: the paths as they are spelt.
  if (spellOut(A, ResolvedA) || spellOut(B, ResolvedB))
    return false;
  return ResolvedA == ResolvedB;
}
