# Installs the build tree into a fresh prefix, builds examples/consumer
# against it with find_package and checks what the consumer prints.
#
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#         -DWORK_DIR=<scratch folder> -P TestInstalledPackage.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ClientTestHelpers.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
norvex_run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
norvex_run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/consumer"
  -B "${WORK_DIR}/build" "-DCMAKE_PREFIX_PATH=${prefix}")
norvex_run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")

# The installed runtime must find its LLVM Support without help.
norvex_check_worked_example("${WORK_DIR}/build/worked-example"
  "${SOURCE_DIR}")
file(REMOVE_RECURSE "${WORK_DIR}")
