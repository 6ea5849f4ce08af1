tessary_test(cli_statement_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/statement_test.cpp
  LIBS cli_test_support ZONES UTC Australia/Sydney)
target_compile_definitions(cli_statement_test PRIVATE TESSARY_STATEMENTS_TESTDATA="${PROJECT_SOURCE_DIR}/app/statements/testdata")
