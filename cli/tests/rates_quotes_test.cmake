# The rates and quotes commands against the local stand-in services, which the test starts itself.
tessary_test(cli_rates_quotes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rates_quotes_test.cpp
  LIBS cli_test_support AppCore nlohmann_json::nlohmann_json ZONES UTC Australia/Sydney)
target_compile_definitions(cli_rates_quotes_test PRIVATE
  TESSARY_FAKE_SERVICES_PATH="$<TARGET_FILE:tessary-fake-services>")
add_dependencies(cli_rates_quotes_test tessary-fake-services)
