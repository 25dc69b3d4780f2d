# The Windows build: the clock's sources and the resource script against the real Win32 API,
# one statically linked GUI executable (ANSI entry points). The platform layer is not built.
enable_language(RC)

add_compile_options(-Wall -Wextra)

set(clock_sources)
foreach(dir ${VITRANE2_CLOCK_DIRS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${VITRANE2_ROOT}/${dir}/*.cpp)
  list(APPEND clock_sources ${dir_sources})
endforeach()

# The tint's byte loops are built twice, for two instruction sets (tint_rows.cmake).
list(FILTER clock_sources EXCLUDE REGEX "/backdrop/tint_rows\\.cpp$")
include(${CMAKE_CURRENT_LIST_DIR}/tint_rows.cmake)
add_executable(vitrane2 WIN32 ${clock_sources} ${VITRANE2_ROOT}/res/vitrane2.rc)
vitrane2_add_tint_rows(vitrane2)
target_include_directories(vitrane2 PRIVATE ${VITRANE2_ROOT})
# The resource script is UTF-8 (#pragma code_page(65001)) and includes resource.h beside it.
set_source_files_properties(${VITRANE2_ROOT}/res/vitrane2.rc PROPERTIES
  OBJECT_DEPENDS "${VITRANE2_ROOT}/res/resource.h;${VITRANE2_ROOT}/res/myicon.ico;${VITRANE2_ROOT}/res/mysmicon.ico")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001 -I${VITRANE2_ROOT}/res")
target_compile_definitions(vitrane2 PRIVATE _MBCS)
target_compile_options(vitrane2 PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-UUNICODE -U_UNICODE>)
# One file to copy: no libstdc++, libgcc or winpthread DLL beside it.
target_link_options(vitrane2 PRIVATE -static -static-libgcc -static-libstdc++ -mwindows)
target_link_libraries(vitrane2 PRIVATE comdlg32 gdi32 user32 kernel32)
set_target_properties(vitrane2 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VITRANE2_BINARY_DIR})

# Small Win32 console programs the Wine tests run: the helper that acts on the clock's window
# and the drawing script of the GDI agreement test.
foreach(helper tests/wine/clock_ctl.cpp tests/agreement/gdi_script.cpp)
  get_filename_component(helper_name ${helper} NAME_WE)
  add_executable(${helper_name} ${VITRANE2_ROOT}/${helper})
  target_link_options(${helper_name} PRIVATE -static -static-libgcc -static-libstdc++)
  target_link_libraries(${helper_name} PRIVATE gdi32 user32 kernel32)
  set_target_properties(${helper_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VITRANE2_BINARY_DIR})
endforeach()
# The script draws the hands and dial marks with the clock's own code.
target_sources(gdi_script PRIVATE ${VITRANE2_ROOT}/clock/dial.cpp ${VITRANE2_ROOT}/backdrop/tint.cpp)
vitrane2_add_tint_rows(gdi_script)
target_include_directories(gdi_script PRIVATE ${VITRANE2_ROOT})
