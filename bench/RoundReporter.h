#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Compares two sides measured in the same run. Each side is registered once
// per round ("<name>/round:<r>"), the rounds alternating between the sides,
// so that both see the same machine; the report gives the min, median and
// max over the rounds of the per-round ratio, with the load average.
class RoundReporter : public benchmark::ConsoleReporter {
public:
    RoundReporter();

    void ReportRuns(const std::vector<Run>& runs) override;

    // ours / baseline of the time per iteration, round by round.
    void PrintTimeRatio(const char* label, const std::string& ours, const std::string& baseline) const;
    // ours / baseline of the iterations per second, round by round.
    void PrintRateRatio(const char* label, const std::string& ours, const std::string& baseline) const;

private:
    void PrintRatios(const char* label, std::vector<double> ratios) const;
    std::vector<double> Ratios(const std::string& ours, const std::string& baseline, bool rate) const;

    // Real time per iteration by side and round.
    std::map<std::string, std::map<int, double>> _times;
    double _loadAtStart[3] = {0, 0, 0};
};

// The name of a side's benchmark in round r.
std::string roundName(const std::string& side, int round);
