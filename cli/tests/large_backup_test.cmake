tessary_test(cli_large_backup_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/large_backup_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support FIXTURES pod_server RESOURCE_LOCK port4400
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh TIMEOUT 300)
add_dependencies(cli_large_backup_test pod_net_test_login)
