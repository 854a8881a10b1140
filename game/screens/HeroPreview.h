#pragma once

#include "game/model/HeroStats.h"

class Hero;
class Robot;
struct PointsRecord;

// The hero's weapon skill and four attributes as a pending redistribution
// would make them, for as long as the object lives: the robot's derived
// values follow. The destructor puts the hero's own values back, also when
// what ran in between threw.
class HeroPreview {
public:
    // The robot may be null; when it has the variable
    // "use_max_upgrade_hero_defence", shield and armour gain 50 per count.
    HeroPreview(Hero& hero, Robot* robot, const PointsRecord& added, const PointsRecord& removed);
    ~HeroPreview();

    HeroPreview(const HeroPreview&) = delete;
    HeroPreview& operator=(const HeroPreview&) = delete;

private:
    Hero& _hero;
    Robot* _robot;
    HeroAttributes _saved;
};
