# Makes the Debian packages of the build tree with cpack, checks what they
# hold and depend on, unpacks them with dpkg -x into a scratch root, and
# builds the worked example against the unpacked /usr twice: with
# find_package (examples/consumer) and with pkg-config. Both must print the
# expected trace.
#
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#         -DWORK_DIR=<scratch folder> -DCXX=<c++> -DPKG_CONFIG=<pkg-config>
#         -DCPACK=<cpack> -DLLVM_MAJOR=<LLVM major version>
#         -DWITH_TOOL=<ON if btor2-bmc is built> -P TestDebianPackage.cmake
#
# Prints "SKIPPED:" and stops when dpkg-deb is missing.

include(${CMAKE_CURRENT_LIST_DIR}/ClientTestHelpers.cmake)

find_program(DPKG_DEB dpkg-deb)
find_program(DPKG dpkg)
if(NOT DPKG_DEB OR NOT DPKG)
  message("SKIPPED: dpkg and dpkg-deb are needed to make Debian packages")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
norvex_run(${CPACK} -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
  -B "${WORK_DIR}/packages")

# <field> of the package whose name matches <package>_*.deb, into <var>.
function(deb_field var package field)
  file(GLOB deb "${WORK_DIR}/packages/${package}_*.deb")
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} ${field}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

function(expect_match what value regex)
  if(NOT value MATCHES "${regex}")
    message(FATAL_ERROR "${what} is '${value}', which does not match "
      "'${regex}'")
  endif()
endfunction()

# The libraries' Depends are computed by dpkg-shlibdeps; the -dev package
# asks for the runtime of its own version and for LLVM's headers.
deb_field(depends libnorvexbmcruntime Depends)
expect_match("Depends of libnorvexbmcruntime" "${depends}"
  "(^|, )libc6 \\(>= [^)]+\\)(, |$)")
expect_match("Depends of libnorvexbmcruntime" "${depends}"
  "(^|, )libstdc\\+\\+6 \\(>= [^)]+\\)(, |$)")
# The tool's package needs libz3 for btor2-bmc-z3; the runtime's does not.
if(WITH_TOOL)
  deb_field(depends btor2-bmc Depends)
  expect_match("Depends of btor2-bmc" "${depends}" "(^|, )libz3-4 ")
endif()
deb_field(depends libnorvexbmcruntime Depends)
if(depends MATCHES "libz3")
  message(FATAL_ERROR "libnorvexbmcruntime depends on Z3: ${depends}")
endif()
deb_field(version libnorvexbmcruntime Version)
deb_field(depends libnorvexbmcruntime-dev Depends)
string(REPLACE "." "\\." version_regex "${version}")
expect_match("Depends of libnorvexbmcruntime-dev" "${depends}"
  "^libnorvexbmcruntime \\(= ${version_regex}\\), llvm-${LLVM_MAJOR}-dev$")

set(root "${WORK_DIR}/root")
file(GLOB debs "${WORK_DIR}/packages/*.deb")
foreach(deb IN LISTS debs)
  norvex_run(${DPKG} -x "${deb}" "${root}")
endforeach()
set(files
  include/norvex/bmc/BMCTrace.h
  lib/libNORVEXBMCRuntime.so
  lib/libLLVMSupport.so
  lib/cmake/NORVEXBMCRuntime/NORVEXBMCRuntimeConfig.cmake
  lib/pkgconfig/norvex-bmc-runtime.pc)
if(WITH_TOOL)
  list(APPEND files bin/btor2-bmc bin/btor2-bmc-z3)
endif()
foreach(file IN LISTS files)
  if(NOT EXISTS "${root}/usr/${file}")
    message(FATAL_ERROR "the packages do not hold /usr/${file}")
  endif()
endforeach()

# The CMake consumer carries the runtime's folder in its run path.
norvex_run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/consumer"
  -B "${WORK_DIR}/consumer" "-DCMAKE_PREFIX_PATH=${root}/usr")
norvex_run(${CMAKE_COMMAND} --build "${WORK_DIR}/consumer")
norvex_check_worked_example("${WORK_DIR}/consumer/worked-example"
  "${SOURCE_DIR}")

norvex_build_with_pkg_config("${WORK_DIR}/worked-example" "${CXX}"
  "${PKG_CONFIG}" "${root}/usr/lib/pkgconfig" "${SOURCE_DIR}")
norvex_check_worked_example("${WORK_DIR}/worked-example" "${SOURCE_DIR}"
  "LD_LIBRARY_PATH=${root}/usr/lib")
file(REMOVE_RECURSE "${WORK_DIR}")
