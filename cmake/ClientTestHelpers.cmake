# Helpers of the packaging tests, which build clients against an installed
# or unpacked runtime and run them. Included by the -P scripts beside it.

# Runs a command; stops the script with its output when it fails.
function(norvex_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
  endif()
endfunction()

# Runs the worked example <exe> and compares what it prints with the expected
# trace of <source dir>/examples. Extra arguments are NAME=VALUE settings of
# the environment; LD_LIBRARY_PATH and LD_PRELOAD are cleared otherwise.
function(norvex_check_worked_example exe source_dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env
    --unset=LD_LIBRARY_PATH --unset=LD_PRELOAD ${ARGN} ${exe}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ "${source_dir}/examples/WorkedExample.expected" want)
  if(NOT status EQUAL 0 OR NOT out STREQUAL want)
    message(FATAL_ERROR "${exe} (${ARGN}) exited with ${status} and "
      "printed:\n${out}\nstderr:\n${err}\nexpected:\n${want}")
  endif()
endfunction()

# Builds the worked example as a user without CMake would, into <exe>:
#   c++ WorkedExample.cpp $(pkg-config --cflags --libs norvex-bmc-runtime)
# with PKG_CONFIG_PATH set to <pc dir> alone.
function(norvex_build_with_pkg_config exe cxx pkg_config pc_dir source_dir)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  set(source "${source_dir}/examples/WorkedExample.cpp")
  norvex_run(sh -c "'${cxx}' '${source}' -o '${exe}' \
$('${pkg_config}' --cflags --libs norvex-bmc-runtime)")
endfunction()
