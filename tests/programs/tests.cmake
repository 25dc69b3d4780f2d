# Small Win32 programs run unchanged on the headless desktop; each test starts one from the
# shell's point of view (environment settings only) and checks its exit status and screenshot.
add_executable(hello_program ${CMAKE_CURRENT_LIST_DIR}/hello.cpp $<TARGET_OBJECTS:platform_entry>)
target_link_libraries(hello_program PRIVATE platform)

add_test(NAME program_hello
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:hello_program>
                 -DSHOT=${CMAKE_CURRENT_BINARY_DIR}/hello.png
                 -P ${CMAKE_CURRENT_LIST_DIR}/run_program.cmake)
set_tests_properties(program_hello PROPERTIES LABELS programs)

# A malformed desktop setting stops the program with a message that names it.
add_test(NAME program_bad_setting
         COMMAND ${CMAKE_COMMAND} -E env VITRANE2_BACKEND=headless VITRANE2_HEADLESS_SIZE=huge
                 $<TARGET_FILE:hello_program>)
set_tests_properties(program_bad_setting PROPERTIES LABELS programs
                     PASS_REGULAR_EXPRESSION "VITRANE2_HEADLESS_SIZE must be WIDTHxHEIGHT")

# Without a display and without a named backend the clock says so in one line and exits 1.
add_test(NAME program_clock_without_display
         COMMAND ${CMAKE_COMMAND} "-DENV=--unset=VITRANE2_BACKEND;DISPLAY=:9999"
                 -DPROGRAM=$<TARGET_FILE:vitrane2> -DSTATUS=1
                 "-DMESSAGE=^vitrane2: cannot open display \":9999\"\n?$"
                 -P ${CMAKE_CURRENT_LIST_DIR}/expect_failure.cmake)
add_test(NAME program_clock_unknown_backend
         COMMAND ${CMAKE_COMMAND} "-DENV=VITRANE2_BACKEND=wayland"
                 -DPROGRAM=$<TARGET_FILE:vitrane2> -DSTATUS=1
                 "-DMESSAGE=unknown backend \"wayland\""
                 -P ${CMAKE_CURRENT_LIST_DIR}/expect_failure.cmake)
set_tests_properties(program_clock_without_display program_clock_unknown_backend
                     PROPERTIES LABELS programs)
