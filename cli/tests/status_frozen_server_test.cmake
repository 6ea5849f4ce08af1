# Inside a private keyring session that holds a login to a frozen server of the test's own.
tessary_test(cli_status_frozen_server_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/status_frozen_server_test.cpp
  LIBS cli_test_support TessaryAuth Qt6::Network QCoro6::Network
  WRAPPER ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
