#pragma once
// Where a test binary finds the source tree, its folder's fixtures and the formula store the
// build compiled. Defined in a file generated for each binary, so that no test source carries
// a path of its clone and every clone shares the compiler cache. Included into every test
// source by the build.
namespace testsupport {

extern const char* const kTestFixtures;  // tests/<folder>/fixtures
extern const char* const kFormulaStore;  // the build's formulas/, with a trailing slash
extern const char* const kSourceDir;     // the source tree, with a trailing slash

}  // namespace testsupport

#define LIRANO_TEST_FIXTURES (::testsupport::kTestFixtures)
#define LIRANO_FORMULA_STORE (::testsupport::kFormulaStore)
#define LIRANO_SOURCE_DIR (::testsupport::kSourceDir)
