# The Linux side of the Wine smoke test: the wallpaper writer and screenshot checker that
# tests/wine/smoke_test.sh runs (the test itself runs from .ci/run, not from ctest).
add_executable(screen_check ${CMAKE_CURRENT_LIST_DIR}/screen_check.cpp)
set_target_properties(screen_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VITRANE2_BINARY_DIR})
