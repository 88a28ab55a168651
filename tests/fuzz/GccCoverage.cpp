// Edge feedback for libFuzzer from code that g++ instruments with -fsanitize-coverage=trace-pc:
// the runtime's own callback is weakened when the fuzz build copies it, and this one counts the
// calling places in the extra counters that libFuzzer reads after every input.
#include <cstdint>

namespace {

__attribute__((section("__libfuzzer_extra_counters"), used)) uint8_t g_Counters[1 << 16];

}  // namespace

extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_pc() {
    const uintptr_t pc = (uintptr_t)__builtin_return_address(0);
    g_Counters[(pc ^ (pc >> 12)) & 0xFFFF]++;
}

// g++'s trace-cmp also reports float and double comparisons, which libFuzzer's runtime has no
// callbacks for: they give no guidance here.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
