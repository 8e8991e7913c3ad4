# qel_library(<folder> <dependency folders...>)
# Builds src/<folder>/*.cpp and the sources of its sub-folders into the static
# library qel_<folder> (the program's entry, src/run/driver/, stays out: it
# belongs to the executable). Headers are included as "<folder>/<name>.h" or
# "<folder>/<sub>/<name>.h" (src/ is on the include path) and the shared module
# state as "<MODULE>.h" (include/ is on the include path).
function(qel_library folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/src/run/driver/")
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(qel_${folder} STATIC ${sources})
  target_include_directories(qel_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qel_${folder} PUBLIC OpenMP::OpenMP_CXX)
  foreach(dep ${ARGN})
    target_link_libraries(qel_${folder} PUBLIC qel_${dep})
  endforeach()
endfunction()

# The shared test support (tests/support/*.cpp, the tests' main among them),
# compiled once for every test executable. It also carries the precompiled
# header of GoogleTest and the standard headers the tests use, which every
# test executable reuses: parsing them took half the build of a test source.
function(qel_test_support)
  file(GLOB support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(qel_test_support STATIC ${support})
  target_include_directories(qel_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(qel_test_support PUBLIC qel_all GTest::gtest)
  target_compile_definitions(qel_test_support PUBLIC QEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             QEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_precompile_headers(qel_test_support PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdio> <cstdlib> <filesystem> <fstream> <functional>
    <map> <memory> <set> <sstream> <string> <vector>)
endfunction()

# qel_tests(<folder>): tests/<folder>/*.cpp into one GoogleTest executable,
# linked with the test support and every library and registered with CTest
# test by test. The tests run four threads that sleep rather than spin while
# they wait: on cores shared with other work, spinning threads make the many
# short parallel loops of a test on a small grid orders of magnitude slower.
# An executable lists its tests when CTest starts, within a minute: on a busy
# machine listing them took up to 4.7 s, near GoogleTest's default of 5 s,
# past which CTest ends without running any test.
function(qel_tests folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE qel_test_support qel_all GTest::gtest)
  target_precompile_headers(test_${folder} REUSE_FROM qel_test_support)
  gtest_discover_tests(test_${folder} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST test_${folder}_TESTS
                       PROPERTIES ENVIRONMENT "OMP_NUM_THREADS=4" ENVIRONMENT_MODIFICATION "OMP_WAIT_POLICY=set:PASSIVE")
  set_property(GLOBAL APPEND PROPERTY QEL_TEST_LISTS test_${folder}_TESTS)
endfunction()

# qel_test_limits(): after every qel_tests, gives each test a time limit in
# proportion to its quiet cost in tests/ctest_costs.txt (cmake/test_limits.cmake,
# read by CTest once the executables have listed their tests).
function(qel_test_limits)
  get_property(lists GLOBAL PROPERTY QEL_TEST_LISTS)
  set(file ${PROJECT_BINARY_DIR}/qel_test_limits.cmake)
  file(WRITE ${file}
       "set(QEL_TEST_COSTS [==[${PROJECT_SOURCE_DIR}/tests/ctest_costs.txt]==])\n"
       "set(QEL_TEST_LISTS ${lists})\n"
       "include([==[${PROJECT_SOURCE_DIR}/cmake/test_limits.cmake]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
