# Configures the source tree against an LLVM older than the minimum and
# checks that configuration stops with the message that names both.
#
#   cmake -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch folder>
#         -DLLVM_DIR=<its lib/cmake/llvm> -DLLVM_VERSION=<its version>
#         -DMIN_VERSION=<the minimum> -P TestOldLLVM.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}"
  "-DLLVM_DIR=${LLVM_DIR}" -DNORVEX_BMC_BUILD_TESTS=OFF
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${WORK_DIR}")
string(REGEX REPLACE "[ \n]+" " " err_text "${err}")
string(REPLACE "." "\\." old "${LLVM_VERSION}")
string(REPLACE "." "\\." min "${MIN_VERSION}")
set(want "LLVM ${old} from [^ ]+ is too old: the runtime needs LLVM ${min} ")
string(APPEND want "or newer, for the six-argument APInt::toString")
if(status EQUAL 0 OR NOT err_text MATCHES "${want}")
  message(FATAL_ERROR "configuring against LLVM ${LLVM_VERSION} gave status "
    "${status}, without the refusal:\n${err}")
endif()
