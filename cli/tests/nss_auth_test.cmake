# Login and status against Node Solid Server, in a private keyring session; holds the port 4400
# lock like every login.
tessary_test(cli_nss_auth_test SOURCES ${test_source}
  LIBS cli_test_support TessaryAuth TessaryLoginAgent TessaryNssServerFixture Qt6::Network QCoro6::Network
  FIXTURES nss_server RESOURCE_LOCK port4400
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
