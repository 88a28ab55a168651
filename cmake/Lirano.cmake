# Every code folder is one library made of the sources it holds.
function(lirano_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# lirano_library(name BELOW...): the calling folder's sources (and its sub-folders') as one
# static library over the folders below it; nothing is made while the folder has no sources yet.
function(lirano_library name)
  lirano_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR})
  list(FILTER _srcs EXCLUDE REGEX ".*/Main\\.cpp$")
  if(NOT _srcs)
    return()
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC platform ${ARGN})
endfunction()

# lirano_test(name folder LIBS...): one test binary per code folder; ctest runs each test in
# its own process so that the program's globals start fresh.
function(lirano_test name folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs} ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    LIRANO_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/${folder}/fixtures")
  # The checks compare fields of packed records by reference (the assertion macros take their
  # operands that way); the code under test keeps the alignment check.
  if(LIRANO_SANITIZE MATCHES "undefined")
    target_compile_options(${name} PRIVATE -fno-sanitize=alignment)
  endif()
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60)
endfunction()
