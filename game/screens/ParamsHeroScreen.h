#pragma once

#include <string>

class DialogManager;

// The hero parameters screen ("ParamsHero", worker Menu_ParamsHero in
// ScreenWorkers.h) and the slides that lead to and from it.

// Opens "ParamsHero" when it is closed; slides it out when it is open and
// not already leaving, else brings it back and forgets the dialog that was
// to follow.
void ToggleHeroParams(DialogManager& manager);
// "ParamsHero", when open, slides out and "ParamsRobot" opens once it has
// gone.
void SwitchToRobotParams(DialogManager& manager);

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
// minutes, hours from 60, else minutes.
std::string PremiumTimeText(double minutes);
