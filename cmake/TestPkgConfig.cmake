# Installs the build tree into a fresh prefix and builds the worked example
# against it with nothing but the compiler and pkg-config; the client finds
# the runtime through LD_LIBRARY_PATH, as the prefix is not a system one.
#
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#         -DWORK_DIR=<scratch folder> -DCXX=<c++> -DPKG_CONFIG=<pkg-config>
#         -P TestPkgConfig.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ClientTestHelpers.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
norvex_run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
norvex_build_with_pkg_config("${WORK_DIR}/worked-example" "${CXX}"
  "${PKG_CONFIG}" "${prefix}/lib/pkgconfig" "${SOURCE_DIR}")
norvex_check_worked_example("${WORK_DIR}/worked-example" "${SOURCE_DIR}"
  "LD_LIBRARY_PATH=${prefix}/lib")
file(REMOVE_RECURSE "${WORK_DIR}")
