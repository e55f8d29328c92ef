# Read by ctest as it starts, once for each GoogleTest binary; engine_tests
# sets E_NAME, E_BINARY, E_LAUNCHER, E_SHARDS, E_ENVIRONMENT and E_PROPERTIES
# before it.
#
# A whole run takes each binary in E_SHARDS entries ("core_tests/1" ...), one
# process each, split by GoogleTest's own sharding: a process per test case
# starts the sanitizers and registers every class once for each of some 1,400
# cases, which costs more than most tests do. A shard prints only what fails,
# each failure under its Suite.Case name.
#
# A run that picks tests (-R, -E, -I, --rerun-failed) gets one entry per test
# case instead, named Suite.Case as GoogleTest names it, so that
# "ctest -R Suite" or "ctest -R Suite.Case" runs just those. ctest tells the
# scripts it reads nothing of its options: they come from its command line.
# Every entry is labelled with its binary: "ctest -L core_tests" runs one
# binary's shards.

function(_e_picks_tests out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT EXISTS /proc/self/cmdline)
    return()
  endif()
  file(READ /proc/self/cmdline hex HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(options "")
  foreach(option -R -E -I --tests-regex --exclude-regex --tests-information --rerun-failed)
    string(HEX "${option}" h)
    list(APPEND options ${h})
  endforeach()
  # Arguments end in a zero byte; each is compared in its hex form.
  set(arg "")
  foreach(b ${bytes})
    if(NOT b STREQUAL "00")
      string(APPEND arg "${b}")
      continue()
    endif()
    foreach(h ${options})
      string(FIND "${arg}" "${h}" at)
      if(at EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
    set(arg "")
  endforeach()
endfunction()

_e_picks_tests(picks)
if(picks)
  execute_process(COMMAND ${E_BINARY} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    # Shown as a failing entry, in the binary's own words.
    add_test("${E_NAME}/listing" ${E_BINARY} --gtest_list_tests)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line ${lines})
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^([^ ]+)$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)$")
      set(test "${suite}${CMAKE_MATCH_1}")
      add_test("${test}" ${E_LAUNCHER} ${E_BINARY} "--gtest_filter=${test}")
      set_tests_properties("${test}" PROPERTIES ENVIRONMENT "${E_ENVIRONMENT}" LABELS ${E_NAME} ${E_PROPERTIES})
    endif()
  endforeach()
else()
  foreach(i RANGE 1 ${E_SHARDS})
    math(EXPR index "${i} - 1")
    add_test("${E_NAME}/${i}" ${E_LAUNCHER} ${E_BINARY} --gtest_brief=1)
    set_tests_properties("${E_NAME}/${i}" PROPERTIES ENVIRONMENT
      "${E_ENVIRONMENT};GTEST_TOTAL_SHARDS=${E_SHARDS};GTEST_SHARD_INDEX=${index}" LABELS ${E_NAME} ${E_PROPERTIES})
  endforeach()
endif()
