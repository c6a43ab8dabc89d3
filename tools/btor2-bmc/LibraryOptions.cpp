//===- LibraryOptions.cpp - The hidden switches of the library ------------===//
///
/// \file
/// One hidden switch per field of the library's option structs, with the
/// field's default. They are in no category of the tool's, so --help and
/// --help-hidden list none of them.
///
//===----------------------------------------------------------------------===//

#include "LibraryOptions.h"
#include "llvm/Support/CommandLine.h"

using namespace llvm;
using namespace norvex::mc;

namespace {

const Ic3Options Ic3Defaults;

// IC3's techniques.
cl::opt<bool> Ic3Lift("ic3-lift", cl::Hidden, cl::init(Ic3Defaults.Lift),
                      cl::desc("Lift the states IC3 finds into cubes "
                               "(default on)"));
cl::opt<bool> Ic3Generalise("ic3-generalise", cl::Hidden,
                            cl::init(Ic3Defaults.Generalise),
                            cl::desc("Drop literals of a blocked cube "
                                     "(default on)"));
cl::opt<bool> Ic3Push("ic3-push", cl::Hidden, cl::init(Ic3Defaults.Push),
                      cl::desc("Add each clause at the highest level it is "
                               "blocked at (default on)"));
cl::opt<unsigned> Ic3Ctg("ic3-ctg", cl::Hidden, cl::init(Ic3Defaults.CtgTries),
                         cl::desc("Counterexamples to generalisation tried "
                                  "per dropped literal, 0 for none "
                                  "(default 3)"));

Ic3Options getIc3Options() {
  Ic3Options O;
  O.Lift = Ic3Lift;
  O.Generalise = Ic3Generalise;
  O.Push = Ic3Push;
  O.CtgTries = Ic3Ctg;
  return O;
}

} // namespace

void norvex::bmc::setLibraryOptions(CheckConfig &C) { C.Ic3 = getIc3Options(); }
