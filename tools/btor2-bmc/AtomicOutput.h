//===- AtomicOutput.h - A file that appears only when complete --*- C++ -*-===//
///
/// \file
/// An output file written under a temporary name in its target's folder and
/// renamed over the target only once it is complete. Until then the target
/// stays as it was, absent or with its old bytes; a run that ends early, or
/// is killed by a signal, leaves nothing under the target's name.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_ATOMICOUTPUT_H
#define NORVEX_TOOLS_BTOR2_BMC_ATOMICOUTPUT_H

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/raw_ostream.h"
#include <memory>
#include <optional>
#include <string>

namespace norvex {

class AtomicOutput {
public:
  /// Creates the temporary file for \p Path in its folder. Fails when the
  /// folder cannot be written, so that a bad path fails before any work.
  static llvm::Expected<AtomicOutput> create(llvm::StringRef Path);

  AtomicOutput(AtomicOutput &&) = default;
  AtomicOutput &operator=(AtomicOutput &&) = delete;
  /// Removes the temporary file unless it was committed.
  ~AtomicOutput();

  llvm::raw_ostream &os() { return *OS; }

  /// Flushes what was written and renames the file over the target. On a
  /// write error the temporary file is removed and the target left alone.
  llvm::Error commit();

private:
  AtomicOutput(std::string Path, llvm::sys::fs::TempFile Temp);

  std::string Path;
  std::optional<llvm::sys::fs::TempFile> Temp;
  std::unique_ptr<llvm::raw_fd_ostream> OS;
};

} // namespace norvex

#endif // NORVEX_TOOLS_BTOR2_BMC_ATOMICOUTPUT_H
