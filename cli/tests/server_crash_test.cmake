# A pod server of its own, killed and restarted: about 40 s, most of it two server starts (the
# time-out leaves room for the wait on the login port).
tessary_test(cli_server_crash_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/server_crash_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support AppCore TIMEOUT 420 RESOURCE_LOCK port4400
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
add_dependencies(cli_server_crash_test pod_net_test_login)
