# The round trip once per other server kind, each on that kind's shared server; Node Solid Server's
# login, like CSS's, returns to port 4400, the other CSS layouts' logins to 4401 and 4402.
tessary_test(cli_round_trip_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/round_trip_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support TessaryAuth TessaryLoginAgent TessaryNssServerFixture Qt6::Network QCoro6::Network
  FIXTURES nss_server RESOURCE_LOCK port4400 ENV TESSARY_ROUND_TRIP_SERVER=nss TIMEOUT 300
  WRAPPER ${TESSARY_PORT4400_LOCK} ${TESSARY_KEYRING_WRAPPER})
add_dependencies(cli_round_trip_test pod_net_test_login)
foreach(layout rootpod acp)
  if(layout STREQUAL rootpod)
    set(port 4401)
  else()
    set(port 4402)
  endif()
  add_test(NAME cli_round_trip_test.${layout} COMMAND flock -o -w 500 /tmp/tessary-port${port}.lock ${TESSARY_KEYRING_WRAPPER}
    $<TARGET_FILE:cli_round_trip_test>)
  set_tests_properties(cli_round_trip_test.${layout} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSARY_ROUND_TRIP_SERVER=${layout};TESSARY_POD_SERVER_INFO=${TESSARY_POD_SERVER_${layout}_INFO}"
    FIXTURES_REQUIRED pod_server_${layout} RESOURCE_LOCK port${port} TIMEOUT 300)
endforeach()
