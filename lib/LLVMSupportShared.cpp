//===- LLVMSupportShared.cpp - Anchor of the shared LLVM Support ----------===//
///
/// \file
/// The shared libLLVMSupport.so is made of the whole static LLVM Support
/// archive; a library target needs one source of its own, and this is it.
///
//===----------------------------------------------------------------------===//
