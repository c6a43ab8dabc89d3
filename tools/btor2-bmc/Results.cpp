//===- Results.cpp - What a run found, for a CI to read -------------------===//
///
/// \file
/// Turns the answer of a search into one result per bad property, and
/// writes the results as JSON with llvm::json and as JUnit XML in the shape
/// of the Apache Ant schema that CI servers read: testsuites, one testsuite
/// with its properties, a testcase per bad property, system-out and
/// system-err. Every name is escaped as the trace escapes it, so both files
/// hold valid UTF-8 whatever bytes the model has.
///
//===----------------------------------------------------------------------===//

#include "Results.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "Reports.h"
#include "Tool.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/Printers.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/Twine.h"
#include "llvm/Support/FormatVariadic.h"
#include "llvm/Support/JSON.h"
#include <chrono>
#include <ctime>
#include <unistd.h>

using namespace llvm;
using namespace norvex;
using namespace norvex::bmc;
using namespace norvex::mc;

namespace {

/// When the run started: the results' times count from there.
const auto StartTime = std::chrono::steady_clock::now();
const auto StartDate = std::chrono::system_clock::now();

/// The seconds since the run started.
double getElapsedSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                       StartTime)
      .count();
}

/// The properties of \p R as a run that ends with exit status \p Status
/// reports them: without an answer, each one that had an answer, or was
/// left for another's counterexample, is unknown for the error that ended
/// the run.
std::vector<PropertyResult> getReported(const RunResults &R, int Status) {
  std::vector<PropertyResult> Reported = R.Properties;
  if (Status != ExitUnknown)
    return Reported;
  for (PropertyResult &P : Reported) {
    if (P.Status == PropertyResult::Unknown && !P.Skipped)
      continue;
    P.Status = PropertyResult::Unknown;
    P.Depth.reset();
    P.Reason = getFirstError().str();
    P.Skipped = false;
  }
  return Reported;
}

StringRef getStatusName(PropertyResult::StatusKind Status) {
  switch (Status) {
  case PropertyResult::Failed:
    return "fail";
  case PropertyResult::Passed:
    return "pass";
  case PropertyResult::Proved:
    return "proved";
  case PropertyResult::Unknown:
    return "unknown";
  }
  llvm_unreachable("not a status");
}

/// What a property's test case says of it: the failure's message, or why
/// it has no answer.
std::string describe(const PropertyResult &P) {
  switch (P.Status) {
  case PropertyResult::Failed:
    return "counterexample at step " + std::to_string(*P.Depth);
  case PropertyResult::Passed:
    return "no counterexample up to step " + std::to_string(*P.Depth);
  case PropertyResult::Proved:
    return "proved by " + P.Algorithm;
  case PropertyResult::Unknown:
    return P.Reason;
  }
  llvm_unreachable("not a status");
}

/// Writes \p Text escaped for XML text and attribute values. Escaped text
/// has no control characters; the two non-characters that end a plane of
/// UTF-8's first block are not XML characters either and are written as
/// the trace writes bytes it does not print.
void writeXmlText(raw_ostream &OS, StringRef Text) {
  while (!Text.empty()) {
    if (Text.starts_with("\xef\xbf\xbe") || Text.starts_with("\xef\xbf\xbf")) {
      OS << "\\xef\\xbf\\x" << (Text[2] == '\xbe' ? "be" : "bf");
      Text = Text.drop_front(3);
      continue;
    }
    char C = Text.front();
    Text = Text.drop_front();
    switch (C) {
    case '&':
      OS << "&amp;";
      break;
    case '<':
      OS << "&lt;";
      break;
    case '>':
      OS << "&gt;";
      break;
    case '"':
      OS << "&quot;";
      break;
    default:
      OS << C;
    }
  }
}

/// Writes ` NAME="VALUE"`.
void writeAttribute(raw_ostream &OS, StringRef Name, StringRef Value) {
  OS << ' ' << Name << "=\"";
  writeXmlText(OS, Value);
  OS << '"';
}

/// Seconds to the microsecond.
std::string formatSeconds(double Seconds) {
  return formatv("{0:f6}", Seconds).str();
}

/// Writes attribute \p Name of \p J as \p Seconds to the microsecond.
void writeSeconds(json::OStream &J, StringRef Name, double Seconds) {
  J.attributeBegin(Name);
  J.rawValue(formatSeconds(Seconds));
  J.attributeEnd();
}

/// The start of the run as ISO 8601 in UTC, without a zone as the schema
/// wants it.
std::string getTimestamp() {
  std::time_t Time = std::chrono::system_clock::to_time_t(StartDate);
  std::tm Parts;
  gmtime_r(&Time, &Parts);
  char Text[32];
  std::strftime(Text, sizeof(Text), "%Y-%m-%dT%H:%M:%S", &Parts);
  return Text;
}

std::string getHostName() {
  char Name[256] = {};
  if (gethostname(Name, sizeof(Name) - 1) != 0 || !Name[0])
    return "localhost";
  return escapeText(Name);
}

} // namespace

void RunResults::record(const btor2::Model &M,
                        ArrayRef<PropertyStatus> Statuses, double Seconds) {
  Properties.clear();
  for (unsigned Bad = 0; Bad != M.Bads.size(); ++Bad) {
    const PropertyStatus &S = Statuses[Bad];
    if (S.Status == PropertyStatus::Unchecked)
      continue;
    PropertyResult P;
    P.Name = getBadName(M, Bad);
    P.Id = "b" + std::to_string(Bad);
    P.Algorithm = Algorithm;
    P.Seconds = Seconds;
    switch (S.Status) {
    case PropertyStatus::Fails:
      P.Status = PropertyResult::Failed;
      P.Depth = S.Depth;
      break;
    case PropertyStatus::NoneUpToBound:
      P.Depth = S.Depth;
      if (!Proves) {
        P.Status = PropertyResult::Passed;
        break;
      }
      P.Status = PropertyResult::Unknown;
      P.Reason = "no proof and no counterexample up to the bound " +
                 std::to_string(Bound);
      break;
    case PropertyStatus::Proved:
      P.Status = PropertyResult::Proved;
      P.Depth = S.Depth;
      P.Algorithm = S.Algorithm;
      break;
    case PropertyStatus::Skipped:
      if (S.Depth)
        P.Depth = S.Depth - 1;
      P.Reason = escapeText(S.Detail);
      P.Skipped = true;
      break;
    case PropertyStatus::Unknown:
      P.Reason = escapeText(S.Detail);
      break;
    case PropertyStatus::Unchecked:
      break;
    }
    Properties.push_back(std::move(P));
  }
}

StringRef norvex::bmc::getVerdict(int Status, bool Proves) {
  switch (Status) {
  case ExitCounterexample:
    return "FAIL";
  case ExitNoCounterexample:
    return Proves ? "UNKNOWN" : "PASS";
  case ExitProved:
    return "PASS";
  case ExitUnknown:
    return "UNKNOWN";
  default:
    return "ERROR";
  }
}

void norvex::bmc::writeJsonResults(raw_ostream &OS, const RunResults &R,
                                   int Status) {
  json::OStream J(OS, /*IndentSize=*/2);
  J.object([&] {
    J.attribute("tool", ToolName);
    J.attribute("version", R.Version);
    J.attribute("model", R.Model);
    J.attribute("name", R.Top);
    J.attribute("bound", int64_t(R.Bound));
    J.attribute("algorithm", R.Algorithm);
    J.attribute("prove", R.Proves);
    J.attribute("exit_status", int64_t(Status));
    J.attribute("status", getVerdict(Status, R.Proves));
    if (Status == ExitUnknown)
      J.attribute("error", getFirstError());
    writeSeconds(J, "time", getElapsedSeconds());
    J.attributeArray("properties", [&] {
      for (const PropertyResult &P : getReported(R, Status))
        J.object([&] {
          J.attribute("name", P.Name);
          J.attribute("id", P.Id);
          J.attribute("status", getStatusName(P.Status));
          if (P.Depth)
            J.attribute("depth", int64_t(*P.Depth));
          else
            J.attribute("depth", nullptr);
          J.attribute("algorithm", P.Algorithm);
          writeSeconds(J, "time", P.Seconds);
          if (P.Status == PropertyResult::Unknown) {
            J.attribute("reason", P.Reason);
            J.attribute("skipped", P.Skipped);
          }
        });
    });
  });
  OS << '\n';
}

void norvex::bmc::writeJUnitResults(raw_ostream &OS, const RunResults &R,
                                    int Status) {
  std::vector<PropertyResult> Reported = getReported(R, Status);
  bool RunError = Status == ExitUnknown && Reported.empty();
  unsigned Failures = 0, Errors = RunError, Skipped = 0;
  for (const PropertyResult &P : Reported) {
    Failures += P.Status == PropertyResult::Failed;
    Errors += P.Status == PropertyResult::Unknown && !P.Skipped;
    Skipped += P.Skipped;
  }
  double Total = getElapsedSeconds();
  OS << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
  OS << "<testsuite";
  writeAttribute(OS, "timestamp", getTimestamp());
  writeAttribute(OS, "hostname", getHostName());
  writeAttribute(OS, "package", ToolName);
  writeAttribute(OS, "id", "0");
  writeAttribute(OS, "name", R.Top);
  writeAttribute(OS, "tests", utostr(RunError ? 1 : Reported.size()));
  writeAttribute(OS, "errors", utostr(Errors));
  writeAttribute(OS, "failures", utostr(Failures));
  writeAttribute(OS, "skipped", utostr(Skipped));
  writeAttribute(OS, "time", formatSeconds(Total));
  OS << ">\n<properties>\n";
  auto WriteProperty = [&OS](StringRef Name, StringRef Value) {
    OS << "<property";
    writeAttribute(OS, "name", Name);
    writeAttribute(OS, "value", Value);
    OS << "/>\n";
  };
  WriteProperty("version", R.Version);
  WriteProperty("model", R.Model);
  WriteProperty("bound", utostr(R.Bound));
  WriteProperty("algorithm", R.Algorithm);
  WriteProperty("exit_status", itostr(Status));
  WriteProperty("status", getVerdict(Status, R.Proves));
  OS << "</properties>\n";
  auto WriteCase = [&](StringRef Name, double Seconds) {
    OS << "<testcase";
    writeAttribute(OS, "classname", R.Top);
    writeAttribute(OS, "name", Name);
    writeAttribute(OS, "time", formatSeconds(Seconds));
  };
  auto WriteOutcome = [&OS](StringRef Element, StringRef Type,
                            StringRef Message) {
    OS << "<" << Element;
    if (!Type.empty())
      writeAttribute(OS, "type", Type);
    writeAttribute(OS, "message", Message);
    OS << "/>\n";
  };
  if (RunError) {
    WriteCase(R.Top, Total);
    OS << ">\n";
    WriteOutcome("error", "UNKNOWN", getFirstError());
    OS << "</testcase>\n";
  }
  for (const PropertyResult &P : Reported) {
    WriteCase(P.Name, P.Seconds);
    if (P.Status == PropertyResult::Passed ||
        P.Status == PropertyResult::Proved) {
      OS << "/>\n";
      continue;
    }
    OS << ">\n";
    if (P.Status == PropertyResult::Failed)
      WriteOutcome("failure", "FAIL", describe(P));
    else if (P.Skipped)
      WriteOutcome("skipped", "", describe(P));
    else
      WriteOutcome("error", "UNKNOWN", describe(P));
    OS << "</testcase>\n";
  }
  OS << "<system-out></system-out>\n<system-err></system-err>\n";
  OS << "</testsuite>\n</testsuites>\n";
}
