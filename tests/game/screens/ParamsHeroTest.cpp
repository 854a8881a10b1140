// What the hero parameters screen computes apart from its dialog: the level
// and progress of an experience, the premium time text and the preview of
// moved points, which must leave the hero as it found it.

#include "game/client/RequestRecords.h"
#include "game/model/Hero.h"
#include "game/screens/HeroPreview.h"
#include "game/screens/ParamsHeroScreen.h"
#include "game/ui/LocalizationTable.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <stdexcept>
#include <string>

TEST(ParamsHeroTexts, ExperienceStepsNeverReadPastTheTable)
{
    struct Case {
        double experience;
        int level;
        double percent;
    };
    const Case cases[] = {
        {0.0, 1, 0.0},
        {41.0, 1, 41.0 / 42.0 * 100.0},
        {42.0, 2, 0.0},
        {150.0, 2, 108.0 / 217.0 * 100.0},
        // The last real threshold and the table's end.
        {193436483584.0, 180, 0.0},
        {111193440124928.0, 180, 100.0},
        {1.0e30, 180, 100.0},
    };
    for (const Case& c : cases) {
        const ExperienceStep step = ExperienceStepOf(c.experience);
        EXPECT_EQ(step.level, c.level) << c.experience;
        EXPECT_NEAR(step.percent, c.percent, 1e-6) << c.experience;
    }
}

TEST(ParamsHeroTexts, PremiumTimeRoundsUpInItsUnit)
{
    const auto shipped = [](const char* language) {
        LocalizationTable table;
        tinyxml2::XMLDocument texts;
        texts.LoadFile((std::string(KORVANT_RESOURCES "ui/localization/") + language + ".xml").c_str());
        table.Load(texts);
        return table;
    };
    const LocalizationTable russian = shipped("ru");
    const std::pair<double, std::string> cases[] = {
        {0.5, "минут: 1"},   {59.0, "минут: 59"},  {59.5, "минут: 60"},   {60.0, "часов: 1"},
        {61.0, "часов: 2"},  {1439.0, "часов: 24"}, {1440.0, "дней: 1"}, {1441.0, "дней: 2"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(PremiumTimeText(minutes, russian), text) << minutes;
    const LocalizationTable english = shipped("en");
    EXPECT_EQ(PremiumTimeText(59.5, english), "minutes: 60");
    EXPECT_EQ(PremiumTimeText(61.0, english), "hours: 2");
    EXPECT_EQ(PremiumTimeText(1441.0, english), "days: 2");
}

TEST(HeroPreview, PutsTheHeroBackWhenAStepThrows)
{
    Hero hero;
    for (uint32_t attribute : {Hero::kShield, Hero::kArmour, Hero::kHold, Hero::kEnergy})
        hero.SetParam(attribute, 255, false);
    // All four at 255 raise the cap.
    hero.SetParam(Hero::kShield, 290, false);
    hero.SetParam(Hero::kWeapon, 20, false);
    ASSERT_EQ(hero.GetParam(Hero::kShield), 290.0);

    PointsRecord added;
    added.value = 5;
    PointsRecord removed;
    removed.values[0] = 40;
    removed.values[1] = 1;
    try {
        const HeroPreview preview(hero, nullptr, added, removed);
        EXPECT_EQ(hero.GetParam(Hero::kShield), 250.0);
        EXPECT_EQ(hero.GetParam(Hero::kArmour), 254.0);
        EXPECT_EQ(hero.GetParam(Hero::kWeapon), 25.0);
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error&) {
    }
    // The preview lowered the cap; the values come back whole all the same.
    EXPECT_EQ(hero.GetParam(Hero::kShield), 290.0);
    EXPECT_EQ(hero.GetParam(Hero::kArmour), 255.0);
    EXPECT_EQ(hero.GetParam(Hero::kWeapon), 20.0);
}
