//===- NoUserDatabase.cpp - The user database of the static btor2-bmc -----===//
///
/// \file
/// A btor2-bmc linked with the static C library reads no user database: the
/// static C library can look users up only through shared libraries of its
/// own release, loaded at run time. LLVM Support asks for a user in two
/// places, home_directory when HOME is unset and the expansion of "~name"
/// in paths, and the tool uses neither. The link sends both lookups here
/// (--wrap), where they find no user, as on a system without one.
///
//===----------------------------------------------------------------------===//

#include <cerrno>
#include <pwd.h>
#include <sys/types.h>

extern "C" {

int __wrap_getpwnam_r(const char *, struct passwd *, char *, size_t,
                      struct passwd **Result) {
  *Result = nullptr;
  return ENOENT;
}

int __wrap_getpwuid_r(uid_t, struct passwd *, char *, size_t,
                      struct passwd **Result) {
  *Result = nullptr;
  return ENOENT;
}

} // extern "C"
