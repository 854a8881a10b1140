#pragma once

// Two sides of a comparison run interleaved (ours, baseline, ours, ...), one
// timed run each per repetition, so that both see the same machine state;
// the summary gives min / median / max of the per-repetition ratio with the
// load average.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

class PairedReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                _seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e9;
        }
    }

    // The time of one registered run in seconds, or a negative value.
    double seconds(const std::string& name) const
    {
        const auto it = _seconds.find(name);
        return it == _seconds.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, double> _seconds;
};

// Registers a warm-up pair "<name>/warmup" (caches, first allocations; not
// in the ratios), then `repetitions` pairs named "<ours>/<i>" and
// "<baseline>/<i>", one iteration each, timed in real time.
inline void registerPairs(const std::string& ours, const std::string& baseline, int repetitions,
                          const std::function<void(benchmark::State&)>& runOurs,
                          const std::function<void(benchmark::State&)>& runBaseline)
{
    for (const auto& [name, body] : {std::make_pair(ours, runOurs), std::make_pair(baseline, runBaseline)})
        benchmark::RegisterBenchmark((name + "/warmup").c_str(), body)->Iterations(1)->UseRealTime();
    for (int i = 0; i < repetitions; ++i) {
        for (const auto& [name, body] : {std::make_pair(ours, runOurs), std::make_pair(baseline, runBaseline)}) {
            benchmark::RegisterBenchmark((name + "/" + std::to_string(i)).c_str(), body)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kNanosecond);
        }
    }
}

// Prints min / median / max of time(ours) / time(baseline) over the pairs
// (inverted for a throughput ratio), with the load average.
inline void printRatios(const PairedReporter& reporter, const std::string& what, const std::string& ours,
                        const std::string& baseline, int repetitions, bool throughput)
{
    std::vector<double> ratios;
    for (int i = 0; i < repetitions; ++i) {
        const double a = reporter.seconds(ours + "/" + std::to_string(i));
        const double b = reporter.seconds(baseline + "/" + std::to_string(i));
        if (a > 0 && b > 0)
            ratios.push_back(throughput ? b / a : a / b);
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0)
        load[0] = load[1] = load[2] = -1;
    if (ratios.empty()) {
        std::printf("%s: no complete pair\n", what.c_str());
        return;
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("%s over %zu interleaved pairs: min %.3fx, median %.3fx, max %.3fx (load average %.2f %.2f %.2f)\n",
                what.c_str(), n, ratios.front(), median, ratios.back(), load[0], load[1], load[2]);
}
