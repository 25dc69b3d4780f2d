# Fuzz targets (libFuzzer), built only with clang. For a real run, build them in a separate
# directory where everything is instrumented: tests/fuzz/run.sh [RUNS] (default 1,000,000 inputs
# under AddressSanitizer and UndefinedBehaviorSanitizer). In an ordinary clang build each target
# also gets a short ctest run over its seed corpus (label fuzz).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  return()
endif()

function(vitrane2_fuzz_target name source)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${VITRANE2_ROOT}/platform ${VITRANE2_ROOT})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined
                                         -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set(seeds ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name}_smoke COMMAND ${name} -runs=5000 -seed=1 ${work} ${seeds})
  set_tests_properties(${name}_smoke PROPERTIES LABELS fuzz)
endfunction()

vitrane2_fuzz_target(profile_fuzz ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp platform)

# The clock's settings loader on top of the profile reader.
vitrane2_fuzz_target(settings_fuzz ${CMAKE_CURRENT_LIST_DIR}/settings_fuzz.cpp vitrane2_clock
                     vitrane2_resources platform)
