#include "game/model/ParamBonus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int KindRank(int32_t kind)
{
    switch (kind) {
    case ParamBonus::kPercent: return 1;
    case ParamBonus::kAdd: return 2;
    case ParamBonus::kSet: return 3;
    default: return 0;
    }
}

} // namespace

bool CompareBonuses(const ParamBonus& left, const ParamBonus& right)
{
    if (left.parameter != right.parameter)
        return left.parameter < right.parameter;
    return KindRank(left.kind) < KindRank(right.kind);
}

void InsertBonus(std::vector<ParamBonus>& list, const ParamBonus& bonus)
{
    list.insert(std::lower_bound(list.begin(), list.end(), bonus, CompareBonuses), bonus);
}

void MergeBonuses(std::vector<ParamBonus>& list)
{
    std::vector<ParamBonus> merged;
    merged.reserve(list.size());
    for (const ParamBonus& bonus : list) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const ParamBonus& earlier) {
            return earlier.parameter == bonus.parameter && earlier.kind == bonus.kind;
        });
        if (same != merged.end())
            same->value += bonus.value;
        else
            merged.push_back(bonus);
    }
    list.swap(merged);
}

double ApplyBonuses(const std::vector<ParamBonus>& list, int32_t parameter, double value)
{
    for (const ParamBonus& bonus : list) {
        if (bonus.parameter != parameter)
            continue;
        switch (bonus.kind) {
        case ParamBonus::kSet: value = bonus.value; break;
        case ParamBonus::kAdd: value += bonus.value; break;
        case ParamBonus::kPercent: value *= 1.0 + bonus.value / 100.0; break;
        default: break;
        }
    }
    return value;
}

void AppendBonusTexts(const std::vector<ParamBonus>& list, int32_t parameter, std::string& text)
{
    for (const ParamBonus& bonus : list) {
        if (bonus.parameter != parameter)
            continue;
        const char* format = nullptr;
        switch (bonus.kind) {
        case ParamBonus::kSet: format = " =%+d"; break;
        case ParamBonus::kAdd: format = " %+d"; break;
        case ParamBonus::kPercent: format = " %+d^"; break;
        default: continue;
        }
        const double whole = std::trunc(static_cast<double>(bonus.value));
        const int value = whole >= 2147483647.0 ? 2147483647 : whole <= -2147483648.0 ? -2147483647 - 1
                                                                                       : static_cast<int>(whole);
        char piece[32];
        std::snprintf(piece, sizeof piece, format, value);
        text += piece;
    }
}
