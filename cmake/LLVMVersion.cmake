# The LLVM releases the runtime builds with. Included by the top-level
# CMakeLists.txt; NORVEX_BMC_LLVM_MIN_VERSION is the one place where the
# minimum is named.
#
# The printer needs the form of APInt::toString that fills a
# SmallVectorImpl<char> and takes a radix and four flags, which LLVM 19.1
# introduced.
set(NORVEX_BMC_LLVM_MIN_VERSION 19.1)

# Sets <var> to the version in an LLVMConfigVersion.cmake <file> without
# loading LLVM's package, or to an empty string.
function(norvex_read_llvm_version var file)
  set(version "")
  if(EXISTS ${file})
    file(STRINGS ${file} line REGEX "^set\\(PACKAGE_VERSION \"[0-9.]+\"\\)$")
    string(REGEX MATCH "[0-9.]+" version "${line}")
  endif()
  set(${var} "${version}" PARENT_SCOPE)
endfunction()

# Stops configuration when LLVM <version>, found in <dir>, is too old.
function(norvex_refuse_old_llvm version dir)
  if(version VERSION_LESS NORVEX_BMC_LLVM_MIN_VERSION)
    message(FATAL_ERROR "LLVM ${version} from ${dir} is too old: the runtime "
      "needs LLVM ${NORVEX_BMC_LLVM_MIN_VERSION} or newer, for the "
      "six-argument APInt::toString(SmallVectorImpl<char> &, unsigned, bool, "
      "bool, bool, bool). Point LLVM_DIR at a newer LLVM's lib/cmake/llvm.")
  endif()
endfunction()
