# The clock installed into a scratch prefix as a desktop program (.ci/run also builds the Debian
# package and installs it into a scratch root: tests/install/install_test.sh BUILD --package).
add_test(NAME install_tree COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${VITRANE2_BINARY_DIR})
set_tests_properties(install_tree PROPERTIES LABELS install FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77)
