#pragma once

#include <string>

class LocalizationTable;

// The hero parameters screen ("ParamsHero", worker Menu_ParamsHero in
// ScreenWorkers.h); its slides are those of ParamsPanels.h.

// A level of the experience table and the progress inside it, in percent.
struct ExperienceStep {
    int level = 1;
    double percent = 0.0;
};
// The first level whose threshold lies above the value, with the share of
// the way from the level before; at or beyond the table's last threshold
// level 180 at 100 percent (the table has no level after it).
ExperienceStep ExperienceStepOf(double value);
// The premium time left as the screen shows it, rounded up: days from 1,440
// minutes, hours from 60, else minutes, in the table's language.
std::string PremiumTimeText(double minutes, const LocalizationTable& texts);
