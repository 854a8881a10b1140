#pragma once

#include <cstdint>
#include <vector>

// The weighted choice among the entries of one kind in a prototype's
// animation or sound-event list: each entry weighs its weight + 1 (so 0
// still counts), and a draw of the shared generator (0 to 32767) chooses
// the first entry whose running sum reaches draw x total / 32767, taken in
// single precision.
namespace WeightedPick {

constexpr float kDrawMaximum = 32767.0f;

// What the choice takes when rounding leaves the target above every sum.
enum class Overrun { kFirst, kLast };

template <typename Entry>
int CountKind(const std::vector<Entry>& entries, int32_t kind)
{
    int count = 0;
    for (const Entry& entry : entries)
        count += entry.kind == kind ? 1 : 0;
    return count;
}

// Null when no entry has the kind.
template <typename Entry>
const Entry* Choose(const std::vector<Entry>& entries, int32_t kind, int draw, Overrun overrun)
{
    const Entry* first = nullptr;
    const Entry* last = nullptr;
    int64_t total = 0;
    for (const Entry& entry : entries) {
        if (entry.kind != kind)
            continue;
        total += static_cast<int64_t>(entry.weight) + 1;
        if (!first)
            first = &entry;
        last = &entry;
    }
    if (!first)
        return nullptr;
    const float target = static_cast<float>(draw) * static_cast<float>(total) / kDrawMaximum;
    int64_t sum = 0;
    for (const Entry& entry : entries) {
        if (entry.kind != kind)
            continue;
        sum += static_cast<int64_t>(entry.weight) + 1;
        if (static_cast<float>(sum) >= target)
            return &entry;
    }
    return overrun == Overrun::kFirst ? first : last;
}

} // namespace WeightedPick
