# GoogleTest: Debian's libgtest-dev natively; for the Windows builds the same
# sources that Debian's googletest package installs, built with our toolchain.
if(WIN32)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # googletest's own CMake defines the GTest:: aliases.
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/TovrikResources.cmake)

# Test sources compile without optimisation whatever the build type: at -O2
# they took two thirds of an optimised build's compile time, and the code they
# test (the layers' libraries) keeps the build type's own flags.
add_library(tovrik_test_options INTERFACE)
if(NOT MSVC)
  target_compile_options(tovrik_test_options INTERFACE -O0)
endif()

# One precompiled header for every test source: GoogleTest and the standard
# headers most tests include, parsed once per build instead of once per
# source. Its host is an executable, so that it has the tests' code-generation
# flags (-fPIE, not a library's -fPIC).
if(TOVRIK_BUILD_TESTS)
  add_executable(tovrik_test_pch ${CMAKE_CURRENT_LIST_DIR}/TovrikTestPch.cpp)
  target_link_libraries(tovrik_test_pch PRIVATE tovrik_options tovrik_test_options GTest::gtest)
  target_precompile_headers(tovrik_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <atomic> <chrono> <filesystem> <fstream> <functional> <map> <memory> <mutex>
    <sstream> <string> <thread> <vector>)
endif()

# tovrik_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [COST seconds] [NO_MAIN])
# COST: ctest starts the tests of executables with a higher cost first.
# One test executable; natively every GoogleTest case becomes a ctest test, under
# Wine the program is one ctest test that runs all its cases. It links the
# layer its folder tests (tovrik_test_layer, set by the folder) and LIBS.
# MACHINE_REGISTRY: its cases write the machine's registry (under Wine, the
# prefix's, shared by every test program), so no two such cases run at once.
function(tovrik_add_test)
  cmake_parse_arguments(T "NO_MAIN;MACHINE_REGISTRY" "NAME;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${tovrik_test_layer} tovrik_options tovrik_test_options GTest::gtest ${T_LIBS})
  if(NOT T_NO_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_precompile_headers(${T_NAME} REUSE_FROM tovrik_test_pch)
  # Windows: version resource, manifest and string table, as the product has them.
  tovrik_add_windows_resources(${T_NAME})
  set(props)
  if(T_COST)
    list(APPEND props COST ${T_COST})
  endif()
  if(T_MACHINE_REGISTRY)
    list(APPEND props RESOURCE_LOCK tovrik_machine_registry)
  endif()
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    # Under Wine a process costs about 0.4 s of CPU to start and end, more than
    # most cases take: one process runs all the program's cases (ctest runs it
    # through the Wine wrapper, the cross-compiling emulator), and its output
    # names each failed case.
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 900 ${props})
    if(T_LABELS)
      # Quoted apart: a list of labels would split among the property pairs.
      set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
  else()
    # An empty LABELS value would swallow the next property name.
    if(T_LABELS)
      list(APPEND props LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 30
      PROPERTIES TIMEOUT 300 ${props})
  endif()
endfunction()
