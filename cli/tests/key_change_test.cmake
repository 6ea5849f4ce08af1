# A pod server of its own, killed and restarted at each write of a security-key change: under a
# minute, most of it server starts.
tessary_test(cli_key_change_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/key_change_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support TIMEOUT 600 RESOURCE_LOCK port4400
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
add_dependencies(cli_key_change_test pod_net_test_login)
