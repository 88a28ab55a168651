// Edge feedback for libFuzzer from code that g++ instruments with -fsanitize-coverage=trace-pc:
// the runtime's own callback is weakened when the fuzz build copies it, and this one counts the
// calling places in the extra counters that libFuzzer reads after every input.
//
// LIRANO_FUZZ_PCS=FILE also writes every calling place seen to FILE at exit, one "module offset"
// a line (addr2line -e module offset names its source line): what a run over a corpus reached,
// to hold against another build's run over the same corpus.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((section("__libfuzzer_extra_counters"), used)) uint8_t g_Counters[1 << 16];

constexpr size_t kPlaces = 1 << 21;  // slots of the places seen, an open hash of their addresses
uintptr_t* g_pPlaces = nullptr;

void WritePlaces() {
    FILE* f = std::fopen(std::getenv("LIRANO_FUZZ_PCS"), "w");
    if (!f) return;
    for (size_t i = 0; i < kPlaces; ++i) {
        Dl_info info {};
        // The call's return address; the call itself is the byte before.
        if (g_pPlaces[i] && dladdr((void*)g_pPlaces[i], &info) && info.dli_fname)
            std::fprintf(f, "%s 0x%lx\n", info.dli_fname, (unsigned long)(g_pPlaces[i] - (uintptr_t)info.dli_fbase - 1));
    }
    std::fclose(f);
}

__attribute__((constructor(101), no_sanitize_coverage)) void StartPlaces() {
    if (!std::getenv("LIRANO_FUZZ_PCS")) return;
    g_pPlaces = (uintptr_t*)std::calloc(kPlaces, sizeof(uintptr_t));
    std::atexit(WritePlaces);
}

// Any thread; the builtins, not std::atomic, whose inline functions would be instrumented too.
__attribute__((no_sanitize_coverage)) void NotePlace(uintptr_t pc) {
    for (size_t i = (pc * 0x9E3779B97F4A7C15ull) >> 43;; i = (i + 1) & (kPlaces - 1)) {
        uintptr_t seen = __atomic_load_n(&g_pPlaces[i], __ATOMIC_RELAXED);
        if (seen == 0 && __atomic_compare_exchange_n(&g_pPlaces[i], &seen, pc, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) return;
        if (seen == pc) return;
    }
}

}  // namespace

extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_pc() {
    const uintptr_t pc = (uintptr_t)__builtin_return_address(0);
    g_Counters[(pc ^ (pc >> 12)) & 0xFFFF]++;
    if (g_pPlaces) NotePlace(pc);
}

// g++'s trace-cmp also reports float and double comparisons, which libFuzzer's runtime has no
// callbacks for: they give no guidance here.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
