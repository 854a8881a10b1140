/*
 * Collects each repetition's counters, keyed by benchmark name with arguments and then by counter
 * name, and turns them into min / median / max summaries. ReportContext records the load average
 * as the runs begin. ReportRuns, called by the library, passes only per-repetition runs on to the
 * console and keeps the counters of those without an error. spread and printRatio read what was
 * kept, so they have something to print only after the runs, and printLoad compares the starting
 * load with the load when it is called.
 */
#include "bench/PairReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// "BM_Plain/16" for the runs of BM_Plain with argument 16.
std::string benchmarkKey(const benchmark::BenchmarkReporter::Run& run)
{
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

void readLoad(double (&load)[3])
{
    // getloadavg returns how many samples it filled; anything but 3, an error included, leaves all
    // three at -1, printed as -1.00.
    if (getloadavg(load, 3) != 3)
        load[0] = load[1] = load[2] = -1.0;
}

// The copy taken by value is sorted in place; callers pass a non-empty vector. For an even count
// the median is the mean of the middle two: 1, 2, 3, 4 gives 2.5.
PairReporter::Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    return {values.front(), median, values.back(), n};
}

// A time in the unit that suits it.
std::string duration(double milliseconds)
{
    char text[32];
    // For example, 1500 ms prints as "1.500 s" and 0.25 ms as "250.000 us".
    if (milliseconds >= 1000.0)
        std::snprintf(text, sizeof text, "%.3f s", milliseconds / 1000.0);
    else if (milliseconds >= 1.0)
        std::snprintf(text, sizeof text, "%.3f ms", milliseconds);
    else
        std::snprintf(text, sizeof text, "%.3f us", milliseconds * 1000.0);
    return text;
}

} // namespace

bool PairReporter::ReportContext(const Context& context)
{
    readLoad(_startLoad);
    return ConsoleReporter::ReportContext(context);
}

void PairReporter::ReportRuns(const std::vector<Run>& runs)
{
    // The summary lines take the place of the library's mean and deviation.
    std::vector<Run> repetitions;
    for (const Run& run : runs) {
        // Aggregate runs are dropped here, so the library's summary rows never print; repetitions
        // with an error still print but add no counters.
        if (run.run_type != Run::RT_Iteration)
            continue;
        repetitions.push_back(run);
        if (run.error_occurred)
            continue;
        std::map<std::string, std::vector<double>>& counters = _values[benchmarkKey(run)];
        for (const auto& [name, counter] : run.counters)
            counters[name].push_back(counter.value);
    }
    // A group of aggregates alone leaves nothing to print.
    if (!repetitions.empty())
        ConsoleReporter::ReportRuns(repetitions);
}

bool PairReporter::spread(const std::string& benchmark, const std::string& counter, Spread* out) const
{
    const auto found = _values.find(benchmark);
    if (found == _values.end())
        return false;
    const auto values = found->second.find(counter);
    if (values == found->second.end() || values->second.empty())
        return false;
    *out = spreadOf(values->second);
    return true;
}

void PairReporter::printRatio(const std::string& what, const std::string& benchmark, const char* label,
                              const char* sideA, const char* sideB, Compare compare) const
{
    Spread ratio;
    Spread a;
    Spread b;
    // All three counters must exist, or the line only says there was no complete run.
    if (!spread(benchmark, "ratio", &ratio) || !spread(benchmark, "a_ms", &a) || !spread(benchmark, "b_ms", &b)) {
        std::printf("%s: no complete run\n", what.c_str());
        return;
    }
    if (compare == Compare::Rate) {
        // Each repetition's ratio is inverted before the spread is taken, so min and max are the
        // smallest and largest rates: ratios 1.25 and 1.0 become rates 0.8 and 1.0. The side times
        // printed after it stay times.
        std::vector<double> rates = _values.at(benchmark).at("ratio");
        for (double& value : rates)
            value = 1.0 / value;
        ratio = spreadOf(rates);
    }
    std::printf("%s: %s = %.3f / %.3f / %.3fx (min / median / max of %zu interleaved runs); %s %s, %s %s (medians)",
                what.c_str(), label, ratio.min, ratio.median, ratio.max, ratio.count, sideA,
                duration(a.median).c_str(), sideB, duration(b.median).c_str());
    Spread cpuOver;
    Spread draws;
    // Appended only when the benchmark reported both counters; runPairs sets neither.
    if (spread(benchmark, "cpu_over_ms", &cpuOver) && spread(benchmark, "a_draws", &draws))
        std::printf("; CPU of %s over %s %.2f / %.2f / %.2f ms per frame; %s draw calls %.0f", sideA, sideB,
                    cpuOver.min, cpuOver.median, cpuOver.max, sideA, draws.median);
    Spread threadRatio;
    Spread threadA;
    Spread threadB;
    if (spread(benchmark, "thread_ratio", &threadRatio) && spread(benchmark, "a_thread_ms", &threadA)
        && spread(benchmark, "b_thread_ms", &threadB))
        std::printf("; main-thread CPU per frame %s / %s = %.3f / %.3f / %.3fx, %s %.2f / %.2f / %.2f ms, %s %.2f / "
                    "%.2f / %.2f ms",
                    sideA, sideB, threadRatio.min, threadRatio.median, threadRatio.max, sideA, threadA.min,
                    threadA.median, threadA.max, sideB, threadB.min, threadB.median, threadB.max);
    std::printf("\n");
}

void PairReporter::printLoad() const
{
    double now[3];
    readLoad(now);
    std::printf("load average (1, 5, 15 min) at start %.2f %.2f %.2f, at end %.2f %.2f %.2f\n", _startLoad[0],
                _startLoad[1], _startLoad[2], now[0], now[1], now[2]);
}
