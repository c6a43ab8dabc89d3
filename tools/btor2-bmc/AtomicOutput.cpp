//===- AtomicOutput.cpp - A file that appears only when complete ----------===//
///
/// \file
/// Built on llvm::sys::fs::TempFile, which removes the temporary file when
/// the process is killed by a signal and renames it in one step.
///
//===----------------------------------------------------------------------===//

#include "AtomicOutput.h"
#include "llvm/Support/Path.h"

using namespace llvm;
using namespace norvex;

Expected<AtomicOutput> AtomicOutput::create(StringRef Path) {
  SmallString<128> Model(sys::path::parent_path(Path));
  sys::path::append(Model, "." + sys::path::filename(Path) + "-%%%%%%.tmp");
  Expected<sys::fs::TempFile> Temp = sys::fs::TempFile::create(Model);
  if (!Temp)
    return Temp.takeError();
  return AtomicOutput(Path.str(), std::move(*Temp));
}

AtomicOutput::AtomicOutput(std::string Path, sys::fs::TempFile Temp)
    : Path(std::move(Path)), Temp(std::move(Temp)) {
  OS = std::make_unique<raw_fd_ostream>(this->Temp->FD,
                                        /*shouldClose=*/false);
}

AtomicOutput::~AtomicOutput() {
  // A moved-from object has no stream; a committed one no temporary file.
  if (!OS || !Temp)
    return;
  OS->clear_error();
  consumeError(Temp->discard());
}

Error AtomicOutput::commit() {
  OS->flush();
  if (std::error_code EC = OS->error()) {
    OS->clear_error();
    return errorCodeToError(EC);
  }
  std::string TempName = Temp->TmpName;
  Error Err = Temp->keep(Path);
  // A failed rename leaves the temporary file in place.
  if (Err)
    sys::fs::remove(TempName);
  Temp.reset();
  return Err;
}
