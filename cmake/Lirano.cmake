include(${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)

# Every code folder is one library made of the sources it holds. They compile a few to a unit
# (LIRANO_UNITY_BATCH, lirano_units below): most of a source's compile goes into the standard,
# Qt and platform headers, which a unit reads once. A program's Main.cpp and the sources listed
# in LIRANO_UNITY_ALONE (their file-local names or system headers clash with another's)
# compile on their own.
set(LIRANO_UNITY_BATCH 8 CACHE STRING "Library sources compiled as one unit (1: each on its own)")
set(LIRANO_UNITY_ALONE
  platform/net/Adapters.cpp platform/net/Internet.cpp platform/net/SingleInstance.cpp
  platform/net/detail/SocketSys.cpp
  resources/CompositeFieldDialog.cpp resources/Dialogs.cpp resources/DownloadDialogs.cpp
  resources/FormulaResources.cpp resources/NewsResources.cpp resources/OrderPanelDialogs.cpp
  resources/PageDialogs.cpp resources/SettingsDialogs.cpp resources/TradeDialogs.cpp
  trading/bar/TradeBarAccountMenu.cpp trading/bar/TradeBarArbitrage.cpp trading/bar/TradeBarOneClick.cpp
  trading/gateway/AccountGroupFile.cpp trading/panels/StopProfitDlg.cpp
  trading/bar/TradeBarConditional.cpp trading/bar/TradeBarGatewayAnswers.cpp
  trading/bar/TradeBarGatewayPackets.cpp trading/bar/TradeBarMessages.cpp
  trading/bar/TradeBarMouse.cpp trading/bar/TradeBarOrderEntry.cpp trading/bar/TradeBarQueries.cpp
  trading/book/CtpAccountMerge.cpp trading/dialogs/TradeConfirmDlg.cpp
  trading/dialogs/TradeLoginDialog.cpp trading/list/TradeListActions.cpp
  trading/panels/OrderPanelOpen.cpp trading/panels/MultiAccountOrderPanel.cpp
  market/DataPackages.cpp formula/FormulaEditorDlg.cpp shell/CompositeFieldDialog.cpp)
# A unit includes its sources as headers, so gcc warns of every type in an unnamed namespace
# that another type uses: hundreds of lines that hide the real warnings.
add_compile_options(-Wno-subobject-linkage)
function(lirano_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(_alone ${LIRANO_UNITY_ALONE})
  foreach(src IN LISTS _srcs)
    if(src MATCHES "/Main\\.cpp$")
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${src})
      list(APPEND _alone ${_rel})
    endif()
  endforeach()
  file(RELATIVE_PATH _name ${CMAKE_SOURCE_DIR} ${dir})
  string(REPLACE "/" "_" _name "${_name}")
  lirano_units(_srcs ${_name} "${LIRANO_UNITY_BATCH}" "${_alone}" ${_srcs})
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
  # Linked at a fixed address: as a position-independent executable a sanitizer-built test
  # binary has its loader apply over a million relocations (the sanitizer's records of every
  # global) at each start, half its start-up, and ctest starts one per suite.
  target_link_options(${name} PRIVATE -no-pie)
  # The checks compare fields of packed records by reference (the assertion macros take their
  # operands that way); the code under test keeps the alignment check.
  if(LIRANO_SANITIZE MATCHES "undefined")
    target_compile_options(${name} PRIVATE -fno-sanitize=alignment)
  endif()
  lirano_test_suites(${name})
endfunction()

# Test sources compile a few to a unit: at -O0 under the sanitizers most of a test file's
# compile goes into the code of gtest's templates and the headers' inline functions, which a
# batch emits once (four market test files: 28 CPU-seconds alone, 12 as one unit). The batch
# files include the sources by their path in the tree, so that clones share the compiler cache;
# a source listed in LIRANO_TEST_ALONE compiles on its own.
set(LIRANO_TEST_BATCH 6 CACHE STRING "Test sources compiled as one unit (1: each on its own)")

# lirano_test_units(out name SOURCES...): the units that compile the test binary's sources.
function(lirano_test_units out name)
  lirano_units(_units ${name} "${LIRANO_TEST_BATCH}" "${LIRANO_TEST_ALONE}" ${ARGN})
  set(${out} ${_units} PARENT_SCOPE)
endfunction()

# lirano_units(out name BATCH ALONE SOURCES...): the sources, those not in the list ALONE
# (paths in the tree) put BATCH to a unit; the units include them by their path in the tree, so
# that clones share the compiler cache.
function(lirano_units out name batch alone)
  set(_units "")
  set(_batches "")
  set(_text "")
  set(_count 0)
  set(_srcs ${ARGN})
  list(SORT _srcs)
  foreach(src IN LISTS _srcs)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${src})
    list(APPEND _units ${src})
    if(batch LESS_EQUAL 1 OR _rel IN_LIST alone)
      continue()
    endif()
    # Still listed, for the IDEs; the unit compiles it.
    set_source_files_properties(${src} PROPERTIES HEADER_FILE_ONLY ON)
    string(APPEND _text "#include \"${_rel}\"\n")
    math(EXPR _count "${_count} + 1")
    if(_count EQUAL batch)
      list(APPEND _batches "${_text}")
      set(_text "")
      set(_count 0)
    endif()
  endforeach()
  if(_count GREATER 0)
    list(APPEND _batches "${_text}")
  endif()
  set(_index 0)
  foreach(text IN LISTS _batches)
    set(_unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_units/unit${_index}.cpp)
    file(WRITE ${_unit}.in "${text}")
    configure_file(${_unit}.in ${_unit} COPYONLY)
    list(APPEND _units ${_unit})
    math(EXPR _index "${_index} + 1")
  endforeach()
  set(${out} ${_units} PARENT_SCOPE)
endfunction()

# lirano_test(name folder LIBS...): one test binary per code folder.
function(lirano_test name folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(LIRANO_TEST_SHARED)
    list(REMOVE_ITEM _srcs ${LIRANO_TEST_SHARED})
  endif()
  if(NOT _srcs)
    return()
  endif()
  lirano_test_units(_srcs ${name} ${_srcs})
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  lirano_test_binary(${name} ${folder})
endfunction()
