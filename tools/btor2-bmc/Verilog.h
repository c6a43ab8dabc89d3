//===- Verilog.h - Verilog designs read through yosys -----------*- C++ -*-===//
///
/// \file
/// The front end for Verilog and SystemVerilog: a model whose file name ends
/// in .v or .sv goes through yosys's formal flow, which writes it as BTOR2,
/// and the BTOR2 reader reads that. yosys runs as a child process in a
/// temporary folder of its own, removed however the run ends. The model it
/// gives names the design's signals: the outputs and named states as the
/// reader names them, the unnamed states and inputs that a wire of the
/// design stands for by that wire's name, and its clocks (Model::Clocks).
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_VERILOG_H
#define NORVEX_TOOLS_BTOR2_BMC_VERILOG_H

#include "norvex/btor2/Model.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/SourceMgr.h"
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace norvex::bmc {

/// Returns true when \p Path names a Verilog (.v) or SystemVerilog (.sv)
/// file.
bool isVerilogPath(llvm::StringRef Path);

/// Why a Verilog model could not be read: yosys is missing or failed, with
/// its errors, or its BTOR2 was refused.
class VerilogError : public llvm::ErrorInfo<VerilogError> {
public:
  static char ID;

  /// One line of the report: "FILE:LINE: error: MESSAGE" where File is set
  /// (Line 0 for none), else "btor2-bmc: error: MESSAGE".
  struct Diagnostic {
    llvm::SourceMgr::DiagKind Kind;
    std::string File;
    unsigned Line = 0;
    std::string Message;
  };

  /// A report of \p Diagnostics; \p Status is the exit status it gives.
  explicit VerilogError(std::vector<Diagnostic> Diagnostics, int Status);

  /// Prints the report on standard error, escaped; returns its exit status:
  /// ExitBadInput, or ExitUnknown when the time limit stopped yosys.
  int report() const;

  void log(llvm::raw_ostream &OS) const override;
  std::error_code convertToErrorCode() const override;

private:
  std::vector<Diagnostic> Diagnostics;
  int Status;
};

/// Reads the Verilog design at \p Path, SystemVerilog when it ends in .sv,
/// with top module \p Top, or the top of its hierarchy when \p Top is
/// empty: yosys (found in PATH) reads it with -formal, flattens it, keeps
/// memories as arrays, makes asynchronous resets and loads synchronous and
/// undriven wires free, and writes it as BTOR2. Each step of the model is
/// one active edge of the clocks. Prints yosys's warnings as
/// "FILE:LINE: warning: ..."; returns the model, or a VerilogError. When
/// \p Deadline passes before yosys is done, yosys is killed and the error
/// says that the time limit was reached.
llvm::Expected<btor2::Model>
readVerilog(llvm::StringRef Path, llvm::StringRef Top,
            std::optional<std::chrono::steady_clock::time_point> Deadline);

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_VERILOG_H
