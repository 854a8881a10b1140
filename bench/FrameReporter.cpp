/*
 * Passes every run to the console report unchanged, then keeps each benchmark's median aggregate,
 * keyed by function name: its adjusted real time, the counter named at construction and
 * "draw_calls". A missing counter leaves that field at 0, and median() looks an entry up
 * afterwards.
 */
#include "bench/FrameReporter.h"

#include <utility>

FrameReporter::FrameReporter(std::string cpuCounter)
    : _cpuCounter(std::move(cpuCounter))
{
}

void FrameReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
            continue;
        // operator[] creates the entry on the first median for a function; a later median for the
        // same function overwrites it.
        Median& median = _medians[run.run_name.function_name];
        median.frameMs = run.GetAdjustedRealTime();
        const auto cpu = run.counters.find(_cpuCounter);
        if (cpu != run.counters.end())
            median.cpuMs = cpu->second.value;
        const auto draws = run.counters.find("draw_calls");
        if (draws != run.counters.end())
            median.draws = draws->second.value;
    }
}

const FrameReporter::Median* FrameReporter::median(const std::string& function) const
{
    const auto found = _medians.find(function);
    return found == _medians.end() ? nullptr : &found->second;
}
