#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console report of paired benchmarks (see PairedRuns.h), keeping the
// min, median and max of every counter for the summary lines, and the load
// average when the runs started.
class PairReporter : public benchmark::ConsoleReporter {
public:
    struct Spread {
        double min = 0.0;
        double median = 0.0;
        double max = 0.0;
    };

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    // False when the benchmark (its name with arguments, such as
    // "BM_Plain/16") reported no such counter.
    bool spread(const std::string& benchmark, const std::string& counter, Spread* out) const;

    // One summary line: "<what>: <label> = min / median / max" of the ratio,
    // the median times of the two sides and, for GL frames, the CPU side a
    // spends over side b.
    void printRatio(const std::string& what, const std::string& benchmark, const char* label, const char* sideA,
                    const char* sideB, bool frames) const;
    // The load average when the runs started and now.
    void printLoad() const;

private:
    std::map<std::string, std::map<std::string, Spread>> _spreads;
    double _startLoad[3] = {-1.0, -1.0, -1.0};
};
