//===- LibraryOptions.cpp - The library's hidden switches -----------------===//
///
/// \file
/// The hidden switches that tune the library's engines, for measurements:
/// each fills a field of an options struct in the check configuration, and
/// its default is that field's. They are not in the tool's category, so
/// that --help-hidden lists only the tool's own options.
///
//===----------------------------------------------------------------------===//

#include "Options.h"
#include "norvex/mc/Ic3.h"
#include "llvm/Support/CommandLine.h"

using namespace llvm;
using namespace norvex::mc;

namespace norvex::bmc {

namespace {

cl::opt<bool> Ic3Lift("ic3-lift", cl::Hidden, cl::init(Ic3Options().Lift),
                      cl::desc("Lift the states IC3 finds into cubes "
                               "(default on)"));
cl::opt<bool> Ic3Generalise("ic3-generalise", cl::Hidden,
                            cl::init(Ic3Options().Generalise),
                            cl::desc("Drop literals of a blocked cube "
                                     "(default on)"));
cl::opt<bool> Ic3Push("ic3-push", cl::Hidden, cl::init(Ic3Options().Push),
                      cl::desc("Add each clause at the highest level it is "
                               "blocked at (default on)"));
cl::opt<unsigned> Ic3Ctg("ic3-ctg", cl::Hidden, cl::init(Ic3Options().CtgTries),
                         cl::desc("Counterexamples to generalisation tried "
                                  "per dropped literal, 0 for none "
                                  "(default 3)"));

} // namespace

void setLibraryOptions(CheckConfig &C) {
  C.Ic3.Lift = Ic3Lift;
  C.Ic3.Generalise = Ic3Generalise;
  C.Ic3.Push = Ic3Push;
  C.Ic3.CtgTries = Ic3Ctg;
}

} // namespace norvex::bmc
