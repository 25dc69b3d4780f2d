# Runs PROGRAM with the arguments ARGS (a ;-list) and the environment settings ENV (a ;-list of
# NAME=VALUE, "-u NAME" to unset) and fails unless it exits with STATUS and its standard error
# matches MESSAGE (at most two lines: the message and the hint that may follow it).
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${PROGRAM} ${ARGS}
  RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 20)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}, not ${STATUS}: ${errors}")
endif()
if(NOT errors MATCHES "${MESSAGE}")
  message(FATAL_ERROR "${PROGRAM} said \"${errors}\", not \"${MESSAGE}\"")
endif()
string(REGEX MATCHALL "\n" lines "${errors}")
list(LENGTH lines count)
if(count GREATER 2)
  message(FATAL_ERROR "${PROGRAM} said more than two lines: ${errors}")
endif()
