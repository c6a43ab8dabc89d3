# Configures the source tree against an LLVM older than the minimum and
# checks that configuration stops with the message that names both: once
# with LLVM_DIR pointing at it, where the refusal must be the only error,
# and once found through CMAKE_PREFIX_PATH, after its package has loaded.
#
#   cmake -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch folder>
#         -DLLVM_DIR=<its lib/cmake/llvm> -DLLVM_VERSION=<its version>
#         -DMIN_VERSION=<the minimum> -P TestOldLLVM.cmake

string(REPLACE "." "\\." old "${LLVM_VERSION}")
string(REPLACE "." "\\." min "${MIN_VERSION}")
set(refusal "LLVM ${old} from [^ ]+ is too old: the runtime needs LLVM ")
string(APPEND refusal "${min} or newer, for the six-argument APInt::toString")

# Configures with <args...>; sets `errors` to what it wrote on standard error,
# with white space collapsed, and fails unless configuration failed.
function(configure_old)
  file(REMOVE_RECURSE "${WORK_DIR}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}"
    -DNORVEX_BMC_BUILD_TESTS=OFF ${ARGN}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${WORK_DIR}")
  if(status EQUAL 0)
    message(FATAL_ERROR "configuring with ${ARGN} succeeded")
  endif()
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  set(errors "${err}" PARENT_SCOPE)
endfunction()

configure_old("-DLLVM_DIR=${LLVM_DIR}")
string(REGEX MATCHALL "CMake Error" error_heads "${errors}")
list(LENGTH error_heads count)
if(NOT errors MATCHES "${refusal}" OR NOT count EQUAL 1)
  message(FATAL_ERROR "with LLVM_DIR=${LLVM_DIR}, ${count} errors and no "
    "single refusal:\n${errors}")
endif()

get_filename_component(prefix "${LLVM_DIR}/../../.." ABSOLUTE)
configure_old("-DCMAKE_PREFIX_PATH=${prefix}")
if(NOT errors MATCHES "${refusal}")
  message(FATAL_ERROR "with CMAKE_PREFIX_PATH=${prefix}, no refusal:\n"
    "${errors}")
endif()
