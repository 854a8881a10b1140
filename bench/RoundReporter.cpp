/*
 * Keeps the real time per iteration of every round-tagged run, keyed by side and round, while
 * still printing the usual console report. The Print methods pair up the two sides' rounds and
 * print the spread of their ratios, so they must be called after the runs have been reported.
 */
#include "bench/RoundReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kRoundTag = "/round:";

} // namespace

std::string roundName(const std::string& side, int round)
{
    return side + kRoundTag + std::to_string(round);
}

RoundReporter::RoundReporter()
{
    // On failure the load is marked -1, which prints as -1.00.
    if (getloadavg(_loadAtStart, 3) < 0)
        _loadAtStart[0] = _loadAtStart[1] = _loadAtStart[2] = -1;
}

void RoundReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        const std::string name = run.benchmark_name();
        const size_t tag = name.find(kRoundTag);
        if (tag == std::string::npos)
            continue;
        // atoi stops at the first non-digit, so "BM_X/engine/round:3/real_time" gives side
        // "BM_X/engine" and round 3.
        const int round = std::atoi(name.c_str() + tag + std::strlen(kRoundTag));
        // If the same side and round are reported again, the later time replaces the earlier one.
        _times[name.substr(0, tag)][round] = run.GetAdjustedRealTime();
    }
}

std::vector<double> RoundReporter::Ratios(const std::string& ours, const std::string& baseline, bool rate) const
{
    std::vector<double> ratios;
    const auto a = _times.find(ours);
    const auto b = _times.find(baseline);
    if (a == _times.end() || b == _times.end())
        return ratios;
    for (const auto& [round, time] : a->second) {
        const auto other = b->second.find(round);
        // Rounds missing on either side, or with a time of zero or less, are skipped, so no ratio
        // divides by zero.
        if (other == b->second.end() || time <= 0 || other->second <= 0)
            continue;
        // With ours at 2 ms and baseline at 4 ms, the time ratio is 0.5 and the rate ratio is 2.0.
        ratios.push_back(rate ? other->second / time : time / other->second);
    }
    return ratios;
}

void RoundReporter::PrintRatios(const char* label, std::vector<double> ratios) const
{
    if (ratios.empty()) {
        std::printf("%s: no complete round\n", label);
        return;
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    // With an even count the median is the mean of the two middle values, so {1.0, 1.2, 1.4, 1.6}
    // gives 1.3.
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    double load[3] = {-1, -1, -1};
    getloadavg(load, 3);
    std::printf("%s: min %.3f  median %.3f  max %.3f over %zu rounds (load average %.2f at start, %.2f now)\n", label,
                ratios.front(), median, ratios.back(), n, _loadAtStart[0], load[0]);
}

void RoundReporter::PrintTimeRatio(const char* label, const std::string& ours, const std::string& baseline) const
{
    PrintRatios(label, Ratios(ours, baseline, false));
}

void RoundReporter::PrintRateRatio(const char* label, const std::string& ours, const std::string& baseline) const
{
    PrintRatios(label, Ratios(ours, baseline, true));
}
