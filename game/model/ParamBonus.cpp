/*
 * Maintains bonus lists sorted by CompareBonuses, parameter first and then kind rank, and applies
 * or prints the bonuses of one parameter. Insertions put new entries before their equals,
 * MergeBonuses folds duplicates of parameter and kind into their first entry, and ApplyBonuses
 * relies on the sort to find a parameter's run with a binary search.
 */
#include "game/model/ParamBonus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

void InsertBonus(std::vector<ParamBonus>& list, const ParamBonus& bonus)
{
    // lower_bound returns the first entry not less than the bonus, so the new one lands before its
    // equals.
    list.insert(std::lower_bound(list.begin(), list.end(), bonus, CompareBonuses), bonus);
}

void InsertBonuses(std::vector<ParamBonus>& list, std::vector<ParamBonus> added)
{
    // One by one, each bonus goes in front of its equals: among equals the
    // later ones come first, and all of them before the list's own.
    std::reverse(added.begin(), added.end());
    const auto order = [](const ParamBonus& left, const ParamBonus& right) { return CompareBonuses(left, right); };
    // Example: A1 then A2 are added and equal to each other; reversed they are A2, A1, and the
    // stable sort keeps that, the same as inserting A2 in front of A1.
    std::stable_sort(added.begin(), added.end(), order);
    std::vector<ParamBonus> merged;
    merged.reserve(list.size() + added.size());
    // std::merge takes from the first range on ties, so added bonuses go before the list's equal
    // entries.
    std::merge(added.begin(), added.end(), list.begin(), list.end(), std::back_inserter(merged), order);
    list.swap(merged);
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
    // The list is ordered by parameter: its entries of the parameter are one
    // run.
    auto first = std::lower_bound(list.begin(), list.end(), parameter,
                                  [](const ParamBonus& bonus, int32_t wanted) { return bonus.parameter < wanted; });
    for (auto entry = first; entry != list.end() && entry->parameter == parameter; ++entry)
        value = ApplyBonus(*entry, value);
    return value;
}

void AppendBonusTexts(const std::vector<ParamBonus>& list, int32_t parameter, std::string& text)
{
    for (const ParamBonus& bonus : list) {
        if (bonus.parameter != parameter)
            continue;
        // The prefix and suffix around the signed value; "=" sets, "^" is a percentage.
        const char* prefix = nullptr;
        const char* suffix = "";
        switch (bonus.kind) {
        case ParamBonus::kSet: prefix = " ="; break;
        case ParamBonus::kAdd: prefix = " "; break;
        case ParamBonus::kPercent: prefix = " "; suffix = "^"; break;
        default: continue;
        }
        const double whole = std::trunc(static_cast<double>(bonus.value));
        // Clamped by hand before the int cast: 1e10 gives 2147483647, and -3.7 truncates to -3.
        const int value = whole >= 2147483647.0 ? 2147483647 : whole <= -2147483648.0 ? -2147483647 - 1
                                                                                       : static_cast<int>(whole);
        char piece[32];
        // An add of 5 prints " +5", a set of -2 prints " =-2" and a percent of 10 prints " +10^".
        std::snprintf(piece, sizeof piece, "%s%+d%s", prefix, value, suffix);
        text += piece;
    }
}
