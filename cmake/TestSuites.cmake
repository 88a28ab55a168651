# ctest runs each test suite of a test binary in one process (--gtest_filter=Suite.*): a
# sanitizer-built process costs about a second to start and to check for leaks at its exit,
# far more than most tests. tests/TestMain.cpp puts back what a test may leave behind in the
# process before the next one runs.
#
# A test that must have a fresh process of its own (one-time set-up of the process is what it
# checks) ends its name in _OwnProcess: it gets a ctest entry of its own, and its suite's entry
# leaves it out. Nothing else is declared anywhere: the suites are read from the binary after
# each link, so a new test file or suite runs as soon as it is built.
#
# A binary whose every test needs a process of its own (the integration tests) says so with
# the target property LIRANO_EACH_TEST_ALONE.
#
# The ctest entries are named folder:Suite (ctest -R market:InitData); each is labelled with
# its binary (ctest -L market_tests) and costs as many tests as it holds, so that the longest
# suites start first.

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
    elseif(line MATCHES "^  ([^ ]+)$")
      set(test "${CMAKE_MATCH_1}")
      if(EACH_ALONE OR test MATCHES "_OwnProcess(/[0-9]+)?$")
        list(APPEND alone_${suite} "${test}")
      else()
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE "_tests$" "" folder "${TARGET}")
  set(script "")
  foreach(suite IN LISTS suites)
    set(props "LABELS ${TARGET}")
    if(count_${suite} GREATER 0)
      set(exclude "")
      foreach(test IN LISTS alone_${suite})
        if(exclude)
          string(APPEND exclude ":${suite}.${test}")
        else()
          set(exclude "-${suite}.${test}")
        endif()
      endforeach()
      string(APPEND script
        "add_test([==[${folder}:${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*${exclude}]==])\n"
        "set_tests_properties([==[${folder}:${suite}]==] PROPERTIES ${props} COST ${count_${suite}})\n")
    endif()
    foreach(test IN LISTS alone_${suite})
      string(APPEND script
        "add_test([==[${folder}:${suite}.${test}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
        "set_tests_properties([==[${folder}:${suite}.${test}]==] PROPERTIES ${props} COST 1)\n")
    endforeach()
  endforeach()
  file(WRITE "${OUT}" "${script}")
  return()
endif()

# lirano_test_suites(target): the binary's suites become ctest entries.
function(lirano_test_suites target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${list_file}
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D TARGET=${target} -D EACH_ALONE=$<BOOL:$<TARGET_PROPERTY:${target},LIRANO_EACH_TEST_ALONE>>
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
