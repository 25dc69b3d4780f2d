# The X11 backend's tests: each test case runs in its own process and starts its own Xvfb
# (on a display number the server picks itself) and, where it needs one, openbox.
file(GLOB x11_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_x11 ${x11_test_sources})
target_include_directories(test_x11 PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${VITRANE2_ROOT}/platform)
target_link_libraries(test_x11 PRIVATE platform GTest::gtest_main GTest::gmock)
gtest_discover_tests(test_x11 PROPERTIES LABELS x11 TIMEOUT 120 DISCOVERY_TIMEOUT 120)

# The idle window that tests/x11/idle_cpu.sh measures (not a test: it runs for a minute).
add_executable(x11_idle_window ${CMAKE_CURRENT_LIST_DIR}/idle/idle_window.cpp)
target_link_libraries(x11_idle_window PRIVATE platform)

# Win32 programs of this layer that the end-to-end tests run as child processes on their own
# Xvfb, and the clock itself.
add_executable(x11_capture_window ${CMAKE_CURRENT_LIST_DIR}/programs/capture_window.cpp
                                  $<TARGET_OBJECTS:platform_entry>)
target_link_libraries(x11_capture_window PRIVATE platform)
add_dependencies(test_x11 x11_capture_window vitrane2)
target_compile_definitions(test_x11 PRIVATE
  CAPTURE_WINDOW_PROGRAM="$<TARGET_FILE:x11_capture_window>"
  VITRANE2_CLOCK_PROGRAM="$<TARGET_FILE:vitrane2>")
