#include "bench/PairReporter.h"

#include "bench/PairedRuns.h"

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
    if (getloadavg(load, 3) != 3)
        load[0] = load[1] = load[2] = -1.0;
}

} // namespace

bool PairReporter::ReportContext(const Context& context)
{
    readLoad(_startLoad);
    return ConsoleReporter::ReportContext(context);
}

void PairReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Aggregate || run.error_occurred)
            continue;
        double Spread::*field = nullptr;
        if (run.aggregate_name == "min")
            field = &Spread::min;
        else if (run.aggregate_name == "median")
            field = &Spread::median;
        else if (run.aggregate_name == "max")
            field = &Spread::max;
        else
            continue;
        std::map<std::string, Spread>& counters = _spreads[benchmarkKey(run)];
        for (const auto& [name, counter] : run.counters)
            counters[name].*field = counter.value;
    }
}

bool PairReporter::spread(const std::string& benchmark, const std::string& counter, Spread* out) const
{
    const auto found = _spreads.find(benchmark);
    if (found == _spreads.end())
        return false;
    const auto value = found->second.find(counter);
    if (value == found->second.end())
        return false;
    *out = value->second;
    return true;
}

void PairReporter::printRatio(const std::string& what, const std::string& benchmark, const char* label,
                              const char* sideA, const char* sideB, bool frames) const
{
    Spread ratio;
    Spread a;
    Spread b;
    if (!spread(benchmark, "ratio", &ratio) || !spread(benchmark, "a_ms", &a) || !spread(benchmark, "b_ms", &b))
        return;
    std::printf("%s: %s = %.3f / %.3f / %.3fx (min / median / max of %d interleaved runs); %s %.3f ms, %s %.3f ms "
                "(medians)",
                what.c_str(), label, ratio.min, ratio.median, ratio.max, kPairRepetitions, sideA, a.median, sideB, b.median);
    Spread cpuOver;
    Spread draws;
    if (frames && spread(benchmark, "cpu_over_ms", &cpuOver) && spread(benchmark, "a_draws", &draws))
        std::printf("; CPU of %s over %s %.2f / %.2f / %.2f ms per frame; %s draw calls %.0f", sideA, sideB,
                    cpuOver.min, cpuOver.median, cpuOver.max, sideA, draws.median);
    std::printf("\n");
}

void PairReporter::printLoad() const
{
    double now[3];
    readLoad(now);
    std::printf("load average (1, 5, 15 min) at start %.2f %.2f %.2f, at end %.2f %.2f %.2f\n", _startLoad[0],
                _startLoad[1], _startLoad[2], now[0], now[1], now[2]);
}
