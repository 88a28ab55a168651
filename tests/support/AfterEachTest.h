#pragma once
// ctest runs a whole test suite in one process (cmake/TestSuites.cmake). What a test may leave
// changed in the process is put back after every test by the resets listed here, so that the
// next test starts as a fresh process would; a fixture still puts back what it changes.
#include <functional>

namespace testsupport {

// Runs reset after every test, in the order added (static initialisers add them).
void AfterEachTest(std::function<void()> reset);

}  // namespace testsupport
