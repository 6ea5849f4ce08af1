tessary_test(cli_pod_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/pod_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_test_support FIXTURES pod_server RESOURCE_LOCK pod_login_redirect
  WRAPPER ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
add_dependencies(cli_pod_test pod_test_login)
