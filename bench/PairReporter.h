#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report of paired benchmarks (see PairedRuns.h): shows every
// repetition, keeps its counters, and prints the summary lines, min /
// median / max over the repetitions, with the load average when the runs
// started.
class PairReporter : public benchmark::ConsoleReporter {
public:
    struct Spread {
        double min = 0.0;
        double median = 0.0;
        double max = 0.0;
        size_t count = 0;
    };

    // What a ratio compares: the sides' times (a / b), or their rates, work
    // per second (b's time / a's time).
    enum class Compare { Time, Rate };

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    // False when the benchmark (its name with arguments, such as
    // "BM_Plain/16") reported no such counter.
    bool spread(const std::string& benchmark, const std::string& counter, Spread* out) const;

    // One summary line: "<what>: <label> = min / median / max" of the ratio,
    // the median times of the two sides and, for GL frames, the CPU side a
    // spends over side b and a's draw calls.
    void printRatio(const std::string& what, const std::string& benchmark, const char* label, const char* sideA,
                    const char* sideB, Compare compare = Compare::Time) const;
    // The load average when the runs started and now.
    void printLoad() const;

private:
    // The counters of every repetition, by benchmark and counter name.
    std::map<std::string, std::map<std::string, std::vector<double>>> _values;
    double _startLoad[3] = {-1.0, -1.0, -1.0};
};

// A benchmark program's whole run: the library reads its arguments (1 for
// one it does not know), the selected benchmarks run through a PairReporter,
// the load average is printed, then printRatios(reporter) prints the
// comparisons.
template <class PrintRatios>
int runPairedBenchmarks(int argc, char** argv, PrintRatios printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printLoad();
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
