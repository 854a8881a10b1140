/*
 * Tests how a Light's colour changes over ticks for pulsing, fading and steady prototypes, and how
 * numbered lights are numbered. It also tests the ParamBonus list helpers and the Modifier reader
 * that fills such a list. LightPrototype keeps the light numbers between tests, so the fixture
 * resets them before storing its records. Tick sends one kEntityTick event per tick.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/Light.h"
#include "game/model/LightPrototype.h"
#include "game/model/ModifierPrototype.h"
#include "game/model/ParamBonus.h"
#include "game/model/SubjectEvents.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

constexpr int32_t kLightPulse = 40;
constexpr int32_t kFade = 41;
constexpr int32_t kNumbered = 42;

class LightTest : public ObjectModelTest {
protected:
    LightTest()
    {
        LightPrototype::ResetLightNumbers();
        AddRecords({
            PrototypeRecord("Light", kLightPulse, "Pulse").Set("type", "2").Set("period", "400").Set("colour", "1 0.5 0.25"),
            PrototypeRecord("Light", kFade, "Fade").Set("type", "3").Set("period", "1000").Set("colour", "1 1 1"),
            PrototypeRecord("Light", kNumbered, "Numbered").Set("numbered", "1").Set("radius", "300"),
        });
    }

    Light* NewLight(int32_t id) { return Create<Light>(GetPrototypeById(id)); }

    static void Tick(Light& light, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            light.HandleEvent(kEntityTick, 0, 0);
    }
};

TEST_F(LightTest, APulsingLightRunsThroughItsPulseEveryPeriod)
{
    Light* light = NewLight(kLightPulse);
    ASSERT_NE(light, nullptr);
    // 400 ms are 10 ticks: full at the half, dark at the end, and again.
    Tick(*light, 5);
    EXPECT_FLOAT_EQ(light->GetColour().x, 1.0f);
    EXPECT_FLOAT_EQ(light->GetColour().y, 0.5f);
    const engine::Vec3 atFive = light->GetColour();
    Tick(*light, 5);
    EXPECT_NEAR(light->GetColour().x, 0.0f, 1e-6f);
    Tick(*light, 5);
    // Tick 15 is tick 5 of the second period, so the colour repeats.
    EXPECT_FLOAT_EQ(light->GetColour().x, atFive.x);
    EXPECT_FLOAT_EQ(light->GetColour().z, atFive.z);
}

TEST_F(LightTest, AFadedClientLightIsDeletedAndAServerLightStaysDark)
{
    Light* client = NewLight(kFade);
    // A period of 1000 ms is 25 ticks; after 24 ticks the colour is nearly gone, but the light is
    // still alive.
    Tick(*client, 24);
    EXPECT_FALSE(client->IsReleased());
    EXPECT_GT(client->GetColour().x, 0.0f);
    EXPECT_LT(client->GetColour().x, 0.1f);
    Tick(*client, 1);
    // Without a server id, the light is released on the tick its fade completes.
    EXPECT_TRUE(client->IsReleased());

    Light* server = NewLight(kFade);
    // With a server id, the same fade ends dark instead of released.
    server->SetServerId(77);
    Tick(*server, 25);
    EXPECT_FALSE(server->IsReleased());
    EXPECT_EQ(server->GetColour().x, 0.0f);
    // Faded is final: the colour does not come back with the next period.
    Tick(*server, 13);
    EXPECT_EQ(server->GetColour().x, 0.0f);
    EXPECT_FALSE(server->IsReleased());
}

TEST_F(LightTest, NumberedLightsTakeTheNextNumberAndSteadyOnesKeepTheirColour)
{
    Light* first = NewLight(kNumbered);
    Light* second = NewLight(kNumbered);
    Light* pulse = NewLight(kLightPulse);
    // Numbers start at 1 after the reset and rise by one for each numbered light; a light without
    // the numbered field gets 0.
    EXPECT_EQ(first->GetLightNumber(), 1);
    EXPECT_EQ(second->GetLightNumber(), 2);
    EXPECT_EQ(pulse->GetLightNumber(), 0);
    EXPECT_EQ(first->GetRadius(), 300.0f);
    Tick(*first, 7);
    // The numbered record sets no type, and its colour stays at 1 after 7 ticks.
    EXPECT_EQ(first->GetColour().x, 1.0f);
}

TEST(ParamBonusList, KindsKeepTheirOrderAndMergeWithinAKind)
{
    std::vector<ParamBonus> list;
    InsertBonus(list, {3, ParamBonus::kAdd, 5.0f});
    InsertBonus(list, {3, ParamBonus::kPercent, 10.0f});
    InsertBonus(list, {3, ParamBonus::kSet, 1.0f});
    InsertBonus(list, {2, ParamBonus::kSet, 9.0f});
    InsertBonus(list, {3, 7, 4.0f});
    // Bonuses are ordered by parameter; within one parameter the kind-7 bonus comes first, then
    // percent, add and set.
    const std::vector<ParamBonus> ordered = {
        {2, ParamBonus::kSet, 9.0f}, {3, 7, 4.0f}, {3, ParamBonus::kPercent, 10.0f},
        {3, ParamBonus::kAdd, 5.0f}, {3, ParamBonus::kSet, 1.0f},
    };
    EXPECT_EQ(list, ordered);

    std::vector<ParamBonus> merging = {
        {5, ParamBonus::kAdd, 2.0f}, {5, ParamBonus::kAdd, 3.0f}, {5, ParamBonus::kSet, 1.0f}};
    // Neighbouring bonuses of the same parameter and kind are summed, so 2 + 3 = 5, while the set
    // bonus stays separate.
    MergeBonuses(merging);
    const std::vector<ParamBonus> merged = {{5, ParamBonus::kAdd, 5.0f}, {5, ParamBonus::kSet, 1.0f}};
    EXPECT_EQ(merging, merged);

    // Percent first, then add: 100 -> 110 -> 115; a set wins over both.
    std::vector<ParamBonus> bonuses;
    InsertBonus(bonuses, {33, ParamBonus::kAdd, 5.0f});
    InsertBonus(bonuses, {33, ParamBonus::kPercent, 10.0f});
    EXPECT_DOUBLE_EQ(ApplyBonuses(bonuses, 33, 100.0), 115.0);
    InsertBonus(bonuses, {33, ParamBonus::kSet, 7.0f});
    EXPECT_DOUBLE_EQ(ApplyBonuses(bonuses, 33, 100.0), 7.0);
    // Bonuses for parameter 33 leave parameter 34 untouched.
    EXPECT_DOUBLE_EQ(ApplyBonuses(bonuses, 34, 100.0), 100.0);

    std::string text;
    AppendBonusTexts(bonuses, 33, text);
    // Percent is written with a trailing ^, add as a signed value, and set after an = sign.
    EXPECT_EQ(text, " +10^ +5 =+7");
}

class ModifierFile : public ObjectModelTest {};

TEST_F(ModifierFile, BonusesAreReadIntoTheirOrderedPlaces)
{
    AddRecords({PrototypeRecord("Modifier", 50, "Sharp").Set("bonus", "3 1 5").Set("bonus", "3 2 10").Set("bonus", "1 0 2")});
    const auto* modifier = GetPrototypeAs<ModifierPrototype>(50);
    ASSERT_NE(modifier, nullptr);
    const std::vector<ParamBonus> expected = {
        {1, ParamBonus::kSet, 2.0f}, {3, ParamBonus::kPercent, 10.0f}, {3, ParamBonus::kAdd, 5.0f}};
    // Each bonus line is parameter, kind, value, where kind 0 reads as set, 1 as add and 2 as
    // percent; the lines are stored in the list's order, not the file's.
    EXPECT_EQ(modifier->GetBonuses(), expected);
}

} // namespace
