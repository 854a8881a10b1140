/*
 * Checks that PrototypesManager::Read turns a binary prototype file into typed prototypes field by
 * field, with defaults for what a record leaves out and without failing on bad input. Each fixture
 * test builds PrototypeRecord values, serializes them with WritePrototypeRecord behind a leading
 * count, may cut the bytes short, and reads them into the factory's store. TearDown destroys the
 * factory so the next test starts with an empty store. A sentinel record after each record under
 * test shows that its reader consumed exactly its own bytes. The last two tests check the
 * committed sample file against its text source and the item icons against the interface's
 * pictures.
 */
#include "game/model/AbstractFactory.h"
#include "game/model/ActivePrototype.h"
#include "game/model/DepositPrototype.h"
#include "game/model/EffectPrototype.h"
#include "game/model/EmitterPrototype.h"
#include "game/model/FlarePrototype.h"
#include "game/model/GroupPrototype.h"
#include "game/model/HeroPrototype.h"
#include "game/model/ItemPrototype.h"
#include "game/model/LightPrototype.h"
#include "game/model/ModifierPrototype.h"
#include "game/model/Order.h"
#include "game/model/QuestPrototype.h"
#include "game/model/RobotPrototype.h"
#include "game/model/LocationPrototype.h"
#include "game/model/ObjectCompositePrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/render3d/FileBuffer.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Compares exactly, not approximately; expected must hold at least three values.
void ExpectVec3(const engine::Vec3& actual, std::vector<float> expected)
{
    EXPECT_EQ(actual.x, expected[0]);
    EXPECT_EQ(actual.y, expected[1]);
    EXPECT_EQ(actual.z, expected[2]);
}

class PrototypeFile : public ::testing::Test {
protected:
    // Destroying the factory singleton drops every prototype read, so records of one test never
    // carry into the next.
    void TearDown() override { AbstractFactory::DestroyInstance(); }

    static PrototypesManager& Store() { return AbstractFactory::GetInstance().GetPrototypesManager(); }

    // Writes the records after a count (the number of records unless given)
    // and loads the bytes, cut to a length when one is given.
    void Load(const std::vector<PrototypeRecord>& records, int64_t count = -1, size_t cut = SIZE_MAX)
    {
        ByteWriter out;
        // The count is written as given, so a caller can claim more or fewer records than follow.
        out.U32(count < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(count));
        for (const PrototypeRecord& record : records) {
            std::string error;
            // An "empty" record becomes a single zero word; the empty-record test expects the
            // loader to skip it and read on.
            if (record.className == "empty")
                out.U32(0);
            else
                ASSERT_TRUE(WritePrototypeRecord(record, out, error)) << error;
        }
        LoadBytes(out.Bytes(), cut);
    }

    void LoadBytes(std::vector<uint8_t> bytes, size_t cut = SIZE_MAX)
    {
        // Only shortens: a cut at or beyond the size leaves the bytes whole.
        if (cut < bytes.size())
            bytes.resize(cut);
        FileBuffer file;
        // An empty vector is never assigned, so a cut of 0 hands Read a buffer with nothing in it.
        if (!bytes.empty()) {
            ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        }
        Store().Read(file);
    }

    static PrototypeRecord Sentinel(uint32_t id)
    {
        // Flags of three times the id make every sentinel distinct, e.g. 303 for id 101, so a
        // reader that stopped short of or ran past the record before shifts the id, name or flags
        // and fails ExpectSentinel.
        return PrototypeRecord("Entity", id, "sentinel " + std::to_string(id)).Set("flags", std::to_string(id * 3));
    }

    static void ExpectSentinel(uint32_t id)
    {
        const EntityPrototype* sentinel = GetPrototypeById(id);
        ASSERT_NE(sentinel, nullptr) << id;
        EXPECT_EQ(sentinel->KindCode(), EntityPrototype::kCode);
        EXPECT_EQ(sentinel->GetName(), "sentinel " + std::to_string(id));
        EXPECT_EQ(sentinel->GetFlags(), id * 3);
    }

    static std::vector<PrototypeRecord> EveryClassWithAReader()
    {
        // One record per class that has a reader, with distinct values so a field read into the
        // wrong member shows.
        return {
            PrototypeRecord("Entity", 10, "Ex_Value").Set("flags", "0x7"),
            PrototypeRecord("Object", 11, "Rock")
                .Set("flags", "0x38")
                .Set("model", "3")
                .Set("material", "4")
                .Set("second_material", "5")
                .Set("second_material_mode", "2")
                .Set("distance_detail", "0")
                .Set("snow_material", "6")
                .Set("size", "2 3 6")
                .Set("scale", "0.5 1.5 2"),
            PrototypeRecord("Active", 12, "Gate")
                .Set("max_durability", "250")
                .Set("text", "\"a gate\"")
                .Set("animation", "\"Open\" 1 20 2 3")
                .Set("animation", "\"Wiggle\" 9 9 9 9")
                .Set("animation", "\"Dyn.Stay\" 4 5 6 7")
                .Set("sound", "\"Open\" 8 1")
                .Set("sound", "\"open\" 1 1")
                .Set("sound", "\"Use\" 9 0")
                .Set("death_effect", "204")
                .Set("icon", "12")
                .Set("start_nation", "3")
                .Set("blocking_class", "1"),
            PrototypeRecord("Deposit", 13, "Ore").Set("deposit_value", "750").Set("unused", "1 2 3"),
            PrototypeRecord("Location", 14, "Town").Set("type", "Teleport"),
            PrototypeRecord("Group", 15, "Pack").Set("member", "12 3 4 5").Set("member", "0"),
            PrototypeRecord("Flare", 16, "Lamp").Set("flare_value", "9"),
            PrototypeRecord("Effect", 17, "Blast").Set("attached", "0xFFFFFFFE").Set("particle_effect", "4")
                .Set("duration", "0"),
            PrototypeRecord("Emitter", 18, "Nest")
                .Set("spawned_prototype", "12")
                .Set("spawn_radius", "300")
                .Set("second_radius", "100")
                .Set("max_spawns", "4")
                .Set("active_period", "2500.5")
                .Set("pause_period", "125")
                .Set("spawns_per_period", "2")
                .Set("cycles", "3"),
            PrototypeRecord("ObjectComposite", 19, "Fence")
                .Set("part", "0")
                .Set("placement", "1 2 3  1 0 0  0 1 0  0 0 1")
                .Set("placement", "4 5 6  0 1 0  -1 0 0  0 0 1")
                .Set("part", "11"),
            PrototypeRecord("Light", 20, "Lamp").Set("type", "3").Set("flag", "1").Set("colour", "0.5 0.25 1")
                .Set("radius", "250").Set("second", "1 2 3").Set("period", "800").Set("numbered", "1"),
            PrototypeRecord("Modifier", 21, "Keen").Set("bonus", "34 1 5").Set("bonus", "34 2 10"),
            PrototypeRecord("Quest", 22, "Errand").Set("quest_value", "17"),
            PrototypeRecord("Person", 23, "Guard").Set("speed", "12.5").Set("attachment", "15").Set("order", "4")
                .Set("attack_radius", "900"),
            PrototypeRecord("Hero", 24, "Pilot").Set("speed", "3").Set("hero_value", "33"),
            PrototypeRecord("Robot", 25, "Walker").Set("speed", "8").Set("order", "2").Set("pause_max", "9")
                .Set("armour_base", "40").Set("shield_base", "41").Set("capacity_base", "42")
                .Set("extra_capacity_base", "43").Set("cost", "1000").Set("jet_cost", "5").Set("robot_case", "3")
                .Set("event12_prototype", "17").Set("equipment", "15").Set("restore_requirements", "15 0 0")
                .Set("small_value", "0.5").Set("muzzle1", "1 2 3").Set("muzzle0", "4 5 6").Set("shown_number", "7")
                .Set("dropped_handles", "1 2 3"),
            PrototypeRecord("Item", 26, "Blaster").Set("item_kind", "1").Set("slot_category", "1").Set("weight", "9")
                .Set("recipe", "27").Set("requirements_group", "15").Set("cost", "300").Set("jet_cost", "2")
                .Set("robot_case", "0").Set("min_level", "4").Set("modifiers", "21 21")
                .Set("values", "1 2 3 4 5 6 7 8 9 10 11 4 13 14 30 3 0.25 16 17 18 2.5 500 19 0.75 1.5 20"),
        };
    }
};

TEST_F(PrototypeFile, EveryClassWithAReaderReadsItsBodyExactly)
{
    std::vector<PrototypeRecord> records;
    // Sentinels start at 100, above every id in EveryClassWithAReader, and follow each of its 17
    // records, so ids 100 to 116 each guard one reader.
    uint32_t sentinel = 100;
    for (PrototypeRecord& record : EveryClassWithAReader()) {
        records.push_back(record);
        records.push_back(Sentinel(sentinel++));
    }
    Load(records);
    for (uint32_t id = 100; id < sentinel; ++id)
        ExpectSentinel(id);

    EXPECT_EQ(GetPrototypeById(10)->GetFlags(), 7u);
    EXPECT_EQ(GetPrototypeById(10)->GetName(), "Ex_Value");

    const auto* rock = GetPrototypeAs<ObjectPrototype>(11);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->KindCode(), ObjectPrototype::kCode);
    EXPECT_EQ(rock->GetFlags(), 0x38u);
    EXPECT_EQ(rock->GetModel(), 3u);
    EXPECT_EQ(rock->GetMaterial(), 4u);
    EXPECT_EQ(rock->GetSecondMaterial(), 5u);
    EXPECT_EQ(rock->GetSecondMaterialMode(), 2);
    EXPECT_FALSE(rock->HasDistanceDetail());
    EXPECT_EQ(rock->GetSnowMaterial(), 6u);
    ExpectVec3(rock->GetSize(), {2, 3, 6});
    ExpectVec3(rock->GetScale(), {0.5f, 1.5f, 2});
    // The radius is minus half the length of the size: (2, 3, 6) has length 7, giving -3.5; the
    // scale does not enter it.
    EXPECT_FLOAT_EQ(rock->GetRadius(), -3.5f);

    const auto* gate = GetPrototypeAs<ActivePrototype>(12);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetFlags(), 0x41u);
    EXPECT_EQ(gate->GetMaxDurability(), 250);
    EXPECT_EQ(gate->GetText(), "a gate");
    // Names are compared exactly; an unknown one is skipped with its values.
    ASSERT_EQ(gate->GetAnimations().GetEntries().size(), 2u);
    const AnimationEntry& open = gate->GetAnimations().GetEntries()[0];
    EXPECT_EQ(open.kind, 5);
    EXPECT_EQ(open.firstFrame, 1);
    EXPECT_EQ(open.lastFrame, 20);
    EXPECT_EQ(open.step, 2);
    EXPECT_EQ(open.weight, 3);
    EXPECT_EQ(gate->GetAnimations().GetEntries()[1].kind, 10);
    // Two of the three sound entries remain; the first holds kind 8, sound 8 and weight 1 from
    // "Open" 8 1.
    ASSERT_EQ(gate->GetSoundEvents().GetEntries().size(), 2u);
    EXPECT_EQ(gate->GetSoundEvents().GetEntries()[0].kind, 8);
    EXPECT_EQ(gate->GetSoundEvents().GetEntries()[0].sound, 8);
    EXPECT_EQ(gate->GetSoundEvents().GetEntries()[0].weight, 1);
    EXPECT_EQ(gate->GetSoundEvents().GetEntries()[1].kind, 13);
    EXPECT_EQ(gate->GetDeathEffect(), 204u);
    EXPECT_EQ(gate->GetIcon(), 12u);
    EXPECT_EQ(gate->GetStartNation(), 3u);
    EXPECT_EQ(gate->GetBlockingClass(), 1);

    EXPECT_EQ(GetPrototypeAs<DepositPrototype>(13)->GetDepositValue(), 750u);
    EXPECT_EQ(GetPrototypeAs<LocationPrototype>(14)->GetLocationType(), LocationPrototype::kTypeTeleport);

    const auto* pack = GetPrototypeAs<GroupPrototype>(15);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->GetMembers().size(), 2u);
    // Member fields come back in written order: id, amount, then the third and fourth values.
    EXPECT_EQ(pack->GetMembers()[0].prototypeId, 12);
    EXPECT_EQ(pack->GetMembers()[0].amount, 3);
    EXPECT_EQ(pack->GetMembers()[0].third, 4);
    EXPECT_EQ(pack->GetMembers()[0].fourth, 5);
    // The member written as just "0" reads back with amount -1.
    EXPECT_EQ(pack->GetMembers()[1].amount, -1);
    // A group has no object part: its size stays at the default.
    ExpectVec3(pack->GetSize(), {1, 1, 1});

    EXPECT_EQ(GetPrototypeAs<FlarePrototype>(16)->GetFlareValue(), 9u);

    const auto* blast = GetPrototypeAs<EffectPrototype>(17);
    // An attached value of 0xFFFFFFFE reads back as not attached, and a duration written as 0
    // stays 0 rather than taking the default of 5000 seen in the defaults test.
    EXPECT_FALSE(blast->IsAttached());
    EXPECT_EQ(blast->GetParticleEffect(), 4u);
    EXPECT_EQ(blast->GetDuration(), 0u);

    const auto* nest = GetPrototypeAs<EmitterPrototype>(18);
    EXPECT_EQ(nest->GetSpawnedPrototype(), 12u);
    EXPECT_EQ(nest->GetSpawnRadius(), 300u);
    EXPECT_EQ(nest->GetSecondRadius(), 100u);
    EXPECT_EQ(nest->GetMaxSpawns(), 4u);
    EXPECT_EQ(nest->GetActivePeriod(), 2500.5f);
    EXPECT_EQ(nest->GetPausePeriod(), 125.0f);
    EXPECT_EQ(nest->GetSpawnsPerPeriod(), 2u);
    EXPECT_EQ(nest->GetCycles(), 3u);

    const auto* fence = GetPrototypeAs<ObjectCompositePrototype>(19);
    // Each placement is a position and then three axes and belongs to the part written before it,
    // so part 0 gets both and part 11 none; the second placement's middle axis is (-1, 0, 0).
    ASSERT_EQ(fence->GetParts().size(), 2u);
    EXPECT_EQ(fence->GetParts()[0].prototypeId, 0u);
    ASSERT_EQ(fence->GetParts()[0].placements.size(), 2u);
    ExpectVec3(fence->GetParts()[0].placements[1].position, {4, 5, 6});
    ExpectVec3(fence->GetParts()[0].placements[1].yAxis, {-1, 0, 0});
    EXPECT_EQ(fence->GetParts()[1].prototypeId, 11u);
    EXPECT_TRUE(fence->GetParts()[1].placements.empty());

    const LightValues& lamp = GetPrototypeAs<LightPrototype>(20)->GetValues();
    EXPECT_EQ(lamp.type, 3);
    EXPECT_TRUE(lamp.flag);
    ExpectVec3(lamp.colour, {0.5f, 0.25f, 1});
    EXPECT_EQ(lamp.radius, 250.0f);
    ExpectVec3(lamp.second, {1, 2, 3});
    EXPECT_EQ(lamp.period, 800);
    EXPECT_EQ(lamp.numbered, 1);

    // The bonuses come back in the other order: "34 2 10" as the percent bonus first, "34 1 5" as
    // the additive one second.
    const std::vector<ParamBonus> keen = {{34, ParamBonus::kPercent, 10.0f}, {34, ParamBonus::kAdd, 5.0f}};
    EXPECT_EQ(GetPrototypeAs<ModifierPrototype>(21)->GetBonuses(), keen);
    EXPECT_EQ(GetPrototypeAs<QuestPrototype>(22)->GetValue(), 17);

    const auto* guard = GetPrototypeAs<PersonPrototype>(23);
    EXPECT_EQ(guard->GetSpeed(), 12.5f);
    EXPECT_EQ(guard->GetAttachment(), 15);
    // Order codes 4 and 2 from the records select the turret and stay-animation templates.
    EXPECT_EQ(guard->GetOrderTemplate().GetKind(), Order::kTurret);
    EXPECT_EQ(GetPrototypeAs<HeroPrototype>(24)->GetValue(), 33);
    EXPECT_EQ(GetPrototypeAs<HeroPrototype>(24)->GetSpeed(), 3.0f);

    const auto* walker = GetPrototypeAs<RobotPrototype>(25);
    EXPECT_EQ(walker->GetOrderTemplate().GetKind(), Order::kStayAnim);
    EXPECT_EQ(walker->GetArmourBase(), 40);
    EXPECT_EQ(walker->GetShieldBase(), 41);
    EXPECT_EQ(walker->GetCapacityBase(), 42);
    EXPECT_EQ(walker->GetExtraCapacityBase(), 43);
    EXPECT_EQ(walker->GetCost(), 1000);
    EXPECT_EQ(walker->GetJetCost(), 5);
    EXPECT_EQ(walker->GetRobotCase(), 3);
    EXPECT_EQ(walker->GetEvent12Prototype(), 17);
    EXPECT_EQ(walker->GetEquipment(), 15);
    // Of the three restore values 15 0 0, only the first is checked.
    EXPECT_EQ(walker->GetRestoreRequirements(), 15);
    EXPECT_EQ(walker->GetSmallValue(), 0.5f);
    // Muzzles are looked up by index: muzzle1 was written first, yet index 0 returns muzzle0's (4,
    // 5, 6).
    ExpectVec3(walker->GetMuzzle(1), {1, 2, 3});
    ExpectVec3(walker->GetMuzzle(0), {4, 5, 6});
    EXPECT_EQ(walker->GetShownNumber(), 7);

    const auto* blaster = GetPrototypeAs<ItemPrototype>(26);
    EXPECT_EQ(blaster->GetItemKind(), 1);
    EXPECT_EQ(blaster->GetSlotCategory(), 1);
    EXPECT_EQ(blaster->GetWeight(), 9);
    EXPECT_EQ(blaster->GetRecipe(), 27);
    EXPECT_EQ(blaster->GetRequirementsGroup(), 15);
    EXPECT_EQ(blaster->GetCost(), 300);
    EXPECT_EQ(blaster->GetJetCost(), 2);
    EXPECT_EQ(blaster->GetRobotCase(), 0);
    EXPECT_EQ(blaster->GetMinHeroLevel(), 4);
    // Both modifier ids stay, the duplicate included.
    EXPECT_EQ(blaster->GetModifiers(), (std::vector<uint32_t>{21, 21}));
    // Words in file order: 0-4, two bytes, 5, 6, two bytes, 8-12, float 13,
    // 14-16, float 7, 17, a byte, floats 18 and 19, a byte into 20.
    const int32_t words[] = {1, 2, 3, 4, 5, 8, 9, 4, 13, 14, 30, 3, 16, 17, 18, 500};
    // indices[i] is the word slot that words[i] should land in; slots 7, 13, 18 and 19 hold floats
    // and are checked separately.
    const int indices[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 15, 16, 17};
    for (size_t i = 0; i < std::size(words); ++i)
        EXPECT_EQ(blaster->GetWord(indices[i]), words[i]) << indices[i];
    EXPECT_EQ(blaster->GetWordFloat(13), 0.25f);
    EXPECT_EQ(blaster->GetWordFloat(7), 2.5f);
    EXPECT_EQ(blaster->GetWordFloat(18), 0.75f);
    EXPECT_EQ(blaster->GetWordFloat(19), 1.5f);
    EXPECT_EQ(blaster->GetWord(20), 20);
    // The five single bytes take values 6, 7, 10, 11 and 19, in file order.
    EXPECT_EQ(blaster->GetKindBytes(), (std::vector<uint8_t>{6, 7, 10, 11, 19}));
    // Weapon type and scatter count equal words 8 and 12, filled from the twelfth and sixteenth
    // values.
    EXPECT_EQ(blaster->GetWeaponType(), 4);
    EXPECT_EQ(blaster->GetScatterCount(), 3);
}

TEST_F(PrototypeFile, EveryItemKindReadsItsBodyExactly)
{
    std::vector<PrototypeRecord> records;
    // Each kind from 0 to 26 is written with exactly as many values as ItemBodyLayout gives it,
    // then two modifiers, then a sentinel that fails if the body was read to a different length.
    for (uint32_t kind = 0; kind <= 26; ++kind) {
        // As many values as the kind's body has, numbered from 1.
        std::string values;
        const char* cursor = ItemBodyLayout::ForKind(static_cast<int32_t>(kind));
        ItemBodyLayout::Field field;
        // NextField walks the cursor through the kind's layout; a kind with no fields gets no
        // values entry at all.
        for (int n = 1; ItemBodyLayout::NextField(cursor, field); ++n)
            values += std::to_string(n) + " ";
        // Items take ids 100 to 126 and sentinels 200 to 226, so id 100 + k is kind k.
        PrototypeRecord item("Item", 100 + kind, "Kind" + std::to_string(kind));
        item.Set("item_kind", std::to_string(kind)).Set("modifiers", "7 8");
        if (!values.empty())
            item.Set("values", values);
        records.push_back(item);
        records.push_back(Sentinel(200 + kind));
    }
    Load(records);
    for (uint32_t kind = 0; kind <= 26; ++kind) {
        SCOPED_TRACE(kind);
        ExpectSentinel(200 + kind);
        const auto* item = GetPrototypeAs<ItemPrototype>(100 + kind);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetModifiers(), (std::vector<uint32_t>{7, 8}));
    }
    // Spot checks of the layouts: a repair kit, an object setter, an engine.
    EXPECT_EQ(GetPrototypeAs<ItemPrototype>(111)->GetWord(2), 3);
    // Values were numbered from 1 in field order, so each check shows which value a word received:
    // kind 17's word 1 got the first value and word 8 the tenth.
    EXPECT_EQ(GetPrototypeAs<ItemPrototype>(117)->GetWord(1), 1);
    EXPECT_EQ(GetPrototypeAs<ItemPrototype>(117)->GetWord(8), 10);
    EXPECT_EQ(GetPrototypeAs<ItemPrototype>(109)->GetWordFloat(0), 1.0f);
    EXPECT_EQ(GetPrototypeAs<ItemPrototype>(118)->GetKindBytes().size(), 5u);
}

TEST_F(PrototypeFile, DefaultsStandForFieldsTheRecordLeavesOut)
{
    Load({PrototypeRecord("Active", 12, "Plain"), PrototypeRecord("Effect", 13, "Puff"),
          PrototypeRecord("Emitter", 14, "Spawner")});
    const auto* plain = GetPrototypeAs<ActivePrototype>(12);
    // An Active record with no fields reads back durability 100, distance detail on, scale 1 and
    // size 1, giving radius -0.5 * sqrt(3), about -0.866.
    EXPECT_EQ(plain->GetMaxDurability(), 100);
    EXPECT_TRUE(plain->HasDistanceDetail());
    ExpectVec3(plain->GetScale(), {1, 1, 1});
    EXPECT_FLOAT_EQ(plain->GetRadius(), -0.5f * std::sqrt(3.0f));
    EXPECT_EQ(GetPrototypeAs<EffectPrototype>(13)->GetDuration(), 5000u);
    EXPECT_EQ(GetPrototypeAs<EmitterPrototype>(14)->GetSpawnRadius(), 200u);
    EXPECT_EQ(GetPrototypeAs<EmitterPrototype>(14)->GetActivePeriod(), 1.0f);
}

TEST_F(PrototypeFile, ScaleStoredAsZeroBecomesOne)
{
    // Each zero scale component becomes 1, turning (0, 2, 0) into (1, 2, 1), while a zero size
    // stays zero and gives radius 0.
    Load({PrototypeRecord("Object", 11, "Post").Set("scale", "0 2 0").Set("size", "0 0 0")});
    ExpectVec3(GetPrototypeAs<ObjectPrototype>(11)->GetScale(), {1, 2, 1});
    EXPECT_EQ(GetPrototypeAs<ObjectPrototype>(11)->GetRadius(), 0.0f);
}

TEST_F(PrototypeFile, LocationTypeNamesAreExact)
{
    struct Case {
        const char* text;
        int32_t type;
    };
    // Only the eight names with this exact spelling map to 0 to 7; a different case, an empty name
    // or an unknown one each give 8.
    const Case cases[] = {{"none", 0},     {"City", 1},       {"Shop", 2},     {"Empty", 3},
                          {"Government", 4}, {"ShopBody", 5},  {"Teleport", 6}, {"OutOfGame", 7},
                          {"city", 8},     {"", 8},           {"Town", 8}};
    std::vector<PrototypeRecord> records;
    uint32_t id = 20;
    // The type is written quoted; the record name reuses the text, the empty one included.
    for (const Case& c : cases)
        records.push_back(PrototypeRecord("Location", id++, c.text).Set("type", std::string("\"") + c.text + "\""));
    Load(records);
    id = 20;
    for (const Case& c : cases)
        EXPECT_EQ(GetPrototypeAs<LocationPrototype>(id++)->GetLocationType(), c.type) << c.text;
}

TEST_F(PrototypeFile, EmptyRecordsDuplicatesAndIdsOutOfRange)
{
    engine::testing::LogCapture logs;
    // The Deposit with id 30 replaces the Object read earlier, the empty record is passed over,
    // and ids 4000 and 0 are not stored.
    Load({
        PrototypeRecord("Object", 30, "First"),
        PrototypeRecord("empty", 0, ""),
        PrototypeRecord("Object", 31, "AfterEmpty"),
        PrototypeRecord("Deposit", 30, "Second"),
        PrototypeRecord("Object", 4000, "TooFar"),
        PrototypeRecord("Object", 0, "Zero"),
        Sentinel(32),
    });
    EXPECT_EQ(GetPrototypeById(30)->GetName(), "Second");
    EXPECT_EQ(GetPrototypeById(30)->KindCode(), DepositPrototype::kCode);
    EXPECT_EQ(GetPrototypeById(31)->GetName(), "AfterEmpty");
    ExpectSentinel(32);
    EXPECT_EQ(Store().GetSlot(0), nullptr);
    // Exactly two log lines are expected, the first naming the out-of-range id 4000.
    ASSERT_EQ(logs.lines().size(), 2u);
    EXPECT_NE(logs.lines()[0].find("4000"), std::string::npos);

    std::vector<const EntityPrototype*> all;
    // CollectAll lists stored prototypes by ascending id, 30, 31 and 32 here, and the vector's
    // capacity is expected to be at least 2000 after the call.
    Store().CollectAll(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->GetId(), 30);
    EXPECT_EQ(all[2]->GetId(), 32);
    EXPECT_GE(all.capacity(), 2000u);
}

TEST_F(PrototypeFile, UnknownCodeOrAClassWithoutAReaderEndsTheLoad)
{
    // For each of two kind codes, the record after sentinel 40 stops the load, so sentinel 42
    // behind it is never read, and one line is logged.
    for (const uint32_t code : {0x11170000u, 0x11700000u}) {
        engine::testing::LogCapture logs;
        ByteWriter out;
        out.U32(3);
        std::string error;
        ASSERT_TRUE(WritePrototypeRecord(Sentinel(40), out, error));
        // A hand-written record: the code, id 41, the name "Lost" and a zero word.
        out.U32(code).U32(41).Str("Lost").U32(0);
        ASSERT_TRUE(WritePrototypeRecord(Sentinel(42), out, error));
        LoadBytes(out.Bytes());
        ExpectSentinel(40);
        EXPECT_EQ(GetPrototypeById(41), nullptr);
        EXPECT_EQ(GetPrototypeById(42), nullptr);
        EXPECT_EQ(logs.lines().size(), 1u);
        // Cleared by hand because TearDown runs once per test, not once per loop pass.
        Store().Clear();
    }
}

TEST_F(PrototypeFile, CutRecordKeepsItsDefaultsAndMissingRecordsAreNoError)
{
    ByteWriter full;
    std::string error;
    // The count claims five records but only two are written; running out of records is not
    // logged.
    full.U32(5);
    ASSERT_TRUE(WritePrototypeRecord(Sentinel(50), full, error));
    ASSERT_TRUE(WritePrototypeRecord(PrototypeRecord("Object", 51, "Cut").Set("model", "7").Set("material", "8"),
                                     full, error));
    // Kind code, id, name, flags and the model; the material is cut off.
    const size_t cut = 4 + (4 + 4 + 4 + 11 + 4) + (4 + 4 + 4 + 3 + 4 + 4) + 2;
    engine::testing::LogCapture logs;
    LoadBytes(full.Bytes(), cut);
    ExpectSentinel(50);
    const auto* object = GetPrototypeAs<ObjectPrototype>(51);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetModel(), 7u);
    // The half-read material stays 0 and every later field keeps its default.
    EXPECT_EQ(object->GetMaterial(), 0u);
    EXPECT_TRUE(object->HasDistanceDetail());
    ExpectVec3(object->GetSize(), {1, 1, 1});
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PrototypeFile, HugeCountsAndFilesCutAnywhereEndCleanly)
{
    std::vector<PrototypeRecord> records = EveryClassWithAReader();
    records.push_back(Sentinel(60));
    ByteWriter out;
    // A count of 0xFFFFFFFF with far fewer records behind it: the load must stop when the bytes
    // end.
    out.U32(0xFFFFFFFFu);
    std::string error;
    for (const PrototypeRecord& record : records)
        ASSERT_TRUE(WritePrototypeRecord(record, out, error)) << error;
    // Counts inside the records lie as well.
    out.U32(0x11120000u).U32(61).Str("Liar").U32(0x41).U32(100).Str("").U32(0xFFFFFFFFu);
    // The last record, group 61, claims 0xFFFFFFFF members in its final word with no bytes after
    // it, and it loads with none.
    LoadBytes(out.Bytes());
    ExpectSentinel(60);
    EXPECT_EQ(GetPrototypeAs<GroupPrototype>(61)->GetMembers().size(), 0u);

    const size_t size = out.Bytes().size();
    // Cuts inside the count, inside the first record and at fractions of the file; the test needs
    // only that each load returns.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{13}, size / 5, size / 3,
                       size / 2, size - 1}) {
        SCOPED_TRACE(cut);
        Store().Clear();
        LoadBytes(out.Bytes(), cut);
    }
}

TEST_F(PrototypeFile, MissingFileLeavesTheStoreEmpty)
{
    engine::testing::LogCapture logs;
    // A missing file logs one line and stores nothing.
    Store().Load("no-such-prototypes.bin");
    std::vector<const EntityPrototype*> all;
    Store().CollectAll(all);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(PrototypeFile, NamesAreFoundIgnoringCaseInIdOrder)
{
    Load({PrototypeRecord("Object", 70, "NextCircle"), PrototypeRecord("Object", 12, "nextCIRCLE"),
          PrototypeRecord("Object", 13, "Other")});
    // Two names match ignoring case; the lower id, 12, wins though 70 was loaded first.
    EXPECT_EQ(Store().FindIdByName("nextcircle"), 12);
    EXPECT_EQ(Store().FindIdByName("OTHER"), 13);
    // Only whole names match, so a prefix and the empty name both give 0, the not-found value.
    EXPECT_EQ(Store().FindIdByName("Next"), 0);
    EXPECT_EQ(Store().FindIdByName(""), 0);
}

TEST(PrototypeFileSample, CommittedFileMatchesItsTextSource)
{
    const std::string text = engine::testing::readFile("resources/worlds/EntityPrototypes.txt");
    ASSERT_FALSE(text.empty());
    std::vector<PrototypeRecord> records;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ParsePrototypeText(text, records, error)) << error;
    // The parsed text is built into bytes and compared byte for byte with the committed file; the
    // failure message names the target that rewrites it.
    ASSERT_TRUE(BuildPrototypeFile(records, bytes, error)) << error;
    const std::string committed = engine::testing::readFile("resources/worlds/EntityPrototypes.bin");
    EXPECT_EQ(committed, std::string(bytes.begin(), bytes.end()))
        << "regenerate with the target resource-prototypes";
}

// An item without a picture the interface can read is an empty slot in the
// inventory: the interface reads PNG and JPEG, not the 3D toolkit's TGA.
TEST(PrototypeFileSample, EveryItemHasAPictureTheInventoryCanShow)
{
    tinyxml2::XMLDocument resources;
    ASSERT_EQ(resources.LoadFile("resources/worlds/Resources.xml"), tinyxml2::XML_SUCCESS);
    std::vector<std::string> shaders;
    // Shader resource names in document order; an item's icon is a 1-based index into this list,
    // so icon 1 is the first name.
    for (const tinyxml2::XMLElement* entry = resources.FirstChildElement("Shaders")->FirstChildElement("Resource"); entry;
         entry = entry->NextSiblingElement("Resource"))
        shaders.push_back(entry->Attribute("Name"));

    FileBuffer file;
    ASSERT_TRUE(file.Load("resources/worlds/EntityPrototypes.bin"));
    PrototypesManager& store = AbstractFactory::GetInstance().GetPrototypesManager();
    store.Read(file);
    std::vector<const EntityPrototype*> prototypes;
    store.CollectAll(prototypes);
    size_t items = 0;
    for (const EntityPrototype* prototype : prototypes) {
        // The stencil whose picture is missing on purpose, for the colour
        // screen's sake.
        if (!prototype->IsItemPrototype() || prototype->GetName() == "StencilMissing")
            continue;
        ++items;
        // Items are read as ActivePrototype to get their icon.
        const uint32_t icon = static_cast<const ActivePrototype*>(prototype)->GetIcon();
        // Icon 0, or any icon past the end of the list, has no name to look up.
        ASSERT_TRUE(icon >= 1 && icon <= shaders.size()) << prototype->GetName() << " icon " << icon;
        const std::string picture = "resources/textures/" + shaders[icon - 1];
        // Either a .png or a .jpg of that name must exist under resources/textures.
        EXPECT_TRUE(std::filesystem::exists(picture + ".png") || std::filesystem::exists(picture + ".jpg"))
            << prototype->GetName() << ": " << picture;
    }
    // More than 20 items are required, so an empty file or one with few items fails.
    EXPECT_GT(items, 20u);
    // A plain TEST has no TearDown, so the factory is destroyed here.
    AbstractFactory::DestroyInstance();
}

} // namespace
