tessary_test(cli_concurrent_import_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/concurrent_import_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support AppCore FIXTURES pod_server RESOURCE_LOCK "port4400;pod_account_olga"
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
add_dependencies(cli_concurrent_import_test pod_net_test_login)
