#pragma once
// How every benchmark program runs its benchmarks: the results on standard
// output as Google Benchmark prints them, each benchmark that stopped with an
// error named on standard error, and an exit code that fails `make bench`
// when one did (or when the filter left nothing to run).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace benchsupport {

class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred) {
                ++m_failures;
                std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    int Failures() const { return m_failures; }

private:
    int m_failures = 0;
};

// Runs the benchmarks the command line selects; 0 when all of them ran to their end.
inline int RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FailureCountingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0)
        std::fprintf(stderr, "no benchmark ran\n");
    return ran > 0 && reporter.Failures() == 0 ? 0 : 1;
}

} // namespace benchsupport
