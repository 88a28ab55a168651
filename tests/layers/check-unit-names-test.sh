#!/usr/bin/env bash
# scripts/check-unit-names over a small planted tree: file-local names of two sources that may
# share a unit are named with both files; names inside classes and functions, members defined
# outside their class, names in other namespaces, sources compiled on their own and other
# binaries' or libraries' sources are not.
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
plant() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "$2" > "$tree/$1"; }
fail=0
expect() {  # expect STATUS "LINE" ...
  local status=$1; shift
  out=$(bash "$check" --all "$tree"); got=$?
  if [ "$got" != "$status" ]; then echo "exit $got, expected $status:"; echo "$out"; fail=1; fi
  for line in "$@"; do
    grep -qxF "$line" <<<"$out" || { echo "missing: $line"; echo "$out"; fail=1; }
  done
  [ "$(grep -c . <<<"$out")" = "$#" ] || { echo "expected $# lines:"; echo "$out"; fail=1; }
}
tail=' (they may share a unit: give one a name of its own)'

plant tests/CMakeLists.txt 'set(LIRANO_TEST_ALONE
  tests/market/AloneTest.cpp)'
plant cmake/Lirano.cmake 'set(LIRANO_UNITY_ALONE
  market/Alone.cpp)'
plant tests/market/QuoteTest.cpp 'namespace fs = std::filesystem;
namespace {
constexpr int16_t kKey = 7, kOther = 9;
struct Fixture { int kStep = 1; void Run(); };
void Fixture::Run() { int kLocal = 0; (void)kLocal; }
/* int kCommented = 1; */
}  // namespace
TEST(QuoteTest, Runs) { int kInTest = 2; (void)kInTest; }'
plant tests/market/BarTest.cpp 'namespace fs = std::filesystem;
namespace {
int kStep = 3;  // a member elsewhere, a file-local name here
void Run() {}
}'
plant tests/market/AloneTest.cpp 'namespace { constexpr int kKey = 1; }'
plant tests/pages/PageTest.cpp 'namespace { constexpr int kKey = 1; }'
plant market/Quote.cpp 'namespace {
constexpr int kMargin = 2;
}
int SharedHelper(int v) { return v; }
namespace market {
namespace {
int Clamp(int v) { return v; }
}  // namespace
}  // namespace market'
plant market/Bar.cpp 'namespace charts {
namespace {
int Clamp(int v) { return v; }
}
}
int kMargin = 4;  // not file-local: the linker has it'
plant market/Alone.cpp 'namespace { constexpr int kMargin = 1; }'
plant pages/Page.cpp 'static int Clamp(int v) { return v; }
namespace { constexpr int kMargin = 1; }'
expect 0

plant tests/market/sub/OrderTest.cpp 'namespace {

constexpr int16_t kKey = 8;
struct Fixture {};
}
static std::string Hex(int v) { return {}; }'
plant tests/market/HexTest.cpp 'std::string Hex(const char* p, int n) {
    return {};
}'
plant market/Ticks.cpp 'namespace market {
namespace {
double Clamp(double v) { return v; }
}
}
static const int kMargin = 1;'
expect 1 \
  "kKey: file-local in tests/market/QuoteTest.cpp tests/market/sub/OrderTest.cpp$tail" \
  "Fixture: file-local in tests/market/QuoteTest.cpp tests/market/sub/OrderTest.cpp$tail" \
  "Hex: file-local in tests/market/HexTest.cpp tests/market/sub/OrderTest.cpp$tail" \
  "market::Clamp: file-local in market/Quote.cpp market/Ticks.cpp$tail" \
  "kMargin: file-local in market/Quote.cpp market/Ticks.cpp$tail"
exit $fail
