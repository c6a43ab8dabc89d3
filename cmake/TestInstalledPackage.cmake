# Installs the build tree into a fresh prefix, builds examples/consumer
# against it with find_package and checks what the consumer prints.
#
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#         -DWORK_DIR=<scratch folder> -P TestInstalledPackage.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/consumer"
  -B "${WORK_DIR}/build" "-DCMAKE_PREFIX_PATH=${prefix}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")

# The installed runtime must find its LLVM Support without help.
unset(ENV{LD_LIBRARY_PATH})
execute_process(COMMAND ${CMAKE_COMMAND}
  "-DCOMMAND=${WORK_DIR}/build/worked-example" -DEXIT=0
  "-DEXPECTED=${SOURCE_DIR}/examples/WorkedExample.expected"
  -P "${CMAKE_CURRENT_LIST_DIR}/CheckOutput.cmake"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed consumer printed the wrong trace")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
