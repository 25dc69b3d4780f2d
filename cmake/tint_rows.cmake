# The tint's byte loops (backdrop/tint_rows.cpp), compiled twice into two object libraries: once
# for the baseline processor (PLAIN_TINT_ROWS) and once with -mavx2 where the compiler accepts
# it, else plain again (WIDE_TINT_ROWS). The clock picks one table at run time, so its own
# folders need no conditional. Both builds share this file.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-mavx2 VITRANE2_COMPILER_HAS_AVX2)
set(VITRANE2_TINT_ROWS_SOURCE ${VITRANE2_ROOT}/backdrop/tint_rows.cpp)

# Adds both tables to `target`; the object libraries are made on the first call.
function(vitrane2_add_tint_rows target)
  foreach(table PLAIN WIDE)
    string(TOLOWER ${table} kind)
    set(objects vitrane2_tint_rows_${kind})
    if(NOT TARGET ${objects})
      add_library(${objects} OBJECT ${VITRANE2_TINT_ROWS_SOURCE})
      target_include_directories(${objects} PRIVATE ${VITRANE2_ROOT})
      if(TARGET platform)
        target_link_libraries(${objects} PRIVATE platform) # for <windows.h>
      endif()
      target_compile_definitions(${objects} PRIVATE TINT_ROWS_TABLE=${table}_TINT_ROWS)
      # The tint runs while the window is off the screen: the vectorizer at full strength.
      target_compile_options(${objects} PRIVATE -O3)
      if(table STREQUAL "WIDE" AND VITRANE2_COMPILER_HAS_AVX2)
        target_compile_options(${objects} PRIVATE -mavx2)
      endif()
    endif()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
  endforeach()
endfunction()
