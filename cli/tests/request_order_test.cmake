tessary_test(cli_request_order_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/request_order_test.cpp
  ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support FIXTURES pod_server RESOURCE_LOCK "port4400;pod_account_cleo"
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
add_dependencies(cli_request_order_test pod_net_test_login)
