// Recomputing the parameter tables of 100 fully equipped robots (22 items of
// 3 modifiers each, and a hero) against the same sums taken from a flat
// precomputed table of item values and bonuses, round by round in turns
// (aim at most 4x).

#include "game/model/AbstractFactory.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/ParamBonus.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/FileBuffer.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kRobots = 100;
constexpr int kItemSlots = 22;
constexpr int kModifiersPerItem = 3;
constexpr int32_t kRobotId = 10;
constexpr int32_t kHeroId = 11;
constexpr int32_t kFirstItemId = 20;
constexpr int32_t kFirstModifierId = 100;

// Item kinds by slot: engines are bonus-only, so every slot carries values.
int32_t KindOfSlot(int slot)
{
    // Slots 0–1 are kind 9, 2–3 kind 8, 4 and 6 kind 3, 5 and 7 kind 2, 8–9 and 18–19 kind 1,
    // 10–12 kind 4, 13–17 kind 21, and 20–21 kind 10.
    if (slot < 2)
        return 9;
    if (slot < 4)
        return 8;
    if (slot < 8)
        return slot % 2 == 0 ? 3 : 2;
    if (slot < 10 || slot == 18 || slot == 19)
        return 1;
    if (slot < 13)
        return 4;
    if (slot < 18)
        return 21;
    return 10;
}

std::vector<PrototypeRecord> Records()
{
    std::vector<PrototypeRecord> records;
    // Flatten later reads these base values back through the prototype's getters.
    records.push_back(PrototypeRecord("Robot", kRobotId, "Walker")
                          .Set("flags", "0x200")
                          .Set("max_durability", "500")
                          .Set("armour_base", "50")
                          .Set("shield_base", "30")
                          .Set("capacity_base", "100")
                          .Set("extra_capacity_base", "20")
                          .Set("speed", "20"));
    records.push_back(PrototypeRecord("Hero", kHeroId, "Pilot"));
    for (int slot = 0; slot < kItemSlots; ++slot) {
        // Kind-1 items get two values and all other kinds get one; every item weighs 10.
        records.push_back(PrototypeRecord("Item", static_cast<uint32_t>(kFirstItemId + slot), "Item")
                              .Set("item_kind", std::to_string(KindOfSlot(slot)))
                              .Set("weight", "10")
                              .Set("values", KindOfSlot(slot) == 1 ? "5 9" : "40"));
    }
    // Each modifier gives a robot parameter of the table three bonuses.
    const int parameters[] = {21, 22, 23, 26, 27, 28, 2, 5, 11, 15};
    // Ten modifiers, ids 100 to 109, one for each entry of parameters.
    for (int m = 0; m < 10; ++m) {
        const std::string p = std::to_string(parameters[m]);
        // Three "bonus" entries per modifier: two on its own parameter and one on parameter 49.
        records.push_back(PrototypeRecord("Modifier", static_cast<uint32_t>(kFirstModifierId + m), "Mod")
                              .Set("bonus", p + " 2 5")
                              .Set("bonus", p + " 1 3")
                              .Set("bonus", "49 1 1"));
    }
    return records;
}

// The robots, their heroes and items in one world.
struct Fleet {
    Fleet()
    {
        std::vector<uint8_t> bytes;
        std::string error;
        // On a failed build the constructor returns with robots empty, which BM_RecomputeRobots
        // reports as a skip.
        if (!BuildPrototypeFile(Records(), bytes, error))
            return;
        FileBuffer file;
        file.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
        manager.GetPrototypes().Read(file);
        manager.LoadWorld("bench");
        World* world = manager.GetCurrentWorld();
        for (int r = 0; r < kRobots; ++r) {
            auto* robot = static_cast<Robot*>(world->CreateEntityById(kRobotId, 0));
            auto* hero = static_cast<Hero*>(world->CreateEntityById(kHeroId, 0));
            ItemPlace inRobot{ItemPlace::kContents, ItemPlace::kAnySlot, 0, robot->GetHandle()};
            // The hero is moved into the robot's contents, where FindHero later finds it.
            hero->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&inRobot), 0);
            for (uint32_t skill : {Hero::kPrecision, Hero::kTrade, Hero::kWeapon, Hero::kArmour, Hero::kShield,
                                   Hero::kHold, Hero::kEnergy})
                hero->SetParam(skill, 40 + r % 50, false);
            for (int slot = 0; slot < kItemSlots; ++slot) {
                auto* item = static_cast<Item*>(world->CreateEntityById(kFirstItemId + slot, 0));
                for (int m = 0; m < kModifiersPerItem; ++m)
                    item->AddModifier(kFirstModifierId + (slot + m + r) % 10, 1 + m);
                ItemPlace place{Robot::kPlaceSlots, slot, 0, robot->GetHandle()};
                item->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&place), 0);
            }
            robots.push_back(robot);
        }
    }
    WorldManager manager;
    std::vector<Robot*> robots;
};

// What the flat side starts from: per robot the item values by slot range
// and kind pass, the hero's skills and the ordered bonuses of its items.
struct FlatRobot {
    // One sum per row of the sums table in Flatten, and per pass.
    std::array<std::array<double, 2>, 6> itemSums{};
    std::array<double, 8> heroSkills{};
    std::vector<ParamBonus> bonuses;
    double armourBase = 0, shieldBase = 0, capacityBase = 0, extraBase = 0, maxDurability = 0, speed = 0;
    // The contents sum of each pass, copied straight into the table without bonuses.
    double load[2] = {};
};

FlatRobot Flatten(const Robot& robot)
{
    FlatRobot flat;
    const RobotPrototype* prototype = robot.GetRobotPrototype();
    flat.armourBase = prototype->GetArmourBase();
    flat.shieldBase = prototype->GetShieldBase();
    flat.capacityBase = prototype->GetCapacityBase();
    flat.extraBase = prototype->GetExtraCapacityBase();
    flat.maxDurability = prototype->GetMaxDurability();
    flat.speed = prototype->GetSpeed();
    const struct {
        int parameter;
        int first;
        int last;
    } sums[] = {{46, 20, 21}, {47, 10, 12}, {48, 2, 3}, {50, 4, 7}, {51, 4, 7}, {53, 2, 3}};
    for (int s = 0; s < 6; ++s) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int slot = sums[s].first; slot <= sums[s].last; ++slot)
                flat.itemSums[s][pass] += robot.GetSlotItem(slot)->ApplyModifiers(sums[s].parameter, 0.0, pass);
        }
    }
    const Hero* hero = robot.FindHero();
    // The order matters: FlatTable reads these through (skill - 3) % 8.
    const uint32_t skills[] = {Hero::kPrecision, Hero::kExtraction, Hero::kTrade, Hero::kEngineering,
                               Hero::kWeapon, Hero::kArmour, Hero::kShield, Hero::kHold};
    for (int i = 0; i < 8; ++i)
        flat.heroSkills[i] = hero->GetParam(skills[i]);
    for (int slot = 0; slot < kItemSlots; ++slot)
        robot.GetSlotItem(slot)->CollectModifierBonuses(flat.bonuses);
    flat.load[0] = robot.SumContentsParam(0);
    flat.load[1] = robot.SumContentsParam(1);
    return flat;
}

// The table's rows from the flat values, both passes.
double FlatTable(const FlatRobot& f)
{
    double total = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        const auto b = [&](int parameter, double value) {
            // Pass 0 keeps the raw value and pass 1 runs it through the collected bonuses.
            return pass == 1 ? ApplyBonuses(f.bonuses, parameter, value) : value;
        };
        // Indexed by parameter number 0 to 30; unset slots stay 0 and still count in the total.
        double p[31] = {};
        for (int skill = 3; skill <= 14; ++skill)
            p[skill] = b(skill, f.heroSkills[(skill - 3) % 8]);
        p[5] = std::min(p[5], 500.0);
        p[28] = b(28, f.maxDurability);
        // Scaled by 1.5% per point of p[11]; with base 50, no item sum and p[11] at 40, this gives
        // 50 * 1.6 = 80 before bonuses.
        p[21] = b(21, (f.armourBase + f.itemSums[0][pass]) * (1 + 0.015 * p[11]));
        p[22] = b(22, (f.shieldBase + f.itemSums[1][pass]) * (1 + 0.015 * p[12]));
        p[23] = b(23, (f.capacityBase + f.itemSums[2][pass]) * (1 + 0.015 * p[13]));
        p[24] = b(23, (f.extraBase + f.itemSums[2][pass]) * (1 + 0.015 * p[13]));
        p[2] = b(2, f.speed);
        p[26] = b(26, f.itemSums[3][pass] * (1 + 0.0075 * p[14]));
        p[27] = b(27, f.itemSums[4][pass] * (1 + 0.015 * p[14]));
        p[29] = b(29, 0.0);
        p[30] = b(30, f.itemSums[5][pass]);
        // The load is taken as is, with no bonuses in either pass.
        p[25] = f.load[pass];
        p[20] = b(20, p[3]);
        for (int factor = 15; factor <= 19; ++factor)
            p[factor] = b(factor, 1 + 0.015 * p[factor == 19 ? 6 : factor - 8]);
        // Summing every entry gives a single value that depends on all the work, for
        // DoNotOptimize.
        for (double value : p)
            total += value;
    }
    return total;
}

void BM_RecomputeRobots(benchmark::State& state)
{
    // The fleet is built on each call of the benchmark function, outside the timed part, and so is
    // the flat data below.
    Fleet fleet;
    if (fleet.robots.size() != kRobots) {
        state.SkipWithError("the fleet was not built");
        return;
    }
    std::vector<FlatRobot> flat;
    for (const Robot* robot : fleet.robots)
        flat.push_back(Flatten(*robot));
    runPairs(
        state,
        [&fleet] {
            return timeCall([&fleet] {
                for (Robot* robot : fleet.robots) {
                    // Marks each robot, then reads its table at once, so the timed part covers
                    // whatever GetParamTable does after the mark.
                    robot->MarkForRecompute();
                    benchmark::DoNotOptimize(robot->GetParamTable().size());
                }
            });
        },
        [&flat] {
            // Only FlatTable is timed here; Flatten ran once beforehand.
            return timeCall([&flat] {
                for (const FlatRobot& robot : flat)
                    benchmark::DoNotOptimize(FlatTable(robot));
            });
        });
}

BENCHMARK(BM_RecomputeRobots)->Apply(pairArgs)->MinTime(0.4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("100 fully equipped robots", "BM_RecomputeRobots",
                            "recompute / flat table of item values and bonuses (aim <= 4)", "recompute", "flat table");
        // Runs inside the report callback, after the ratio has been printed.
        AbstractFactory::DestroyInstance();
    });
}
