#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One bonus of a modifier on a numbered parameter.
struct ParamBonus {
    enum Kind : int32_t { kSet = 0, kAdd = 1, kPercent = 2 };

    int32_t parameter = 0;
    int32_t kind = kSet;
    float value = 0.0f;

    bool operator==(const ParamBonus&) const = default;
};

// The order bonus lists keep: by parameter, then other kinds, percent, add,
// set, so that a set bonus applied last wins and percents scale the base.
inline int BonusKindRank(int32_t kind)
{
    switch (kind) {
    case ParamBonus::kPercent: return 1;
    case ParamBonus::kAdd: return 2;
    case ParamBonus::kSet: return 3;
    default: return 0;
    }
}

inline bool CompareBonuses(const ParamBonus& left, const ParamBonus& right)
{
    if (left.parameter != right.parameter)
        return left.parameter < right.parameter;
    return BonusKindRank(left.kind) < BonusKindRank(right.kind);
}

// One bonus on a start value: set, add, or multiply by 1 + value / 100.
inline double ApplyBonus(const ParamBonus& bonus, double value)
{
    switch (bonus.kind) {
    case ParamBonus::kSet: return bonus.value;
    case ParamBonus::kAdd: return value + bonus.value;
    case ParamBonus::kPercent: return value * (1.0 + bonus.value / 100.0);
    default: return value;
    }
}

// Inserts at the bonus's ordered place, in front of equal entries.
void InsertBonus(std::vector<ParamBonus>& list, const ParamBonus& bonus);

// The same as inserting each added bonus in turn, in one pass.
void InsertBonuses(std::vector<ParamBonus>& list, std::vector<ParamBonus> added);

// Adds every later entry with the parameter and kind of an earlier one into
// that one and removes it; the rest keep their order.
void MergeBonuses(std::vector<ParamBonus>& list);

// Runs a start value through the bonuses of the parameter in the ordered
// list, in order: set, add, or multiply by 1 + value / 100.
double ApplyBonuses(const std::vector<ParamBonus>& list, int32_t parameter, double value);

// Appends " =%+d" (set), " %+d" (add) or " %+d^" (percent; "^" shows as
// "%") of each bonus of the parameter, the value truncated.
void AppendBonusTexts(const std::vector<ParamBonus>& list, int32_t parameter, std::string& text);
