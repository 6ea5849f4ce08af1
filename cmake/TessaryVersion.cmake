# The one version string: the project's version, the number of commits and the revision
# (0.1.0+362.g5ef050e). The program, the terminal companion and the package all show it.
execute_process(COMMAND git rev-list --count HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE TESSARY_BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND git rev-parse --short=7 HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE tessary_revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT TESSARY_BUILD_NUMBER)
  set(TESSARY_BUILD_NUMBER 0)
endif()
set(TESSARY_FULL_VERSION "${PROJECT_VERSION}+${TESSARY_BUILD_NUMBER}")
if(tessary_revision)
  string(APPEND TESSARY_FULL_VERSION ".g${tessary_revision}")
endif()
# A new commit changes the version: configure again when HEAD moves.
if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND git rev-parse --git-path logs/HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE tessary_head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(tessary_head_log)
    get_filename_component(tessary_head_log ${tessary_head_log} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    if(EXISTS ${tessary_head_log})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tessary_head_log})
    endif()
  endif()
endif()
# For the package script.
file(WRITE ${PROJECT_BINARY_DIR}/tessary-version.txt "${TESSARY_FULL_VERSION}\n")
