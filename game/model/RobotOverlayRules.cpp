#include "game/model/RobotOverlayRules.h"

#include <cmath>
#include <cstdio>

RobotOverlayRules::Shown RobotOverlayRules::Decide(const Situation& s)
{
    Shown shown;
    if (s.contained || (s.stealth && !s.underMouse))
        return shown;
    shown.any = true;
    if (s.disabled && !s.hasRestoration)
        return shown;

    // Relations to the player need the player's robot.
    const bool atWar = s.hasPlayersRobot && s.atWar;
    if (s.underMouse) {
        shown.bar = shown.name = shown.clanName = shown.clanPicture = shown.nation = true;
        shown.counters = s.playerFlag;
        shown.always = shown.barAlways = true;
    } else if (s.selected) {
        shown.bar = shown.name = shown.clanName = shown.clanPicture = shown.nation = true;
        shown.barAlways = true;
    } else if (s.showAllHeads) {
        shown.name = shown.clanPicture = shown.nation = true;
        if (s.isPlayersRobot)
            shown.bar = shown.clanName = true;
        if (atWar)
            shown.clanName = true;
        if (!s.playerFlag && s.hasPlayersRobot && s.far)
            shown.name = shown.nation = false;
    } else if (atWar) {
        shown.name = shown.clanName = shown.clanPicture = shown.nation = true;
    }
    // A wreck that can be restored is named but shows no bar.
    if (s.disabled)
        shown.bar = false;
    return shown;
}

void RobotOverlayRules::ApplyClan(Shown& shown, bool hasClan, bool hasPicture)
{
    if (!hasClan) {
        shown.clanName = shown.clanPicture = false;
        return;
    }
    if (!hasPicture) {
        shown.clanName = shown.clanName || shown.clanPicture;
        shown.clanPicture = false;
    }
}

RobotOverlayRules::NameColour RobotOverlayRules::ChooseNameColour(bool playerFlag, bool party, bool friendly,
                                                                  int32_t crimeStatus)
{
    if (!playerFlag)
        return NameColour::Monster;
    if (party)
        return NameColour::InMyParty;
    if (!friendly)
        return NameColour::Pirate;
    switch (crimeStatus) {
    case 0:
        return NameColour::Ranger;
    case 1:
        return NameColour::Clean;
    case 2:
        return NameColour::Criminal;
    default:
        return NameColour::Pirate;
    }
}

RobotOverlayRules::ClanColour RobotOverlayRules::ChooseClanColour(bool playerHasClan, bool sameClan, bool friendly,
                                                                  bool atWar, bool inUnion)
{
    if (!playerHasClan || sameClan)
        return ClanColour::InMyClan;
    if (friendly && !atWar)
        return inUnion ? ClanColour::InClanUnion : ClanColour::InMyClan;
    return ClanColour::InClanWar;
}

RobotOverlayRules::NationPicture RobotOverlayRules::ChooseNationPicture(double government, double leader)
{
    if (leader > 0.0)
        return NationPicture::Leader;
    return government > 0.0 ? NationPicture::Government : NationPicture::Plain;
}

std::string RobotOverlayRules::CountersText(int32_t health, int32_t speed, int32_t armour, int32_t shield,
                                            int32_t heroDefence)
{
    if (static_cast<int64_t>(health) + speed + armour + shield + heroDefence < 1)
        return {};
    struct Counter {
        const char* letter;
        int32_t value;
    };
    const Counter counters[] = {{"Х", health}, {"С", speed}, {"Б", armour}, {"П", shield}, {"З", heroDefence}};
    std::string text = " ";
    for (const Counter& counter : counters) {
        if (counter.value == 0)
            continue;
        char number[16];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(counter.value));
        text += counter.letter;
        text += number;
    }
    return text;
}

float RobotOverlayRules::BarRatio(double durability, double maximum)
{
    double ratio = maximum > 0.0 ? durability / maximum : 1.0;
    if (!(ratio >= 0.03))
        ratio = 0.03;
    if (ratio > 1.0)
        ratio = 1.0;
    return static_cast<float>(ratio);
}

int RobotOverlayRules::BarImage(float ratio)
{
    if (ratio >= 0.6f)
        return 0;
    return ratio >= 0.3f ? 1 : 2;
}

float RobotOverlayRules::Stabilise(float last, float now)
{
    return std::fabs(now - last) > 1.0f ? now : last;
}

bool RobotOverlayRules::IsFar(float dx, float dy)
{
    return std::fabs(dx) > kFarDistance || std::fabs(dy) > kFarDistance;
}
