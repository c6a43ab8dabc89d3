# The libFuzzer targets. Included by the top-level CMakeLists.txt; configure
# with the clang of the LLVM release linked (the fuzz preset does).
#
# norvex_add_fuzzer(name source...) builds a fuzzer from its sources, which
# include the library sources it fuzzes, so that they are instrumented too:
# AddressSanitizer and UBSan without recovery, and source coverage for
# llvm-cov with NORVEX_BMC_FUZZ_COVERAGE.

if(NORVEX_BMC_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "NORVEX_BMC_FUZZ needs clang (libFuzzer): configure "
    "with the fuzz preset or -DCMAKE_CXX_COMPILER=clang++-<LLVM major>")
endif()

function(norvex_add_fuzzer name)
  set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  if(NORVEX_BMC_FUZZ_COVERAGE)
    list(APPEND flags -fprofile-instr-generate -fcoverage-mapping)
  endif()
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PRIVATE NORVEXLLVMSupport NORVEXWarnings)
  target_compile_options(${name} PRIVATE ${flags} -g)
  target_link_options(${name} PRIVATE ${flags})
endfunction()
