#pragma once
// How every benchmark program runs its benchmarks: the results on standard
// output as Google Benchmark prints them, each benchmark that stopped with an
// error named on standard error, and an exit code that fails `make bench`
// when one did (or when the filter left nothing to run). A program may state
// speed targets, judged on the figures of its runs once all of them ran: each
// verdict is printed after the results, and a target missed fails the
// program, named, as an error does.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace benchsupport {

// The real time per iteration, in milliseconds, and the counters of each run
// that ended without an error, by the run's name as printed ("BM_Load/1";
// an aggregate of repetitions as "BM_Load/1/repeats:3_min").
class Figures {
public:
    void Add(const std::string& name, double milliseconds, std::map<std::string, double> counters)
    {
        m_runs[name] = {milliseconds, std::move(counters)};
    }
    std::optional<double> Milliseconds(const std::string& name) const
    {
        const auto found = m_runs.find(name);
        return found == m_runs.end() ? std::nullopt : std::optional<double>(found->second.milliseconds);
    }
    std::optional<double> Counter(const std::string& name, const std::string& counter) const
    {
        const auto found = m_runs.find(name);
        if (found == m_runs.end())
            return std::nullopt;
        const auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? std::nullopt : std::optional<double>(value->second);
    }

private:
    struct Run {
        double milliseconds;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Run> m_runs;
};

struct Verdict {
    enum class Outcome { Met, Missed, NotJudged };
    Outcome outcome;
    std::string text; // the target, the figures it was judged on
};
using Target = std::function<Verdict(const Figures&)>;

// The smallest of the repetitions' figures: the one least disturbed by the
// other work of a shared machine.
inline double Smallest(const std::vector<double>& values)
{
    double smallest = values.empty() ? 0.0 : values.front();
    for (double value : values)
        smallest = value < smallest ? value : smallest;
    return smallest;
}

class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++m_failures;
                std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            } else if (run.run_type == Run::RT_Iteration || run.aggregate_unit == benchmark::kTime) {
                std::map<std::string, double> counters;
                for (const auto& [name, counter] : run.counters)
                    counters[name] = counter.value;
                m_figures.Add(run.benchmark_name(),
                              run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3,
                              std::move(counters));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    int Failures() const { return m_failures; }
    const Figures& Results() const { return m_figures; }

private:
    int m_failures = 0;
    Figures m_figures;
};

// Runs the benchmarks the command line selects, then judges the targets; 0
// when all of them ran to their end and no target was missed. A target whose
// runs the filter left out is told as not judged.
inline int RunBenchmarks(int& argc, char** argv, const std::vector<Target>& targets = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FailureCountingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0)
        std::fprintf(stderr, "no benchmark ran\n");
    int missed = 0;
    for (const Target& target : targets) {
        const Verdict verdict = target(reporter.Results());
        const char* outcome = verdict.outcome == Verdict::Outcome::Met      ? "met"
                            : verdict.outcome == Verdict::Outcome::Missed ? "MISSED"
                                                                          : "not judged";
        std::printf("target %s: %s\n", outcome, verdict.text.c_str());
        if (verdict.outcome == Verdict::Outcome::Missed) {
            ++missed;
            std::fprintf(stderr, "target missed: %s\n", verdict.text.c_str());
        }
    }
    std::fflush(stdout);
    return ran > 0 && reporter.Failures() == 0 && missed == 0 ? 0 : 1;
}

} // namespace benchsupport
