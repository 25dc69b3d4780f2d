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

# Where the clock's settings go from a build folder, an installed bin folder, a long path, a
# symbolic link, a read-only file or folder, and with nowhere to go (tests run as root switch to
# the user nobody for those).
add_test(NAME program_clock_settings_place
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/settings_place_test.sh $<TARGET_FILE:vitrane2>)
set_tests_properties(program_clock_settings_place PROPERTIES LABELS programs
                     FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77)

# The clock's command line, as GNU programs answer: --help and --version print and exit 0 (no
# display needed), anything else is refused with status 2.
add_test(NAME program_clock_help
         COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:9999 $<TARGET_FILE:vitrane2> --help)
set_tests_properties(program_clock_help PROPERTIES LABELS programs
                     PASS_REGULAR_EXPRESSION "^Usage: vitrane2 \\[OPTION\\]\n.*--version")
add_test(NAME program_clock_version
         COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:9999 $<TARGET_FILE:vitrane2> --version)
set_tests_properties(program_clock_version PROPERTIES LABELS programs
                     PASS_REGULAR_EXPRESSION "^vitrane2 ${PROJECT_VERSION}\n$")
function(vitrane2_refused_arguments name message)
  add_test(NAME program_clock_refuses_${name}
           COMMAND ${CMAKE_COMMAND} "-DENV=DISPLAY=:9999" -DPROGRAM=$<TARGET_FILE:vitrane2>
                   "-DARGS=${ARGN}" -DSTATUS=2
                   "-DMESSAGE=^vitrane2: ${message}\nTry 'vitrane2 --help' for more information.\n$"
                   -P ${CMAKE_CURRENT_LIST_DIR}/expect_failure.cmake)
  set_tests_properties(program_clock_refuses_${name} PROPERTIES LABELS programs)
endfunction()
vitrane2_refused_arguments(unknown_option "unrecognized option '--bogus'" --bogus)
vitrane2_refused_arguments(unknown_short_option "invalid option -- 'x'" -x)
vitrane2_refused_arguments(argument "unexpected argument 'foo'" foo)
vitrane2_refused_arguments(argument_after_end "unexpected argument 'foo'" -- foo)
vitrane2_refused_arguments(value_for_help "option '--help' doesn't allow an argument" --help=1)
