include(${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)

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

# lirano_test_binary(name folder): what every test binary shares. Its sources are compiled
# without optimisation: the test code is glue, and so it builds three times faster under the
# sanitizers; the code under test keeps its flags. ctest runs each of its suites in one process
# (cmake/TestSuites.cmake).
function(lirano_test_binary name folder)
  set(_paths ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
  file(WRITE ${_paths}.in
    "namespace testsupport {\n"
    "extern const char* const kTestFixtures = \"${CMAKE_SOURCE_DIR}/tests/${folder}/fixtures\";\n"
    "extern const char* const kFormulaStore = \"${CMAKE_BINARY_DIR}/formulas/\";\n"
    "extern const char* const kSourceDir = \"${CMAKE_SOURCE_DIR}/\";\n"
    "}\n")
  configure_file(${_paths}.in ${_paths} COPYONLY)
  target_sources(${name} PRIVATE ${_paths})
  target_link_libraries(${name} PRIVATE testmain)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -O0 -include tests/support/TestPaths.h)
  # The checks compare fields of packed records by reference (the assertion macros take their
  # operands that way); the code under test keeps the alignment check.
  if(LIRANO_SANITIZE MATCHES "undefined")
    target_compile_options(${name} PRIVATE -fno-sanitize=alignment)
  endif()
  lirano_test_suites(${name})
endfunction()

# lirano_test(name folder LIBS...): one test binary per code folder.
function(lirano_test name folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  lirano_test_binary(${name} ${folder})
endfunction()
