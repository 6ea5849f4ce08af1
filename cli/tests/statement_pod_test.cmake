tessary_test(cli_statement_pod_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/statement_pod_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support AppCore FIXTURES pod_server RESOURCE_LOCK "port4400;pod_account_stella"
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
target_compile_definitions(cli_statement_pod_test PRIVATE TESSARY_STATEMENTS_TESTDATA="${PROJECT_SOURCE_DIR}/app/statements/testdata")
add_dependencies(cli_statement_pod_test pod_net_test_login)
