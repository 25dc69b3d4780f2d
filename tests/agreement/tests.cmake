# The native side of the GDI agreement test: the drawing script against the platform layer
# and the program that compares its output with the script's output under Wine. The test
# itself (tests/agreement/agreement_test.sh) runs from .ci/run, where Wine is at hand.
add_executable(gdi_script ${CMAKE_CURRENT_LIST_DIR}/gdi_script.cpp ${VITRANE2_ROOT}/clock/dial.cpp
                          ${VITRANE2_ROOT}/backdrop/tint.cpp)
target_include_directories(gdi_script PRIVATE ${VITRANE2_ROOT})
target_link_libraries(gdi_script PRIVATE platform)
vitrane2_add_tint_rows(gdi_script)
add_executable(gdi_compare ${CMAKE_CURRENT_LIST_DIR}/gdi_compare.cpp)
set_target_properties(gdi_script gdi_compare PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VITRANE2_BINARY_DIR})
