// Every bench runs in China time and without a display, like the tests, with the program's
// resources (the windows it makes are the program's own). After the tables, each figure that
// has a target is printed beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "resources/Resources.h"

namespace {

// Which counter of which bench is measured against which target.
struct TargetRule {
    // Compared with the start of the name, so "BM_ClientStart" also matches "BM_ClientStartCold"
    // runs.
    const char* prefix;  // of the bench's name
    const char* figure;
    const char* target;
    bool atLeast;        // false: at most
};

// A rule applies only to runs that carry both of its counters. Several rules may share a prefix,
// and each that applies adds its own line.
const TargetRule kTargetRules[] = {
    { "BM_LinkReceive", "ratio", "target", true },
    { "BM_InitialData", "receive_x", "target_x", false },
    { "BM_ClientStart", "times_recv", "target_x", false },
    { "BM_ClientStartCold", "resident_mib", "resident_target_mib", false },
    { "BM_ClientStartCold", "burst_kept_x", "burst_target_x", false },
    { "RunIndicator", "stored_x", "target_x", false },
    { "RunIndicator", "compiled_x", "target_x", false },
    { "BM_QuotePush", "total_ms", "target_ms", false },
    { "BM_DayChart", "repaint_ms", "target_ms", false },
    { "BM_CtpOrderRoundTrip", "first_x", "first_target_x", false },
    { "BM_CtpOrderRoundTrip", "trade_x", "trade_target_x", false },
    { "BM_CtpSustainedOrders", "first_p99_ms", "p99_target_ms", false },
    { "BM_CtpSustainedOrders", "cpu_end_x", "cpu_target_x", false },
    { "BM_BookSaveUnchanged", "caller_ms", "target_ms", false },
    { "BM_BookSaveOneOrder", "caller_ms", "caller_target_ms", false },
    { "BM_BookSaveOneOrder", "wait_ms", "wait_target_ms", false },
    { "BM_TriggerSendRecord", "added_p99_ms", "p99_target_ms", false },
    { "BM_TriggerSendRecord", "added_max_ms", "max_target_ms", false },
    { "BM_TriggerSendRecord", "synced_ms", "synced_target_ms", false },
};

// The console tables, and the targets after them (medians of repeated benches).
class CTargetReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    // Prints the usual table first, then turns each matching rule into a finished text line. The
    // lines are kept in m_Lines rather than printed, because more tables may follow; Finalize
    // prints them together.
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            // A plain run has no aggregate name and passes. Of the aggregates only the median
            // passes, so a mean or a standard deviation is not held against a target.
            if (!run.aggregate_name.empty() && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.str();
            for (const TargetRule& rule : kTargetRules) {
                // rfind with position 0 can match only at the very start, which makes it a prefix
                // test.
                if (name.rfind(rule.prefix, 0) != 0) continue;
                auto figure = run.counters.find(rule.figure), target = run.counters.find(rule.target);
                if (figure == run.counters.end() || target == run.counters.end()) continue;
                const double value = figure->second.value, limit = target->second.value;
                // Equality meets the target in both directions.
                const bool met = rule.atLeast ? value >= limit : value <= limit;
                // A figure far below a thousandth of its unit keeps its digits.
                char shown[32];
                // 0.00042 prints as 4.20e-04, where three decimals would show 0.000; 0.5 prints as
                // 0.500. Zero is excluded, so it stays 0.000.
                std::snprintf(shown, sizeof shown, value != 0 && std::fabs(value) < 0.001 ? "%9.2e" : "%9.3f", value);
                char line[256];
                std::snprintf(line, sizeof line, "%-40s %-11s %s   %s %-7g %s", name.c_str(), rule.figure, shown,
                              rule.atLeast ? "at least" : "at most ", limit, met ? "met" : "NOT MET");
                m_Lines.emplace_back(line);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // Without a matching rule no heading is printed either.
        if (m_Lines.empty()) return;
        std::printf("\nTargets (load average %s):\n", LoadAverage().c_str());
        for (const std::string& line : m_Lines) std::printf("  %s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    static std::string LoadAverage() {
        double load[3] {};
        // The return value is the number of samples filled in, so anything but 3 leaves some of
        // the array unset.
        if (getloadavg(load, 3) != 3) return "unknown";
        char text[64];
        std::snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
        return text;
    }

    std::vector<std::string> m_Lines;
};

}  // namespace

int main(int argc, char** argv) {
    // The zone overrides the caller's environment and is set before anything below can convert a
    // time.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // The last argument 0 keeps a platform the caller has already chosen. Qt reads the variable
    // when the application object is created, so it has to be set before EnsureApplication.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureApplication();
    RegisterResources();
    bool tabular = false;
    // Has to run before Initialize, which removes the flags it recognises from argv. The flag is
    // looked up by hand because a reporter made here does not get the library's own output
    // options.
    for (int i = 1; i < argc; ++i) tabular |= std::strcmp(argv[i], "--benchmark_counters_tabular=true") == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using Options = benchmark::ConsoleReporter::OutputOptions;
    // Colour codes are used only when standard output is a terminal, so redirected output stays
    // plain text.
    const int options = (tabular ? benchmark::ConsoleReporter::OO_Tabular : 0) | (isatty(1) ? benchmark::ConsoleReporter::OO_Color : 0);
    CTargetReporter reporter((Options)options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
