#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, keeping each benchmark's median frame time, CPU time
// (the counter runFrames was given) and draw calls for the summary lines.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    struct Median {
        double frameMs = 0.0;
        double cpuMs = 0.0;
        double draws = 0.0;
    };

    explicit FrameReporter(std::string cpuCounter);

    void ReportRuns(const std::vector<Run>& runs) override;

    // Null when the benchmark reported no median.
    const Median* median(const std::string& function) const;

private:
    std::string _cpuCounter;
    std::map<std::string, Median> _medians;
};
