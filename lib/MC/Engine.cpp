//===- Engine.cpp - Model checking engines over BTOR2 models --------------===//
///
/// \file
/// The out-of-line anchor of the engine interface.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Engine.h"

using namespace norvex::mc;

Engine::~Engine() = default;
