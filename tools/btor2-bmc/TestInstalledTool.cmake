# Installs the build tree into a fresh prefix and runs the installed
# btor2-bmc on the bundled model, with no library path set: the tool must
# run, and hand the runs on Z3 (the Z3 solver and --check) to btor2-bmc-z3
# beside it, without a library path.
#
#   cmake -DBUILD_DIR=<build tree> -DMODEL=<model> -DWORK_DIR=<scratch>
#         -P TestInstalledTool.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}"
  --prefix "${WORK_DIR}" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status})")
endif()
unset(ENV{LD_LIBRARY_PATH})
execute_process(COMMAND "${WORK_DIR}/bin/btor2-bmc" --engine=z3 --check
  "${MODEL}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "\nbad property count-reaches-3 \\(b0\\) fails at step 3\n$")
  message(FATAL_ERROR "the installed tool exited with ${status}:\n${out}${err}")
endif()
# The installed suite runs the installed tool beside it, with no PATH to it.
execute_process(COMMAND "${WORK_DIR}/bin/btor2-bmc-suite"
  --out=${WORK_DIR}/suite "${MODEL}" -- --bound=3
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "FAIL")
  message(FATAL_ERROR "the installed suite exited with ${status}:\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
