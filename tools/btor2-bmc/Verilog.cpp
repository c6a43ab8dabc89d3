//===- Verilog.cpp - Verilog designs read through yosys ------------------===//
///
/// \file
/// One run of yosys per model: a script in a fresh temporary folder reads
/// the design, prepares it as yosys's formal flow does and writes the BTOR2
/// model and its info file (the clocks) beside it; yosys's standard output
/// and error go to a log file there too. The log's "ERROR:" and "Warning:"
/// lines are printed as the tool's own diagnostics, FILE:LINE first where
/// yosys gives a place. The child's id and the folder's files are kept in
/// static storage, so that the exit cleanup (setExitCleanup), which a
/// signal or a failure runs, can kill yosys and remove them without
/// allocating; signals are blocked while yosys is started, so none comes
/// between its start and the record of its id.
///
//===----------------------------------------------------------------------===//

#include "Verilog.h"
#include "ExitStatus.h"
#include "Failures.h"
#include "Messages.h"
#include "norvex/mc/Printers.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/Twine.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/Regex.h"
#include "llvm/Support/raw_ostream.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

using namespace llvm;
using namespace norvex;
using namespace norvex::btor2;
using namespace norvex::bmc;

char VerilogError::ID;

namespace {

using Diagnostic = VerilogError::Diagnostic;

/// The files yosys reads and writes in its folder.
enum FileKind { ScriptFile, ModelFile, InfoFile, LogFile, NumFiles };
constexpr const char *FileNames[NumFiles] = {"flow.ys", "model.btor2",
                                             "info.txt", "yosys.log"};

/// The paths of the folder and of its files, and yosys's process id, for
/// the exit cleanup: fixed storage, set before yosys starts.
char FolderPath[PATH_MAX];
char FilePaths[NumFiles][PATH_MAX];
volatile sig_atomic_t ChildPid = 0;

/// Whether yosys takes \p Text as one word of a script: read_verilog in
/// double quotes (\p Quoted), other commands as it is.
bool isWord(StringRef Text, bool Quoted) {
  return Text.find_first_of(Quoted ? "\"\n\r" : "\" \t\n\r;#") ==
         StringRef::npos;
}

/// Kills yosys if it runs and removes its folder; async-signal-safe.
void removeYosysFolder() {
  if (pid_t Pid = ChildPid) {
    ::kill(Pid, SIGKILL);
    while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR)
      ;
    ChildPid = 0;
  }
  for (const char *Path : FilePaths)
    ::unlink(Path);
  ::rmdir(FolderPath);
}

/// The temporary folder of one yosys run, removed when it goes out of scope
/// or by the exit cleanup.
class YosysFolder {
public:
  YosysFolder() = default;
  YosysFolder(const YosysFolder &) = delete;
  YosysFolder &operator=(const YosysFolder &) = delete;
  ~YosysFolder() {
    if (!Made)
      return;
    setExitCleanup(nullptr);
    removeYosysFolder();
  }

  /// Makes the folder; returns the error, or an empty string.
  std::string make() {
    SmallString<128> Folder;
    if (std::error_code EC =
            sys::fs::createUniqueDirectory("btor2-bmc", Folder))
      return "cannot make a temporary folder for yosys: " + EC.message();
    // Private: only the user reads the design and the model there.
    if (std::error_code EC =
            sys::fs::setPermissions(Folder, sys::fs::owner_all)) {
      sys::fs::remove(Folder);
      return "cannot make a temporary folder for yosys: " + EC.message();
    }
    if (!isWord(Folder, /*Quoted=*/false)) {
      sys::fs::remove(Folder);
      return "cannot give the temporary folder '" + Folder.str().str() +
             "' to yosys: its path holds a space, a quote, ';' or '#' (see "
             "TMPDIR)";
    }
    bool Fits = Folder.size() < PATH_MAX;
    for (const char *Name : FileNames)
      Fits &= Folder.size() + 1 + std::strlen(Name) < PATH_MAX;
    if (!Fits) {
      sys::fs::remove(Folder);
      return "the temporary folder's path '" + Folder.str().str() +
             "' is too long";
    }
    std::memcpy(FolderPath, Folder.c_str(), Folder.size() + 1);
    for (unsigned I = 0; I != NumFiles; ++I) {
      SmallString<128> File(Folder);
      sys::path::append(File, FileNames[I]);
      std::memcpy(FilePaths[I], File.c_str(), File.size() + 1);
    }
    Made = true;
    setExitCleanup(removeYosysFolder);
    return "";
  }

  StringRef path(FileKind Kind) const { return FilePaths[Kind]; }

private:
  bool Made = false;
};

/// The yosys script for the design at \p Path with top module \p Top.
std::string makeScript(StringRef Model, StringRef Top, const YosysFolder &Dir) {
  // A file named like an option is read as a file.
  std::string File = Model.starts_with("-") ? "./" + Model.str() : Model.str();
  std::string Script = "read_verilog -formal ";
  if (Model.ends_with(".sv"))
    Script += "-sv ";
  Script += "\"" + File + "\"\n";
  Script += "prep -flatten " +
            (Top.empty() ? std::string("-auto-top") : "-top " + Top.str()) +
            "\n";
  // Read ports with their flip-flops taken out, so that every memory is an
  // array written at the clock and read at once; asynchronous resets and
  // loads taken at the clock; enables and synchronous resets as logic
  // before plain flip-flops; undriven wires and x values free at every
  // step. Then the checks that make a design with a loop or two drivers
  // an error.
  Script += "memory_nordff\n"
            "async2sync\n"
            "dffunmap\n"
            "setundef -undriven -anyseq\n"
            "check -assert\n"
            "opt_clean\n";
  Script += "write_btor -i " + Dir.path(InfoFile).str() + " " +
            Dir.path(ModelFile).str() + "\n";
  return Script;
}

/// The clock of the run's deadline.
using Clock = std::chrono::steady_clock;

/// Waits for the child \p Pid to end; returns its wait status, std::nullopt
/// after killing it when \p Deadline passes first, or the error.
Expected<std::optional<int>>
waitForChild(pid_t Pid, std::optional<Clock::time_point> Deadline) {
  int Status;
  for (;;) {
    pid_t Done = ::waitpid(Pid, &Status, Deadline ? WNOHANG : 0);
    if (Done == Pid)
      return Status;
    if (Done < 0 && errno != EINTR)
      return createStringError(std::error_code(errno, std::generic_category()),
                               "cannot wait for yosys");
    if (Deadline && Clock::now() >= *Deadline)
      break;
    if (Done == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(Pid, SIGKILL);
  while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR)
    ;
  return std::nullopt;
}

/// Runs \p Yosys on the folder's script, its output in the log; returns
/// its wait status, std::nullopt when \p Deadline stopped it, or the error.
Expected<std::optional<int>>
runYosys(StringRef Yosys, const YosysFolder &Dir,
         std::optional<Clock::time_point> Deadline) {
  std::string Program = Yosys.str();
  std::string ScriptPath = Dir.path(ScriptFile).str();
  const char *Args[] = {Program.c_str(),    "-Q",   "-T", "-q", "-s",
                        ScriptPath.c_str(), nullptr};
  posix_spawn_file_actions_t Files;
  posix_spawnattr_t Attributes;
  posix_spawn_file_actions_init(&Files);
  posix_spawnattr_init(&Attributes);
  posix_spawn_file_actions_addopen(&Files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Files, 1, FilePaths[LogFile],
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&Files, 1, 2);
  // The signals that end the run wait while yosys starts, and yosys starts
  // with none blocked.
  sigset_t Ending, Previous, None;
  sigemptyset(&Ending);
  sigaddset(&Ending, SIGINT);
  sigaddset(&Ending, SIGTERM);
  sigemptyset(&None);
  posix_spawnattr_setsigmask(&Attributes, &None);
  posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK);
  pthread_sigmask(SIG_BLOCK, &Ending, &Previous);
  pid_t Pid;
  int Failed = posix_spawn(&Pid, Program.c_str(), &Files, &Attributes,
                           const_cast<char *const *>(Args), environ);
  if (!Failed)
    ChildPid = Pid;
  pthread_sigmask(SIG_SETMASK, &Previous, nullptr);
  posix_spawn_file_actions_destroy(&Files);
  posix_spawnattr_destroy(&Attributes);
  if (Failed)
    return createStringError(std::error_code(Failed, std::generic_category()),
                             "cannot run '%s': %s", Program.c_str(),
                             std::strerror(Failed));
  Expected<std::optional<int>> Status = waitForChild(Pid, Deadline);
  ChildPid = 0;
  return Status;
}

/// Turns yosys's log into diagnostics: each "ERROR:" and "Warning:" line,
/// with the file and line that starts it ("FILE:LINE: ERROR: ..." or
/// "FILE:LINE.COL-LINE.COL: ...") or that it names ("... at
/// FILE:LINE.COL-LINE.COL."), else with the model's file; and the indented
/// lines after one, its details, as notes at the same place.
std::vector<Diagnostic> readLog(StringRef Log, StringRef Model) {
  static const Regex Leading("^(.+):([0-9]+)(\\.[0-9]+(-[0-9]+\\.[0-9]+)?)?: "
                             "(ERROR|Warning): (.*)$");
  static const Regex Plain("^(ERROR|Warning): (.*)$");
  static const Regex Named("([^ :|`']+):([0-9]+)\\.[0-9]+-[0-9]+\\.[0-9]+");
  std::vector<Diagnostic> Result;
  SmallVector<StringRef, 8> Lines;
  Log.split(Lines, '\n');
  bool InDiagnostic = false;
  for (StringRef Line : Lines) {
    Line = Line.rtrim("\r");
    SmallVector<StringRef, 8> Parts;
    Diagnostic D;
    D.File = Model.str();
    if (InDiagnostic && Line.starts_with(" ") && !Line.trim().empty()) {
      D = Result.back();
      D.Kind = SourceMgr::DK_Note;
      D.Message = Line.trim().str();
    } else if (Leading.match(Line, &Parts)) {
      D.File = Parts[1].str();
      Parts[2].getAsInteger(10, D.Line);
      D.Kind =
          Parts[5] == "ERROR" ? SourceMgr::DK_Error : SourceMgr::DK_Warning;
      D.Message = Parts[6].str();
    } else if (Plain.match(Line, &Parts)) {
      D.Kind =
          Parts[1] == "ERROR" ? SourceMgr::DK_Error : SourceMgr::DK_Warning;
      D.Message = Parts[2].str();
      SmallVector<StringRef, 4> Place;
      if (Named.match(D.Message, &Place)) {
        D.File = Place[1].str();
        Place[2].getAsInteger(10, D.Line);
      }
    } else {
      InDiagnostic = false;
      continue;
    }
    InDiagnostic = true;
    Result.push_back(std::move(D));
  }
  return Result;
}

/// Prints \p D on standard error, escaped.
void print(const Diagnostic &D) {
  if (D.File.empty()) {
    if (D.Kind == SourceMgr::DK_Error)
      error(D.Message);
    else if (D.Kind == SourceMgr::DK_Warning)
      warning(D.Message);
    else
      note(D.Message);
    return;
  }
  SourceMgr SM;
  SMDiagnostic Diag(SM, SMLoc(), mc::escapeText(D.File),
                    D.Line ? int(D.Line) : -1, /*Col=*/-1, D.Kind,
                    mc::escapeText(D.Message), /*LineStr=*/"", /*Ranges=*/{});
  Diag.print(nullptr, errs());
}

Error fail(std::vector<Diagnostic> Diagnostics) {
  return make_error<VerilogError>(std::move(Diagnostics), ExitBadInput);
}

Error fail(const Twine &Message) {
  return fail({{SourceMgr::DK_Error, "", 0, Message.str()}});
}

/// Reads the file at \p Path whole, or none.
std::optional<std::string> readFile(StringRef Path) {
  ErrorOr<std::unique_ptr<MemoryBuffer>> Buffer =
      MemoryBuffer::getFile(Path, /*IsText=*/true);
  if (!Buffer)
    return std::nullopt;
  return (*Buffer)->getBuffer().str();
}

/// Returns the node of \p M whose id is \p Id, or none.
std::optional<unsigned> findId(const Model &M, uint64_t Id) {
  auto It = partition_point(M.Nodes, [&](const Node &N) { return N.Id < Id; });
  if (It == M.Nodes.end() || It->Id != Id)
    return std::nullopt;
  return unsigned(It - M.Nodes.begin());
}

/// Whether \p N copies its operand whole: a zero extension by no bits,
/// with which yosys names a wire that stands for another node.
bool isAlias(const Model &M, const Node &N) {
  return N.Kind == Op::Uext && !N.Args[0].Negated &&
         M.Nodes[N.Args[0].Node].Width == N.Width;
}

/// Gives each unnamed input and state the name of the first wire that
/// yosys writes as an alias of it.
void nameFromAliases(Model &M) {
  for (const Node &N : M.Nodes) {
    if (!isAlias(M, N) || N.Symbol.empty())
      continue;
    Node &Named = M.Nodes[N.Args[0].Node];
    if ((Named.Kind == Op::Input || Named.Kind == Op::State) &&
        Named.Symbol.empty())
      Named.Symbol = N.Symbol;
  }
}

/// Records the clocks that yosys's info file lists ("posedge ID", "negedge
/// ID"): the inputs they are, or are aliases of, that the model does not
/// otherwise read.
void findClocks(Model &M, StringRef Info) {
  SmallVector<StringRef, 8> Lines;
  Info.split(Lines, '\n', -1, /*KeepEmpty=*/false);
  for (StringRef Line : Lines) {
    auto [Edge, IdText] = Line.trim().split(' ');
    uint64_t Id;
    if ((Edge != "posedge" && Edge != "negedge") || IdText.getAsInteger(10, Id))
      continue;
    std::optional<unsigned> Index = findId(M, Id);
    while (Index && isAlias(M, M.Nodes[*Index]))
      Index = M.Nodes[*Index].Args[0].Node;
    if (!Index || M.Nodes[*Index].Kind != Op::Input || M.InCone[*Index] ||
        M.findClock(*Index))
      continue;
    M.Clocks.push_back({*Index, Edge == "posedge"});
  }
  sort(M.Clocks,
       [](const ClockInfo &A, const ClockInfo &B) { return A.Node < B.Node; });
}

/// Reads the BTOR2 model yosys wrote for \p Path and its info file.
Expected<Model> readYosysModel(StringRef Path, const YosysFolder &Dir) {
  std::optional<std::string> Text = readFile(Dir.path(ModelFile));
  std::optional<std::string> Info = readFile(Dir.path(InfoFile));
  if (!Text || !Info)
    return fail("yosys wrote no BTOR2 model of '" + Path + "'");
  Expected<Model> M = parseModel(*Text);
  if (!M) {
    std::string Message;
    handleAllErrors(M.takeError(), [&](const ParseError &E) {
      Message = "line " + std::to_string(E.getLine()) + ": " + E.getMessage();
    });
    return fail("cannot read the BTOR2 model that yosys wrote of '" + Path +
                "': " + Message);
  }
  nameFromAliases(*M);
  findClocks(*M, *Info);
  return M;
}

/// The report of a yosys run that failed with wait status \p Status and
/// wrote \p Log: its errors, or how it ended and the log's last line.
Error failedRun(int Status, StringRef Log,
                std::vector<Diagnostic> Diagnostics) {
  bool Errors = any_of(Diagnostics, [](const Diagnostic &D) {
    return D.Kind == SourceMgr::DK_Error;
  });
  if (Errors && WIFEXITED(Status))
    return fail(std::move(Diagnostics));
  std::string How =
      WIFEXITED(Status)
          ? "failed with exit status " + std::to_string(WEXITSTATUS(Status))
      : WIFSIGNALED(Status)
          ? "was killed by signal " + std::to_string(WTERMSIG(Status))
          : "failed";
  Diagnostics.push_back({SourceMgr::DK_Error, "", 0, "yosys " + How});
  StringRef Last = Log.rtrim().rsplit('\n').second;
  if (Last.empty())
    Last = Log.rtrim();
  if (!Last.empty())
    Diagnostics.push_back({SourceMgr::DK_Note, "", 0,
                           "the last line of its log: " + Last.trim().str()});
  return fail(std::move(Diagnostics));
}

} // namespace

bool norvex::bmc::isVerilogPath(StringRef Path) {
  return Path.ends_with(".v") || Path.ends_with(".sv");
}

VerilogError::VerilogError(std::vector<Diagnostic> Diagnostics, int Status)
    : Diagnostics(std::move(Diagnostics)), Status(Status) {}

int VerilogError::report() const {
  for (const Diagnostic &D : Diagnostics)
    print(D);
  return Status;
}

void VerilogError::log(raw_ostream &OS) const {
  ListSeparator Separator("; ");
  for (const Diagnostic &D : Diagnostics)
    OS << Separator << D.Message;
}

std::error_code VerilogError::convertToErrorCode() const {
  return std::make_error_code(std::errc::invalid_argument);
}

Expected<Model>
norvex::bmc::readVerilog(StringRef Path, StringRef Top,
                         std::optional<Clock::time_point> Deadline) {
  ErrorOr<std::string> Yosys = sys::findProgramByName("yosys");
  if (!Yosys)
    return fail({{SourceMgr::DK_Error, "", 0,
                  "cannot read the Verilog model '" + Path.str() +
                      "': yosys, which reads it, is not installed (or not in "
                      "PATH)"},
                 {SourceMgr::DK_Note, "", 0,
                  "install it with: apt-get install yosys"}});
  if (!isWord(Path, /*Quoted=*/true))
    return fail("cannot give '" + Path +
                "' to yosys: its name holds a double quote or a line break");
  if (!isWord(Top, /*Quoted=*/false))
    return fail("cannot give the top module '" + Top +
                "' to yosys: its name holds a space, a quote, ';' or '#'");

  YosysFolder Dir;
  std::string Problem = Dir.make();
  if (!Problem.empty())
    return fail(Problem);
  std::string Script = makeScript(Path, Top, Dir);
  {
    std::error_code EC;
    raw_fd_ostream OS(Dir.path(ScriptFile), EC);
    if (!EC) {
      OS << Script;
      OS.close();
      EC = OS.error();
      OS.clear_error();
    }
    if (EC)
      return fail("cannot write the yosys script: " + EC.message());
  }

  Expected<std::optional<int>> Ended = runYosys(*Yosys, Dir, Deadline);
  if (!Ended)
    return fail(toString(Ended.takeError()));
  if (!*Ended)
    return make_error<VerilogError>(
        std::vector<Diagnostic>{
            {SourceMgr::DK_Error, "", 0,
             "no answer: time limit reached while yosys read the design"}},
        ExitUnknown);
  std::optional<int> Status = *Ended;
  std::string Log = readFile(Dir.path(LogFile)).value_or("");
  std::vector<Diagnostic> Diagnostics = readLog(Log, Path);
  if (!WIFEXITED(*Status) || WEXITSTATUS(*Status) != 0)
    return failedRun(*Status, Log, std::move(Diagnostics));
  for (const Diagnostic &D : Diagnostics)
    print(D);
  return readYosysModel(Path, Dir);
}
