# Runs a client of the runtime that also uses the whole-LLVM shared library
# and checks that one copy of LLVM serves the process. The loader binds every
# symbol at start-up and logs the bindings; the client must print the worked
# example's trace, every LLVM symbol the runtime uses must bind to
# LLVM_DYLIB, and no object but the runtime's own libLLVMSupport.so, which is
# loaded but interposed, may bind anything to that library.
#
#   cmake -DCOMMAND=<program|arg|...> -DLLVM_DYLIB=<file name>
#         -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch folder>
#         -P CheckOneLLVM.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ClientTestHelpers.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
string(REPLACE "|" ";" command "${COMMAND}")
norvex_check_worked_example("${command}" "${SOURCE_DIR}" LD_BIND_NOW=1
  LD_DEBUG=bindings "LD_DEBUG_OUTPUT=${WORK_DIR}/bindings")

file(GLOB logs "${WORK_DIR}/bindings.*")
set(bindings)
foreach(log IN LISTS logs)
  file(STRINGS "${log}" lines REGEX "binding file .* normal symbol")
  list(APPEND bindings ${lines})
endforeach()

set(pattern "binding file ([^ ]+) \\[[0-9]+\\] to ([^ ]+) \\[[0-9]+\\]: ")
string(APPEND pattern "normal symbol `([^']+)'")
# Symbols of namespace llvm, mangled (functions, vtables, type info).
set(llvm_symbol "^_Z[A-Z]*4llvm")
set(runtime_bindings 0)
set(wrong)
foreach(line IN LISTS bindings)
  if(NOT line MATCHES "${pattern}")
    continue()
  endif()
  set(from "${CMAKE_MATCH_1}")
  set(to "${CMAKE_MATCH_2}")
  set(symbol "${CMAKE_MATCH_3}")
  if(NOT symbol MATCHES "${llvm_symbol}")
    continue()
  endif()
  if(from MATCHES "/libNORVEXBMCRuntime\\.so$")
    math(EXPR runtime_bindings "${runtime_bindings} + 1")
    if(NOT to MATCHES "/${LLVM_DYLIB}$")
      list(APPEND wrong "${from} -> ${to}: ${symbol}")
    endif()
  elseif(to MATCHES "/libLLVMSupport\\.so$" AND
      NOT from MATCHES "/libLLVMSupport\\.so$")
    list(APPEND wrong "${from} -> ${to}: ${symbol}")
  endif()
endforeach()

if(runtime_bindings EQUAL 0)
  list(LENGTH bindings count)
  message(FATAL_ERROR "no LLVM symbol of the runtime was bound among the "
    "${count} bindings logged in ${logs}")
endif()
if(wrong)
  list(JOIN wrong "\n" wrong)
  message(FATAL_ERROR "LLVM symbols bound to a second copy:\n${wrong}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
