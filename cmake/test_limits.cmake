# Each test's time limit, in proportion to its quiet cost. CTest reads this
# file after the test executables have listed their tests (it is the last of
# the build directory's test include files), so it sees every test by name,
# and it reads the costs when the tests run: an edited tests/ctest_costs.txt
# takes effect without configuring again.
#
# A test that costs c seconds alone may take QEL_TEST_LIMIT_FACTOR times c
# before it is stopped, never less than QEL_TEST_LIMIT_FLOOR: the test
# command runs as many tests at once as there are cores, and on a machine
# kept busy by twice as many other processes each test gets a third of a
# core or less, its threads waiting behind the others' at every barrier. A
# test the file does not list yet (a new one, or one renamed) is given the
# limit of a test of QEL_TEST_COST_UNLISTED seconds, somewhat more than a
# new program test should cost.
#
# Set by the file the configuration writes before it includes this one:
#   QEL_TEST_COSTS   the cost file: "<test> <runs> <seconds>" a line, as
#                    CTest's own cost file, which it also seeds
#   QEL_TEST_LISTS   the names of the variables listing each executable's tests
set(QEL_TEST_LIMIT_FACTOR 10)
if(DEFINED ENV{QEL_TEST_LIMIT_FACTOR})
  # A slower build (the sanitizers') or a refresh of the costs raises it.
  if(NOT "$ENV{QEL_TEST_LIMIT_FACTOR}" MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "QEL_TEST_LIMIT_FACTOR must be a whole number above 0: '$ENV{QEL_TEST_LIMIT_FACTOR}'")
  endif()
  set(QEL_TEST_LIMIT_FACTOR $ENV{QEL_TEST_LIMIT_FACTOR})
endif()
set(QEL_TEST_LIMIT_FLOOR 240)
set(QEL_TEST_COST_UNLISTED 30)

function(qel_test_limit cost out)
  math(EXPR limit "${QEL_TEST_LIMIT_FACTOR} * ${cost}")
  if(limit LESS QEL_TEST_LIMIT_FLOOR)
    set(limit ${QEL_TEST_LIMIT_FLOOR})
  endif()
  set(${out} ${limit} PARENT_SCOPE)
endfunction()

# The costs, in whole seconds rounded up (CMake's arithmetic is in integers).
if(EXISTS "${QEL_TEST_COSTS}")
  file(STRINGS "${QEL_TEST_COSTS}" qel_cost_lines)
  foreach(line IN LISTS qel_cost_lines)
    if(line MATCHES "^(.+) [0-9]+ ([0-9]+)(\\.[0-9]*)?$")
      set(test "${CMAKE_MATCH_1}")
      set(seconds ${CMAKE_MATCH_2})
      set(fraction "${CMAKE_MATCH_3}")
      if(fraction MATCHES "[1-9]")
        math(EXPR seconds "${seconds} + 1")
      endif()
      set("qel_cost_${test}" ${seconds})
    endif()
  endforeach()
endif()

qel_test_limit(${QEL_TEST_COST_UNLISTED} qel_unlisted_limit)
foreach(list IN LISTS QEL_TEST_LISTS)
  foreach(test IN LISTS ${list})
    if(DEFINED "qel_cost_${test}")
      qel_test_limit(${qel_cost_${test}} limit)
    else()
      set(limit ${qel_unlisted_limit})
    endif()
    set_tests_properties("${test}" PROPERTIES TIMEOUT ${limit})
  endforeach()
endforeach()
