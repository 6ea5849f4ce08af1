# A pod server of its own, stopped where it stands while commands run, and a relay in front of it
# that slows chosen requests: about a minute, most of it the server's start and the waits for the
# transfer time-out (the time-out leaves room for the wait on the login port).
tessary_test(cli_server_hang_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/server_hang_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support pod_test_support AppCore TIMEOUT 420 RESOURCE_LOCK port4400
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
add_dependencies(cli_server_hang_test pod_net_test_login)
