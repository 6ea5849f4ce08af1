tessary_test(cli_server_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/server_test.cpp
  LIBS cli_test_support TessaryPodServerFixture Qt6::Network FIXTURES pod_server)
