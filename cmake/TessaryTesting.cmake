# Settings the tests of every module share.

# A login listens on the client document's fixed port 4400, and ctest's resource lock holds only
# within one run: this file lock also keeps runs from other build trees on the machine out of the
# port meanwhile. Use it as a test's WRAPPER together with RESOURCE_LOCK port4400.
# -o: the lock stays with flock itself, so a server a test leaves behind cannot keep holding it.
set(TESSARY_PORT4400_LOCK flock -o -w 500 /tmp/tessary-port4400.lock)
# Runs a test inside a private D-Bus session with an unlocked gnome-keyring.
set(TESSARY_KEYRING_WRAPPER ${PROJECT_SOURCE_DIR}/testing/keyring/with-keyring.sh)
# Both, for tests that sign in and keep the login in the keyring (pod, UI kit and app tests).
set(pod_net_test_wrapper ${TESSARY_PORT4400_LOCK} ${TESSARY_KEYRING_WRAPPER})

# The shared pod servers in other layouts (pods at the server's root; access control policies),
# each started once per run by its fixture (pod_server_rootpod, pod_server_acp).
set(TESSARY_POD_SERVER_rootpod_INFO ${PROJECT_BINARY_DIR}/testing/pod-server/rootpod/pod-server.json)
set(TESSARY_POD_SERVER_acp_INFO ${PROJECT_BINARY_DIR}/testing/pod-server/acp/pod-server.json)

# tessary_test(NAME SOURCES... LIBS ... [LABELS ...] [ENV ...] [FIXTURES ...] [WRAPPER cmd...]
#              [RESOURCE_LOCK ...] [ZONES tz...] [TIMEOUT s])
# WRAPPER runs the test binary through a command (for example the keyring session script).
# Registers one GoogleTest executable as a single CTest test (one process per test binary keeps
# start-up costs down). Date-dependent tests pass ZONES to run once per time zone.
function(tessary_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;FIXTURES;ZONES;WRAPPER;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  tessary_warnings(${name})
  if(NOT T_ZONES)
    set(T_ZONES "")
  endif()
  set(zones ${T_ZONES})
  if(NOT zones)
    set(zones "-")
  endif()
  foreach(zone IN LISTS zones)
    set(test_name ${name})
    set(env ${T_ENV})
    if(NOT zone STREQUAL "-")
      string(REPLACE "/" "_" zone_tag ${zone})
      set(test_name ${name}.${zone_tag})
      list(APPEND env TZ=${zone})
    endif()
    add_test(NAME ${test_name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${env}")
    if(T_LABELS)
      set_tests_properties(${test_name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_RESOURCE_LOCK)
      set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
    endif()
    if(T_TIMEOUT)
      set_tests_properties(${test_name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    else()
      set_tests_properties(${test_name} PROPERTIES TIMEOUT 600)
    endif()
    if(T_FIXTURES)
      set_tests_properties(${test_name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
  endforeach()
endfunction()
