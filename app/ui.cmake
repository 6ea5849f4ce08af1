# App: the finance tracker's screens and pages (C++ view-models + QML module Tessary.App) over
# AppCore and the UI kit.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Qml Quick QuickControls2)

file(GLOB app_ui_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pages/edit_fields/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/elements/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp)
list(FILTER app_ui_sources EXCLUDE REGEX "_test\\.cpp$")
file(GLOB app_ui_headers CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.h ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/pages/edit_fields/*.h ${CMAKE_CURRENT_SOURCE_DIR}/elements/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.h)
file(GLOB app_qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.qml
  ${CMAKE_CURRENT_SOURCE_DIR}/pages/edit_fields/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/elements/*.qml
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.qml)

qt_add_library(App SHARED)
qt_add_qml_module(App
  URI Tessary.App
  VERSION 1.0
  OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/Tessary/App
  SOURCES ${app_ui_sources} ${app_ui_headers}
  QML_FILES ${app_qml_files}
  RESOURCES assets/app_image.svg
)
target_include_directories(App PUBLIC ${PROJECT_SOURCE_DIR})
# The generated type registrations include the headers by file name.
target_include_directories(App PRIVATE screens pages pages/edit_fields elements shell)
target_link_libraries(App PUBLIC AppCore TessaryUiKit Qt6::Quick Qt6::QuickControls2)
tessary_warnings(App)

file(GLOB app_viewmodel_tests CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/pages/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/screens/*_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/elements/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/shell/*_test.cpp)
list(FILTER app_viewmodel_tests EXCLUDE REGEX "_server_test\\.cpp$")
if(app_viewmodel_tests)
  tessary_test(app_viewmodel_tests SOURCES ${app_viewmodel_tests}
    LIBS App ui_kit_test_main Qt6::Test ZONES UTC Australia/Sydney)
endif()

# The save path against the shared pod server, signed in inside a private keyring session.
file(GLOB app_server_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screens/*_server_test.cpp)
if(app_server_tests)
  tessary_test(app_save_path_test SOURCES ${app_server_tests} ${PROJECT_SOURCE_DIR}/pod/tests/test_main.cpp
    LIBS App pod_net_test_support pod_test_support FIXTURES pod_server RESOURCE_LOCK port4400 WRAPPER ${pod_net_test_wrapper})
  add_dependencies(app_save_path_test pod_net_test_login)
endif()

file(GLOB app_ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui_tests/*_test.cpp)
if(app_ui_tests)
  tessary_test(app_ui_tests SOURCES ${app_ui_tests}
    LIBS App ui_kit_test_main Qt6::Test)
  target_include_directories(app_ui_tests PRIVATE ${PROJECT_SOURCE_DIR}/ui_kit/tests)
  target_compile_definitions(app_ui_tests PRIVATE TESSARY_QML_IMPORT_DIR="${TESSARY_QML_IMPORT_DIR}")
endif()
