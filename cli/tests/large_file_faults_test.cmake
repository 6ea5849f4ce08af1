# A pod server of its own, killed and restarted at chosen points of large-file writes and of a
# backup import (the time-out leaves room for the restarts and the wait on the login port).
tessary_test(cli_large_file_faults_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/large_file_faults_test.cpp ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
  LIBS cli_test_support pod_net_test_support TIMEOUT 480 RESOURCE_LOCK port4400
  WRAPPER ${TESSARY_PORT4400_LOCK} ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
add_dependencies(cli_large_file_faults_test pod_net_test_login)
