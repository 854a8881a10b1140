/*
 * Applies a pending points redistribution to the hero for as long as the object lives. The
 * constructor saves the hero's attributes, then sets the weapon skill and each of the four
 * attributes to its current value plus the added points, minus the removed points, plus the
 * defence bonus. The destructor puts the saved attributes back. Both ends mark any robot for
 * recompute, so its derived values follow the change and then the restore.
 */
#include "game/screens/HeroPreview.h"

#include "game/base/StringIds.h"
#include "game/client/PointsRecord.h"
#include "game/model/Hero.h"
#include "game/model/Robot.h"

namespace {

constexpr double kDefenceUpgradeStep = 50.0;

} // namespace

HeroPreview::HeroPreview(Hero& hero, Robot* robot, const PointsRecord& added, const PointsRecord& removed)
    : _hero(hero)
    , _robot(robot)
    , _saved(hero.GetStats().attributes)
{
    const int32_t upgrades = robot ? robot->GetVariables().GetValue(GetStringId(StringId::UseMaxUpgradeHeroDefence)) : 0;
    // Worked example: a variable value of 3 gives 150 extra on both shield and armour. Without a
    // robot, upgrades is 0 and no bonus is added.
    const double defence = kDefenceUpgradeStep * upgrades;
    const auto preview = [&](uint32_t parameter, double add, double remove, double extra) {
        hero.SetParam(parameter, hero.GetParam(parameter) + add - remove + extra, false);
    };
    preview(Hero::kWeapon, added.value, removed.value, 0.0);
    preview(Hero::kShield, added.values[0], removed.values[0], defence);
    preview(Hero::kArmour, added.values[1], removed.values[1], defence);
    preview(Hero::kHold, added.values[2], removed.values[2], 0.0);
    preview(Hero::kEnergy, added.values[3], removed.values[3], 0.0);
    if (robot)
        robot->MarkForRecompute();
}

HeroPreview::~HeroPreview()
{
    _hero.PutBackAttributes(_saved);
    if (_robot)
        _robot->MarkForRecompute();
}
