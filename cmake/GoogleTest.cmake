# Native builds use the distribution's prebuilt GoogleTest; the Windows
# builds compile it from the distribution's sources with the cross compiler.
if(CMAKE_CROSSCOMPILING)
  set(BRINDLE_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources for cross builds")
  if(NOT EXISTS "${BRINDLE_GTEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources not found at ${BRINDLE_GTEST_SOURCE} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory("${BRINDLE_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/_googletest" EXCLUDE_FROM_ALL SYSTEM)
  # googletest's own build defines the GTest:: aliases.
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

option(BRINDLE_TEST_WHOLE_PROGRAMS
  "One CTest entry per test program instead of one per case (the sanitizer tree: a sanitized process takes seconds to start)" OFF)

# brindle_add_test(name SOURCES... LIBS ...): one test program per folder.
# Natively every case becomes its own CTest entry; under Wine the program
# runs whole, because starting a Windows process per case costs seconds,
# and so it does under the sanitizers.
function(brindle_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock brindle_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(CMAKE_CROSSCOMPILING OR BRINDLE_TEST_WHOLE_PROGRAMS)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
