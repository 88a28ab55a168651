# ctest runs a few whole test suites of a test binary in one process (--gtest_filter=A.*:B.*),
# LIRANO_TEST_GROUP tests or a little more: a sanitizer-built process costs about a second to
# start and to check for leaks at its exit, far more than most tests. tests/TestMain.cpp puts
# back what a test may leave behind in the process before the next one runs.
#
# A test that must have a fresh process of its own (one-time set-up of the process is what it
# checks, or it runs long beside the others) ends its name in _OwnProcess (before its parameter's
# number or name): it gets a ctest entry of its own, and its suite's entry leaves it out. Nothing else is declared anywhere: the suites are read from the binary after
# each link, so a new test file or suite runs as soon as it is built.
#
# A binary whose every test needs a process of its own (the integration tests) says so with
# the target property LIRANO_EACH_TEST_ALONE.
#
# The ctest entries are named folder:SuiteA+SuiteB (ctest -R 'market:.*InitData'); each is
# labelled with its binary (ctest -L market_tests) and costs as many tests as it holds, so that
# the longest start first.

set(_lirano_suites_script ${CMAKE_CURRENT_LIST_FILE})

if(CMAKE_SCRIPT_MODE_FILE)
  # Run after a link: EXE, TARGET and OUT given on the command line.
  execute_process(COMMAND "${EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${listing}")
  endif()
  # A parameter's printed value follows a '#'; brackets and semicolons would upset the lists.
  string(REGEX REPLACE "[ \t]*#[^\n]*" "" listing "${listing}")
  string(REGEX REPLACE "[][;]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
      set(alone_${suite} "")
    elseif(line MATCHES "^  DISABLED_" OR suite MATCHES "^DISABLED_")
      # Run only when a test starts it itself (--gtest_also_run_disabled_tests): no entry.
    elseif(line MATCHES "^  ([^ ]+)$")
      set(test "${CMAKE_MATCH_1}")
      if(EACH_ALONE OR test MATCHES "_OwnProcess(/[A-Za-z0-9_]+)?$")
        list(APPEND alone_${suite} "${test}")
      else()
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE "_tests$" "" folder "${TARGET}")
  # Suites in the order the binary lists them (mostly a source's suites side by side) go to one
  # entry until it holds GROUP tests; a test that needs a process of its own gets an entry.
  set(script "")
  set(group "")
  set(group_count 0)
  set(group_filter "")
  set(group_exclude "")
  foreach(suite IN LISTS suites ITEMS "")
    if(group AND (suite STREQUAL "" OR group_count GREATER_EQUAL GROUP))
      string(APPEND script
        "add_test([==[${folder}:${group}]==] [==[${EXE}]==] [==[--gtest_filter=${group_filter}${group_exclude}]==])\n"
        "set_tests_properties([==[${folder}:${group}]==] PROPERTIES LABELS ${TARGET} COST ${group_count})\n")
      set(group "")
      set(group_count 0)
      set(group_filter "")
      set(group_exclude "")
    endif()
    if(suite STREQUAL "")
      break()
    endif()
    if(count_${suite} GREATER 0)
      if(group)
        string(APPEND group "+${suite}")
        string(APPEND group_filter ":${suite}.*")
      else()
        set(group "${suite}")
        set(group_filter "${suite}.*")
      endif()
      math(EXPR group_count "${group_count} + ${count_${suite}}")
      foreach(test IN LISTS alone_${suite})
        if(group_exclude)
          string(APPEND group_exclude ":${suite}.${test}")
        else()
          set(group_exclude "-${suite}.${test}")
        endif()
      endforeach()
    endif()
    foreach(test IN LISTS alone_${suite})
      string(APPEND script
        "add_test([==[${folder}:${suite}.${test}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
        "set_tests_properties([==[${folder}:${suite}.${test}]==] PROPERTIES LABELS ${TARGET} COST 1)\n")
    endforeach()
  endforeach()
  file(WRITE "${OUT}" "${script}")
  return()
endif()

set(LIRANO_TEST_GROUP 40 CACHE STRING "Tests of whole suites one ctest entry runs in one process (1: a suite each)")

# lirano_test_suites(target): the binary's suites become ctest entries.
function(lirano_test_suites target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${list_file}
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D TARGET=${target}
            -D GROUP=${LIRANO_TEST_GROUP} -D EACH_ALONE=$<BOOL:$<TARGET_PROPERTY:${target},LIRANO_EACH_TEST_ALONE>>
            -D OUT=${list_file} -P ${_lirano_suites_script}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
