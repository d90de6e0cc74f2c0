# ov_package(NAME <target> DIR <dir> [SRC <dir>] [LABEL <ctest label>] [DEPS ...] [TEST_DEPS ...]
#            [EXCLUDE ...] [TEST_EXCLUDE ...])
# One static library from <src>/**.cpp (default <dir>/src) with public headers in <dir>/include,
# and one GoogleTest program from <dir>/tests/**.cpp whose tests carry the package's CTest label.
# Sources are globbed so that parallel work on a package never edits one list.
function(ov_package)
  cmake_parse_arguments(P "" "NAME;DIR;SRC;LABEL" "DEPS;TEST_DEPS;EXCLUDE;TEST_EXCLUDE" ${ARGN})
  if(NOT P_SRC)
    set(P_SRC "${P_DIR}/src")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${P_SRC}/*.cpp")
  foreach(ex IN LISTS P_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(sources)
    add_library(${P_NAME} STATIC ${sources})
    target_include_directories(${P_NAME} PUBLIC "${P_DIR}/include" PRIVATE "${P_SRC}")
    target_link_libraries(${P_NAME} PUBLIC ${P_DEPS} PRIVATE ov_warnings)
  else()
    # A package with no sources yet is headers and dependencies only.
    add_library(${P_NAME} INTERFACE)
    target_include_directories(${P_NAME} INTERFACE "${P_DIR}/include")
    target_link_libraries(${P_NAME} INTERFACE ${P_DEPS})
  endif()

  if(OV_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${P_DIR}/tests/*.cpp")
    foreach(ex IN LISTS P_TEST_EXCLUDE)
      list(FILTER tests EXCLUDE REGEX "${ex}")
    endforeach()
    if(tests)
      add_executable(${P_NAME}_tests ${tests})
      target_include_directories(${P_NAME}_tests PRIVATE "${P_SRC}" "${P_DIR}/tests")
      target_link_libraries(${P_NAME}_tests PRIVATE ${P_NAME} ${P_TEST_DEPS} GTest::gtest_main GTest::gmock ov_warnings)
      target_compile_definitions(${P_NAME}_tests PRIVATE
        OV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" OV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${P_NAME}_tests
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
        PROPERTIES LABELS ${P_LABEL})
    endif()
  endif()
endfunction()
