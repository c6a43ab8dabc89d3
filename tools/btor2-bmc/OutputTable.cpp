//===- OutputTable.cpp - The output files a run of btor2-bmc writes -------===//
///
/// \file
/// One row per output file: the option that names it, how messages name
/// it, when it is written and its writer.
///
//===----------------------------------------------------------------------===//

#include "Options.h"
#include "Results.h"
#include "norvex/mc/Aiger.h"
#include "norvex/mc/Printers.h"
#include "norvex/mc/Vcd.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/raw_ostream.h"

using namespace llvm;
using namespace norvex::mc;

namespace norvex::bmc {

namespace {

Error writeWitnessFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  for (const OutputSource::Counterexample &C : S.Found)
    writeWitness(OS, S.M, *C.Replayed, C.Bad);
  return Error::success();
}

Error writeVcdFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  const Run &First = *S.Found.front().Replayed;
  writeVcd(OS, S.Top, getWaveSignals(S.M, First), First.getNumSteps());
  return Error::success();
}

Error writeCertificateFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  OS << S.Certificate;
  return Error::success();
}

/// ASCII AIGER when the path ends in .aag, else binary.
Error writeAigerFile(raw_ostream &OS, StringRef Path, const OutputSource &S) {
  return writeAiger(S.M, OS, /*Binary=*/!Path.ends_with(".aag"));
}

Error writeJsonFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  writeJsonResults(OS, describeRun(), S.Status);
  return Error::success();
}

Error writeJUnitFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  writeJUnitResults(OS, describeRun(), S.Status);
  return Error::success();
}

/// The output files, one row each: the option, how messages name the file,
/// when it is written, and its writer. With the same moment, rows are
/// written in this order.
} // namespace

static const OutputKind OutputTable[] = {
    {WitnessPath, "witness", Written::WithCounterexample, writeWitnessFile},
    {VcdPath, "VCD", Written::WithCounterexample, writeVcdFile},
    {CertificatePath, "certificate", Written::WithProof, writeCertificateFile},
    {AigerPath, "AIGER", Written::BeforeSearch, writeAigerFile},
    {JsonPath, "JSON", Written::AtEnd, writeJsonFile},
    {JUnitPath, "JUnit", Written::AtEnd, writeJUnitFile},
};

ArrayRef<OutputKind> getOutputTable() { return OutputTable; }

} // namespace norvex::bmc
