# Inside a private keyring session that holds a login to a frozen server of the test's own.
tessary_test(cli_status_frozen_server_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/status_frozen_server_test.cpp
  LIBS cli_test_support TessaryAuth Qt6::Network QCoro6::Network
  WRAPPER ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
# Preloaded into each run of the CLI: HTTP worker threads still running as the application ends.
add_library(cli_exit_thread_check MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/exit_thread_check.cpp)
target_link_libraries(cli_exit_thread_check PRIVATE ${CMAKE_DL_LIBS})
tessary_warnings(cli_exit_thread_check)
add_dependencies(cli_status_frozen_server_test cli_exit_thread_check)
target_compile_definitions(cli_status_frozen_server_test PRIVATE
  TESSARY_EXIT_THREAD_CHECK="$<TARGET_FILE:cli_exit_thread_check>")
