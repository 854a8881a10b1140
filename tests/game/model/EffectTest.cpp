/*
 * Tests effects and emitters. Effect tests load a small particle script into shared toolkit state
 * and check how a duration becomes a tick life, when an effect is released, how one without
 * duration renews its particle system, how an attached effect ends with its particles, how a free
 * effect's emitter follows it, and how scale reaches the render matrix. Emitter tests mark a patch
 * of walkable cells around the origin, then tick emitters and record the counter values at which
 * they spawn. Those records check the rate per cycle, the handle-based offsets, the spawn maximum
 * and zero periods.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/Effect.h"
#include "game/model/Emitter.h"
#include "game/model/LayerGrid.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ParticleDrawing.h"
#include "game/render3d/ParticleEffectTable.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/render3d/ToolkitState.h"

#include <gtest/gtest.h>

#include <map>

using namespace object_model_testing;

namespace {

constexpr int32_t kSteadyTimed = 60;
constexpr int32_t kEndingForever = 61;
constexpr int32_t kEndingAttached = 62;
constexpr int32_t kEffectCritter = 63;
constexpr int32_t kPulse = 64;
constexpr int32_t kSingle = 65;
constexpr int32_t kRestless = 66;
constexpr int32_t kEffectWide = 67;
constexpr int32_t kEffectLarge = 68;

// Particle effects from a script of our own, listed in the registry's
// effect list as 1 "steady" (never ends) and 2 "short" (its particles end
// in the 13th tick).
class EffectTest : public ObjectModelTest {
protected:
    EffectTest()
    {
        // The toolkit state and particle tables are shared, so the destructor frees the particles
        // and materials loaded here and clears this flag again.
        Toolkit().ready = true;
        ParticlesInit();
        ParticleScriptLoad("steady { emitter_life infinite emitter_rate 1 } "
                           "short { emitter_life 0.52 emitter_rate 10 life 0.1 }");
        // The order of these two adds gives the numbers 1 and 2 that the prototypes name in
        // particle_effect.
        registry.GetEffects().Add("steady");
        registry.GetEffects().Add("short");
        AddRecords({
            PrototypeRecord("Effect", kSteadyTimed, "Steady").Set("particle_effect", "1").Set("duration", "1000"),
            PrototypeRecord("Effect", kEndingForever, "Sparks").Set("particle_effect", "2").Set("duration", "0"),
            PrototypeRecord("Effect", kEndingAttached, "Flash")
                .Set("particle_effect", "2")
                .Set("duration", "880")
                .Set("attached", "1"),
            PrototypeRecord("Effect", kEffectWide, "Haze").Set("particle_effect", "1").Set("scale", "1 2 3"),
            PrototypeRecord("Effect", kEffectLarge, "Plume").Set("particle_effect", "1").Set("scale", "2 3 4"),
        });
    }

    ~EffectTest() override
    {
        ParticlesFreeAll();
        MaterialsFreeAll();
        Toolkit().ready = false;
    }

    Effect* NewEffect(int32_t id)
    {
        auto* effect = Create<Effect>(GetPrototypeById(id));
        // The created event starts the effect, giving it its life from the duration and a particle
        // system.
        effect->HandleEvent(kEntityCreated, 0, 0);
        return effect;
    }
};

TEST_F(EffectTest, ATimedEffectLivesItsDurationInTicks)
{
    Effect* effect = NewEffect(kSteadyTimed);
    // Durations count 40 per tick: 1000 gives these 25 ticks and 880 gives the 22 of the attached
    // effect.
    EXPECT_EQ(effect->GetLife(), 25);
    EXPECT_NE(effect->GetParticleSystem(), 0);
    for (int tick = 0; tick < 25; ++tick)
        effect->HandleEvent(kEntityTick, 0, 0);
    EXPECT_FALSE(effect->IsReleased());
    EXPECT_EQ(effect->GetLife(), 0);
    // Life reached 0 on the 25th tick without a release; the tick after that, finding it at 0,
    // releases the effect.
    effect->HandleEvent(kEntityTick, 0, 0);
    EXPECT_TRUE(effect->IsReleased());
}

TEST_F(EffectTest, AnEffectWithoutDurationRestartsItsParticlesForEver)
{
    Effect* effect = NewEffect(kEndingForever);
    const int32_t first = effect->GetParticleSystem();
    ASSERT_NE(first, 0);
    for (int tick = 0; tick < 100; ++tick)
        effect->HandleEvent(kEntityTick, 0, 0);
    EXPECT_FALSE(effect->IsReleased());
    EXPECT_EQ(effect->GetLife(), Effect::kUntilParticlesEnd);
    // The short particles end by the 13th tick, so within 100 ticks the system has been replaced
    // by a new one that still has an emitter.
    EXPECT_NE(effect->GetParticleSystem(), first);
    EXPECT_NE(ParticleEmitterFind(effect->GetParticleSystem()), nullptr);
}

TEST_F(EffectTest, AnAttachedEffectWhoseParticlesEndIsDeletedInThatTick)
{
    Effect* effect = NewEffect(kEndingAttached);
    // 22 ticks of life, particles that end in the 13th tick.
    int32_t lifeLeft = 0;
    for (int tick = 0; tick < 25 && !effect->IsReleased(); ++tick) {
        lifeLeft = effect->GetLife();
        effect->HandleEvent(kEntityTick, 0, 0);
    }
    EXPECT_TRUE(effect->IsReleased());
    // Life was 22 before the first tick and 10 before the 13th, so the effect went in the 13th
    // tick with its particles, well ahead of its own life.
    EXPECT_EQ(lifeLeft, 10);
}

TEST_F(EffectTest, AFreeEffectFollowsItsPositionInEightSteps)
{
    // Made without the created event, the effect still gets a particle system with an emitter from
    // its first tick.
    auto* effect = Create<Effect>(GetPrototypeById(kEndingForever));
    effect->SetFlags(effect->GetFlags() | Entity::kFlagAbsoluteHeight);
    effect->StorePosition({100.0f, 200.0f, 30.0f});
    effect->HandleEvent(kEntityTick, 0, 0);
    // The emitter's points are relative to the origin, far away by default.
    const ParticleEmitter* emitter = ParticleEmitterFind(effect->GetParticleSystem());
    ASSERT_NE(emitter, nullptr);
    // The emitter holds x less kFarAway, while the last emitter position keeps world coordinates.
    EXPECT_FLOAT_EQ(emitter->position[0], 100.0f - Effect::kFarAway);
    EXPECT_FLOAT_EQ(effect->GetLastEmitterPosition().y, 200.0f);
    effect->StorePosition({180.0f, 200.0f, 30.0f});
    effect->HandleEvent(kEntityTick, 0, 0);
    // The 80-unit move is walked in eight steps of 10 within the tick, leaving the emitter at 180
    // with the step before it, 170, as its previous point.
    EXPECT_NEAR(emitter->previous[0], 170.0f - Effect::kFarAway, 0.5f);
    EXPECT_NEAR(emitter->position[0], 180.0f - Effect::kFarAway, 0.5f);
}

// The x scale alone decides: 1 (or 0) leaves the matrix's axes as they are,
// whatever the other two say; any other value scales all three.
TEST_F(EffectTest, AnEffectsMatrixIsScaledOnlyWhenItsXScaleIsNeitherZeroNorOne)
{
    const struct {
        int32_t prototype;
        float diagonal[3];
    } cases[] = {
        {kEffectWide, {1.0f, 1.0f, 1.0f}},
        {kEffectLarge, {2.0f, 3.0f, 4.0f}},
    };
    for (const auto& c : cases) {
        Effect* effect = NewEffect(c.prototype);
        // Rendering fills the first transform; indices 0, 5 and 10 of its 16 values are the
        // diagonal and 1 lies off it.
        effect->PrepareRender(nullptr, true, true);
        const Matrix4x4& matrix = effect->GetModelInstance().transforms.at(0);
        EXPECT_FLOAT_EQ(matrix[0], c.diagonal[0]) << c.prototype;
        EXPECT_FLOAT_EQ(matrix[5], c.diagonal[1]) << c.prototype;
        EXPECT_FLOAT_EQ(matrix[10], c.diagonal[2]) << c.prototype;
        EXPECT_FLOAT_EQ(matrix[1], 0.0f) << c.prototype;
    }
}

// Emitters over a patch of walkable cells around the grid's centre.
class EmitterTest : public ObjectModelTest {
protected:
    EmitterTest()
    {
        // The emitter test expects spawns at height 5, half this prototype's third size value.
        AddActive(PrototypeRecord("Active", kEffectCritter, "Critter").Set("size", "20 20 10"));
        // At 40 per tick, Nest's periods of 400 make a 20-tick cycle, 10 active and 10 paused,
        // with up to 2 spawns per cycle; Lair keeps at most one spawn, and Void has no periods.
        AddRecords({
            PrototypeRecord("Emitter", kPulse, "Nest")
                .Set("spawned_prototype", std::to_string(kEffectCritter))
                .Set("max_spawns", "100")
                .Set("active_period", "400")
                .Set("pause_period", "400")
                .Set("spawns_per_period", "2"),
            PrototypeRecord("Emitter", kSingle, "Lair")
                .Set("spawned_prototype", std::to_string(kEffectCritter))
                .Set("max_spawns", "1")
                .Set("active_period", "40")
                .Set("spawns_per_period", "1"),
            PrototypeRecord("Emitter", kRestless, "Void")
                .Set("spawned_prototype", std::to_string(kEffectCritter))
                .Set("max_spawns", "5")
                .Set("active_period", "0")
                .Set("pause_period", "0")
                .Set("spawns_per_period", "3"),
        });
        LayerGrid& grid = world->GetLayerGrid();
        uint16_t cx = 0;
        uint16_t cy = 0;
        grid.WorldToCell({0.0f, 0.0f}, cx, cy);
        // Marks every cell within three of the origin's cell in each direction, a 7 by 7 patch, as
        // ground and free so spawns have somewhere to stand.
        for (uint32_t y = cy - 3u; y <= cy + 3u; ++y)
            for (uint32_t x = cx - 3u; x <= cx + 3u; ++x)
                *grid.GetCell(x, y) |= LayerGrid::kGround | LayerGrid::kFree;
    }

    Emitter* NewEmitter(int32_t id)
    {
        auto* emitter = Create<Emitter>(GetPrototypeById(id));
        emitter->HandleEvent(kEntityCreated, 0, 0);
        return emitter;
    }

    // The ticks (by the emitter's counter before the tick) on which it spawned.
    static std::vector<int32_t> SpawnTicks(Emitter& emitter, int ticks)
    {
        std::vector<int32_t> at;
        for (int i = 0; i < ticks; ++i) {
            const int32_t counter = emitter.GetTickCounter();
            const int32_t before = emitter.GetTotalSpawned();
            emitter.HandleEvent(kEntityTick, 0, 0);
            // A tick that spawns several times records its counter once per spawn.
            for (int32_t n = before; n < emitter.GetTotalSpawned(); ++n)
                at.push_back(counter);
        }
        return at;
    }

    // Where in its 20-tick cycle the emitter stands at a counter value.
    static uint32_t CyclePosition(const Emitter& emitter, int32_t counter)
    {
        // The cycle's start comes from the handle; subtracting it and one, keeping the low 24 bits
        // and taking the remainder by 20 gives 0 to 19, of which the tests count 0 to 9 as the
        // active part.
        return ((static_cast<uint32_t>(counter) - (emitter.GetHandle() ^ 0x39B192u) - 1u) & 0xFFFFFFu) % 20u;
    }
};

TEST_F(EmitterTest, SpawnsAtMostTheRatePerCycleInItsActivePart)
{
    Emitter* emitter = NewEmitter(kPulse);
    const std::vector<int32_t> ticks = SpawnTicks(*emitter, 100);
    // 100 ticks span five 20-tick cycles at 2 spawns each, so 10 spawns.
    EXPECT_EQ(ticks.size(), 10u);
    std::map<int32_t, int> perCycle;
    for (int32_t tick : ticks) {
        EXPECT_LT(CyclePosition(*emitter, tick), 10u) << tick;
        // Subtracting the cycle position gives the counter at which that cycle began, which groups
        // the spawns by cycle.
        ++perCycle[tick - static_cast<int32_t>(CyclePosition(*emitter, tick))];
    }
    for (const auto& [cycle, count] : perCycle)
        EXPECT_LE(count, 2) << cycle;
    // Every spawn stands on a walkable cell within the radius, in the world.
    for (uint32_t handle : emitter->GetSpawns()) {
        auto* spawn = static_cast<Object*>(GetEntityByHandle(handle));
        ASSERT_NE(spawn, nullptr);
        EXPECT_TRUE(spawn->IsRegistered());
        EXPECT_LE(std::abs(spawn->GetPosition().x), 300.0f);
        EXPECT_FLOAT_EQ(spawn->GetPosition().z, 5.0f);
    }
}

TEST_F(EmitterTest, EmittersOfOnePrototypeStartTheirCyclesAtTheirHandles)
{
    Emitter* first = NewEmitter(kPulse);
    Emitter* second = NewEmitter(kPulse);
    const std::vector<int32_t> a = SpawnTicks(*first, 20);
    const std::vector<int32_t> b = SpawnTicks(*second, 20);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // The two handles differ, so the cycles start at different counters and the first spawns fall
    // apart.
    EXPECT_NE(a.front(), b.front());
}

TEST_F(EmitterTest, AFullEmitterWaitsForItsSpawnToBeDestroyed)
{
    Emitter* emitter = NewEmitter(kSingle);
    EXPECT_EQ(SpawnTicks(*emitter, 5).size(), 1u);
    const int32_t counter = emitter->GetTickCounter();
    // Lair allows one spawn, so after the first it spawns nothing more.
    EXPECT_TRUE(SpawnTicks(*emitter, 10).empty());
    // At its maximum the emitter keeps its counter.
    EXPECT_EQ(emitter->GetTickCounter(), counter);

    ASSERT_EQ(emitter->GetSpawns().size(), 1u);
    world->DeleteEntity(GetEntityByHandle(emitter->GetSpawns().front()));
    // Deleting the spawn drops its handle from the emitter's list, which makes room for one more
    // on the next tick.
    EXPECT_TRUE(emitter->GetSpawns().empty());
    EXPECT_EQ(SpawnTicks(*emitter, 1).size(), 1u);

    // Deleting the emitter lets its spawn live on, unwatched.
    const uint32_t spawn = emitter->GetSpawns().front();
    world->DeleteEntity(emitter);
    EXPECT_NE(GetEntityByHandle(spawn), nullptr);
}

TEST_F(EmitterTest, AnEmitterWithoutPeriodsRests)
{
    Emitter* emitter = NewEmitter(kRestless);
    EXPECT_TRUE(SpawnTicks(*emitter, 50).empty());
    // Without periods nothing spawns, yet the counter still rises by one per tick from 0.
    EXPECT_EQ(emitter->GetTickCounter(), 50);
}

} // namespace
