# Runs PROGRAM on the headless desktop for 1500 virtual ms (then every window gets WM_CLOSE),
# and fails unless it exits with status 0 and leaves its screenshot SHOT.
file(REMOVE ${SHOT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env VITRANE2_BACKEND=headless VITRANE2_HEADLESS_RUN_MS=1500
          VITRANE2_HEADLESS_WALLPAPER=\#008080 VITRANE2_SCREENSHOT=${SHOT} ${PROGRAM}
  RESULT_VARIABLE status TIMEOUT 20)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}")
endif()
if(NOT EXISTS ${SHOT})
  message(FATAL_ERROR "${PROGRAM} left no screenshot ${SHOT}")
endif()
