# Holds the machine-wide port 4400 lock (see auth/tests/CMakeLists.txt) and runs inside a private
# keyring session: login, status and logout are separate processes that share only the keyring,
# as a user's runs would.
tessary_test(cli_auth_test SOURCES ${test_source}
  LIBS cli_test_support TessaryAuth TessaryLoginAgent TessaryPodServerFixture Qt6::Network QCoro6::Network
  FIXTURES pod_server RESOURCE_LOCK port4400
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
