/*
 * Unit tests for the particle system without GL: the script reader's keywords and clamps, effect
 * naming and replacement, emitter capacity and life, spawning and motion, ground collision, the
 * sweep of emitters not advanced, and the quads that drawing builds. The effect table, the emitter
 * table, the materials, the ground height callback, the random seed and the draw queue are all
 * shared process-wide, so the fixture resets them around each test. The helpers load a one-effect
 * script and make its emitter, or plant one particle in a slot and read back the vertices of its
 * draw.
 */
#include "game/render3d/DrawQueue.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ParticleDrawing.h"
#include "game/render3d/ParticleEffectTable.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/render3d/ToolkitState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The effect and emitter tables are process-wide: each test starts them
// empty, with the toolkit marked started so that effects load.
class Particles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Effects load, and ParticleEffectGet finds them, only while ready is set. The last check
        // of the replacement test relies on this.
        Toolkit().ready = true;
        ParticlesInit();
    }

    void TearDown() override
    {
        ParticlesFreeAll();
        MaterialsFreeAll();
        SetParticleGroundHeight({});
        // Reseeding keeps a test that does not seed itself independent of the order the tests run
        // in.
        ParticleRandomSeed(1);
        DrawQueueFree();
        Toolkit().ready = false;
    }

    // Reads the script and makes an emitter of its effect "e".
    static ParticleEmitter* emitter(const std::string& body)
    {
        ParticleScriptLoad("e { " + body + " }");
        const int32_t id = ParticleEmitterCreate(ParticleEffectGet("e"));
        // ParticleEmitterCreate gives 0 when no emitter is made, and finding id 0 yields null,
        // which the capacity test relies on.
        return ParticleEmitterFind(id);
    }

    static const ParticleEffect& effect(const char* name)
    {
        // A default effect is handed back for a missing name, so a test can go on reading fields
        // after the failed EXPECT.
        static const ParticleEffect none;
        const std::shared_ptr<ParticleEffect> e = ParticleEffectAt(ParticleEffectGet(name));
        EXPECT_NE(e, nullptr) << name;
        return e ? *e : none;
    }
};

TEST_F(Particles, KeywordsAreReadAndClamped)
{
    // Keywords match without regard to case (SHADER here, and FULL looked up below). An unknown
    // word is skipped, and numbers out of range are clamped, as the checks show.
    ParticleScriptLoad(R"(
        defaults { }
        full {
            SHADER smoke_material emitter_rate 25000.7 emitter_life -2 emitter_area box 4 0.001 6
            spin_rate 90 life 2 size 2000 growby -5000 acceleration 1 2 -3 fade_alpha fade_rgb
            colour 1 0.5 2 -1 direction 0 0 0 spread 3 minspeed 5 maxspeed 2 motionblur -1
            collision world repel collide entity bounce 7 1 drag -2 unknown_word
        }
        sphere { emitter_area sphere 0 emitter_life infinite direction out collision world bounce 2 1 }
        aimed { direction 3 0 4 emitter_rate 0 life 0 }
    )");
    // An empty body gives the defaults: rate 1, emitter and particle life of 1000 ms, size 0.1,
    // direction +z, and opaque white.
    const ParticleEffect& d = effect("defaults");
    EXPECT_EQ(d.rate, 1);
    EXPECT_EQ(d.emitterLifeMs, 1000);
    EXPECT_EQ(d.lifeMs, 1000);
    EXPECT_EQ(d.size, 0.1f);
    EXPECT_EQ(d.direction[2], 1.0f);
    EXPECT_TRUE(d.OpaqueWhite());

    const ParticleEffect& f = effect("FULL");
    EXPECT_EQ(f.shader, "smoke_material");
    // 25000.7 is clamped to 20000. An emitter life of -2 becomes 0, the same value that infinite
    // gives in the sphere effect.
    EXPECT_EQ(f.rate, 20000);
    EXPECT_EQ(f.emitterLifeMs, 0);
    EXPECT_EQ(f.area, ParticleEffect::kBox);
    // Box sizes are stored as half sizes: 4 gives 2 and 6 gives 3, while 0.001 comes out at 0.01,
    // the same floor that a sphere radius of 0 gets.
    EXPECT_EQ(f.boxHalfSize[0], 2.0f);
    EXPECT_EQ(f.boxHalfSize[1], 0.01f);
    EXPECT_EQ(f.boxHalfSize[2], 3.0f);
    // 90 degrees a second over a life of 2 s: half a turn.
    EXPECT_NEAR(f.spin, 3.14159f, 1e-4f);
    // The size of 2000 is capped at 1000, and growby -5000 is capped at -1000.
    EXPECT_EQ(f.size, 1000.0f);
    EXPECT_EQ(f.growth, -1000.0f);
    EXPECT_EQ(f.acceleration[2], -3.0f);
    EXPECT_EQ(f.fadeAlpha, 1);
    // Colour parts are clamped to 0..1, scaled to 0..255 and truncated: 0.5 gives 127, 2 gives
    // 255, and -1 gives 0.
    EXPECT_EQ(f.color[0], 255);
    EXPECT_EQ(f.color[1], 127);
    EXPECT_EQ(f.color[2], 255);
    EXPECT_EQ(f.color[3], 0);
    // A zero direction falls back to +z.
    EXPECT_EQ(f.direction[0], 0.0f);
    EXPECT_EQ(f.direction[2], 1.0f);
    // A spread of 3 is clamped to 1.
    EXPECT_EQ(f.spread, 1.0f);
    // minspeed 5 above maxspeed 2 raises the max to 5.
    EXPECT_EQ(f.maxSpeed, 5.0f);
    // A motion blur of -1 is clamped to 0 but still turns blur on.
    EXPECT_EQ(f.motionBlur, 0.0f);
    EXPECT_EQ(f.motionBlurOn, 1);
    // Repel against the world is ignore; against entities it is kept.
    EXPECT_EQ(f.worldCollision, ParticleEffect::kIgnore);
    EXPECT_EQ(f.entityCollision, ParticleEffect::kBounce);
    // bounce 7 1 comes out as 5 and 5: the min is clamped to 5 and the max is raised to meet it.
    // The sphere effect's bounce 2 1 likewise gives a max of 2.
    EXPECT_EQ(f.bounceMin, 5.0f);
    EXPECT_EQ(f.bounceMax, 5.0f);
    // A drag of -2 is clamped to 0.
    EXPECT_EQ(f.drag, 0.0f);

    const ParticleEffect& s = effect("sphere");
    EXPECT_EQ(s.sphereRadius, 0.01f);
    EXPECT_EQ(s.emitterLifeMs, 0);
    EXPECT_EQ(s.out, 1);
    EXPECT_EQ(s.worldCollision, ParticleEffect::kBounce);
    EXPECT_EQ(s.bounceMax, 2.0f);

    const ParticleEffect& a = effect("aimed");
    // The direction 3 0 4 is normalised to length 1: 3/5 and 4/5.
    EXPECT_NEAR(a.direction[0], 0.6f, 1e-6f);
    EXPECT_NEAR(a.direction[2], 0.8f, 1e-6f);
    // An emitter rate of 0 and a life of 0 are raised to their minimums: 1 a second and 1 ms.
    EXPECT_EQ(a.rate, 1);
    EXPECT_EQ(a.lifeMs, 1);
}

TEST_F(Particles, ScriptsReplaceByNameAndStopAtANameWithoutABrace)
{
    // Reading stops at c, because no brace follows its name, so neither c nor d exists. a and b
    // take slots 1 and 2, so the count of 3 includes slot 0, which Get returns for no match.
    ParticleScriptLoad("a { size 1 } b { } c size 2 } d { }");
    EXPECT_EQ(ParticleEffectCount(), 3);
    EXPECT_EQ(ParticleEffectGet("c"), 0);
    EXPECT_EQ(ParticleEffectGet("d"), 0);
    ASSERT_EQ(ParticleEffectGet("a"), 1);
    // Names match without case, so A replaces a in place: slot 1 and the count are unchanged.
    ParticleScriptLoad("A { size 3 }");
    EXPECT_EQ(ParticleEffectCount(), 3);
    EXPECT_EQ(ParticleEffectAt(1)->size, 3.0f);
    // The replaced effect was loaded: the new one is looked up at once.
    EXPECT_EQ(ParticleEffectAt(1)->loaded, 1);
    // Not started: nothing is found.
    Toolkit().ready = false;
    EXPECT_EQ(ParticleEffectGet("a"), 0);
}

TEST_F(Particles, CapacityFollowsTheShorterOfTheLives)
{
    struct Case {
        const char* body;
        int32_t capacity;
    };
    // Capacity is the rate times the shorter of the emitter and particle lives, capped at 65536:
    // 100 x 2 = 200, 100 x 0.5 = 50, and 10 x 2 = 20.
    const Case cases[] = {
        {"emitter_life infinite emitter_rate 100 life 2", 200},
        {"emitter_life 0.5 emitter_rate 100 life 2", 50},
        {"emitter_life 3 emitter_rate 10 life 2", 20},
        // An hour of 20,000 a second would be 72 million.
        {"emitter_life infinite emitter_rate 20000 life 3600", 65536},
    };
    for (const Case& c : cases) {
        const ParticleEmitter* e = emitter(c.body);
        ASSERT_NE(e, nullptr) << c.body;
        EXPECT_EQ(e->capacity, c.capacity) << c.body;
    }
    // Less than one particle: no emitter.
    EXPECT_EQ(emitter("emitter_rate 1 life 0.5"), nullptr);
    // An effect not loaded makes none.
    ParticleScriptLoad("unloaded { }");
    // The last effect was read but never looked up with ParticleEffectGet, so it is not loaded.
    EXPECT_EQ(ParticleEmitterCreate(ParticleEffectCount() - 1), 0);
    // Slot 0 and an index past the table make no emitter either.
    EXPECT_EQ(ParticleEmitterCreate(0), 0);
    EXPECT_EQ(ParticleEmitterCreate(99), 0);
}

TEST_F(Particles, AnInfiniteEmitterNeverFinishes)
{
    ParticleEmitter* e = emitter("emitter_life infinite emitter_rate 100 life 2");
    ASSERT_NE(e, nullptr);
    for (int step = 0; step < 200; ++step)
        ASSERT_TRUE(e->Update(40, nullptr));
    // At 100 a second with 2 s lives, 8 s of steps keep close to the capacity of 200 alive; the
    // range allows for births and deaths at step edges.
    EXPECT_GT(e->liveCount, 180);
    EXPECT_LE(e->liveCount, 200);
    // Stopped spawning, its particles die out, and it still goes on.
    EmitterPosition stopped;
    stopped.stopSpawning = 1;
    // Four seconds without spawning, twice the particle life, kill every particle, yet Update
    // still returns true.
    for (int step = 0; step < 100; ++step)
        ASSERT_TRUE(e->Update(40, &stopped));
    EXPECT_EQ(e->liveCount, 0);
}

TEST_F(Particles, AnEmitterOfOneSecondFinishesWithItsLastParticle)
{
    ParticleEmitter* e = emitter("emitter_life 1 emitter_rate 10 life 0.5");
    ASSERT_NE(e, nullptr);
    int32_t lastSpawnAge = 0;
    bool alive = true;
    // The 5 s bound only stops the loop if the emitter never finishes.
    while (alive && e->ageMs < 5000) {
        alive = e->Update(40, nullptr);
        // A particle no older than the step was born in it.
        for (const Particle& p : e->particles) {
            // An age of 0 marks a free slot, so it is left out.
            if (p.ageMs != 0 && p.ageMs <= 40)
                lastSpawnAge = e->ageMs;
        }
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(e->liveCount, 0);
    // No particle is born after the emitter life of 1000 ms.
    EXPECT_LE(lastSpawnAge, 1000);
    // It ends after the last particle's half second of life.
    EXPECT_GT(e->ageMs, lastSpawnAge + 460);
    EXPECT_LE(e->ageMs, lastSpawnAge + 540);
    // The counter must equal 10 x ageMs / 1000 in integer terms: at an age of 1520 ms it reads 15.
    EXPECT_EQ(e->spawned, 10 * e->ageMs / 1000);
}

TEST_F(Particles, SpawningSpreadsAgesOverTheStepAndRepeatsWithTheSeed)
{
    ParticleRandomSeed(1);
    // Values are a generator step divided by 32767, so seed 1 always gives the same first value.
    EXPECT_FLOAT_EQ(ParticleRandom(), 16838.0f / 32767.0f);

    ParticleEmitter* fine = emitter("emitter_rate 1000 emitter_life infinite life 1");
    ASSERT_NE(fine, nullptr);
    // At 1000 a second, a 1 ms step spawns one particle. Its age is the step rather than 0,
    // because each birth is placed within the step.
    fine->Update(1, nullptr);
    ASSERT_EQ(fine->liveCount, 1);
    EXPECT_EQ(fine->particles[0].ageMs, 1);
    fine->Update(1, nullptr);
    int32_t live = 0;
    for (const Particle& p : fine->particles) {
        if (p.ageMs != 0) {
            ++live;
            // Both births fall inside the 2 ms run so far, and none is older than that.
            EXPECT_LE(p.ageMs, 2);
        }
    }
    EXPECT_EQ(live, 2);

    // The same seed, effect and path, run twice, must give identical ages, positions and
    // velocities slot by slot.
    const auto run = [] {
        ParticleRandomSeed(7);
        ParticleEmitter* e = emitter("emitter_rate 50 emitter_area sphere 3 spread 0.5 minspeed 1 maxspeed 4");
        EmitterPosition at;
        for (int step = 0; step < 10; ++step) {
            at.x += 1.0f;
            e->Update(40, &at);
        }
        return e->particles;
    };
    const std::vector<Particle> first = run();
    const std::vector<Particle> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].ageMs, second[i].ageMs);
        EXPECT_EQ(first[i].position[0], second[i].position[0]);
        EXPECT_EQ(first[i].velocity[2], second[i].velocity[2]);
    }
}

TEST_F(Particles, ParticlesMoveByTheirEffect)
{
    ParticleEmitter* e = emitter("emitter_rate 1 emitter_life infinite life 10 minspeed 10 acceleration 0 0 -10");
    ASSERT_NE(e, nullptr);
    EmitterPosition at{5.0f, 6.0f, 7.0f, 0};
    e->Update(1000, &at);
    ASSERT_EQ(e->liveCount, 1);
    const Particle& p = e->particles[0];
    // Straight up at 10 from where the emitter stood.
    EXPECT_EQ(p.position[0], 5.0f);
    EXPECT_EQ(p.position[2], 7.0f);
    EXPECT_EQ(p.velocity[2], 10.0f);
    // Velocity is advanced before position: v = 10 - 10 x 0.5 = 5, then z = 7 + 5 x 0.5 = 9.5.
    e->Update(500, nullptr);
    EXPECT_NEAR(p.velocity[2], 5.0f, 1e-5f);
    EXPECT_NEAR(p.position[2], 9.5f, 1e-5f);

    // An emitter that moved spawns along its path.
    ParticleEmitter* moving = emitter("emitter_rate 100 emitter_life infinite life 10");
    EmitterPosition from{0, 0, 0, 0};
    moving->Update(1, &from);
    EmitterPosition to{10, 0, 0, 0};
    // About 100 births over the 1 s step are placed by their time within it along x from 0 to 10,
    // so they reach near both ends.
    moving->Update(1000, &to);
    float lowest = 10.0f;
    float highest = 0.0f;
    for (const Particle& q : moving->particles) {
        if (q.ageMs == 0)
            continue;
        lowest = std::min(lowest, q.position[0]);
        highest = std::max(highest, q.position[0]);
    }
    EXPECT_LT(lowest, 2.0f);
    EXPECT_GT(highest, 8.0f);
}

TEST_F(Particles, TheGroundStopsBouncesOrKillsParticlesThatCollideWithIt)
{
    // Each particle is born at z 1 and heads down at 10, with the ground at height 0.
    const char* const common = "emitter_rate 1 emitter_life infinite life 10 minspeed 10 direction 0 0 -1 ";
    struct Case {
        std::string collision;
        int32_t live;
        float z;
        float velocityZ;
    };
    // After the birth step, 1 s more of falling has these results: die frees the particle, stop
    // rests it 0.1 above the ground, bounce 0.5 sends it up at 5, and ignore lets it fall to 1 -
    // 10 = -9.
    const Case cases[] = {
        {"collision world die", 0, 0.0f, 0.0f},
        {"collision world stop", 1, 0.1f, 0.0f},
        {"collision world bounce 0.5 0.5", 1, 0.1f, 5.0f},
        {"collision world ignore", 1, -9.0f, -10.0f},
        // An entity response only switches the world test on; the world's applies.
        {"collide entity die", 1, -9.0f, -10.0f},
        {"collide entity die collision world stop", 1, 0.1f, 0.0f},
    };
    SetParticleGroundHeight([](float, float) { return 0.0f; });
    for (const Case& c : cases) {
        ParticleEmitter* e = emitter(common + c.collision);
        EmitterPosition at{0, 0, 1, 0};
        // The first step only gives birth at z 1. The second, with spawning stopped, drives that
        // single particle into the ground.
        e->Update(1000, &at);
        at.stopSpawning = 1;
        e->Update(1000, &at);
        EXPECT_EQ(e->liveCount, c.live) << c.collision;
        if (c.live) {
            EXPECT_NEAR(e->particles[0].position[2], c.z, 1e-5f) << c.collision;
            EXPECT_NEAR(e->particles[0].velocity[2], c.velocityZ, 1e-5f) << c.collision;
        }
        // Everything is freed before the next case reloads the script and makes a fresh emitter.
        ParticlesFreeAll();
    }
    // Without a world nothing collides.
    SetParticleGroundHeight({});
    ParticleEmitter* e = emitter(std::string(common) + "collision world die");
    EmitterPosition at{0, 0, 1, 0};
    e->Update(1000, &at);
    at.stopSpawning = 1;
    e->Update(1000, &at);
    EXPECT_EQ(e->liveCount, 1);
}

TEST_F(Particles, SweepsFreeWhatWasNotAdvancedAndIdsAreNeverGivenTwice)
{
    ParticleScriptLoad("e { emitter_life infinite emitter_rate 10 life 1 }");
    const int32_t effect = ParticleEffectGet("e");
    const int32_t first = ParticleEmitterCreate(effect);
    const int32_t second = ParticleEmitterCreate(effect);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Updating marks the emitter as advanced. The unknown id 77 returns 0.
    EXPECT_EQ(ParticleEmitterUpdateById(first, 40, nullptr), 1);
    EXPECT_EQ(ParticleEmitterUpdateById(77, 40, nullptr), 0);
    // A sweep frees every emitter not updated since the previous sweep, and clears the marks.
    ParticlesSweep();
    EXPECT_NE(ParticleEmitterFind(first), nullptr);
    EXPECT_EQ(ParticleEmitterFind(second), nullptr);
    // The mark was cleared: the next sweep takes the first as well.
    ParticlesSweep();
    EXPECT_EQ(ParticleEmitterCount(), 0);
    // Ids keep counting up: 3 is given, not a reused 1 or 2.
    EXPECT_EQ(ParticleEmitterCreate(effect), 3);

    // Clearing keeps the effects but unloads them; their emitters are gone.
    ParticlesClearAll();
    EXPECT_EQ(ParticleEmitterCount(), 0);
    // The effect is unloaded, so creating fails until Get loads it again. The failed create uses
    // no id, so the next one is 4.
    EXPECT_EQ(ParticleEmitterCreate(effect), 0);
    EXPECT_EQ(ParticleEffectGet("e"), effect);
    EXPECT_EQ(ParticleEmitterCreate(effect), 4);
}

class ParticleQuads : public Particles {
protected:
    // One particle in slot `slot` at the position, brought into view space
    // by a translation of -10 in z; the quads of one draw.
    const std::vector<float>& quad(const std::string& body, size_t slot, int32_t age, const float (&velocity)[3])
    {
        ParticleEmitter* e = emitter("emitter_life infinite emitter_rate 10 life 2 size 1 " + body);
        // The slot is written directly, so the draw sees exactly this age, position and velocity.
        Particle& p = e->particles.at(slot);
        p.ageMs = age;
        p.position[0] = 1.0f;
        p.position[1] = 2.0f;
        p.position[2] = 3.0f;
        std::copy(std::begin(velocity), std::end(velocity), p.velocity);
        ModelInstance instance;
        instance.kind = ModelInstance::kKindParticleEmitter;
        instance.model = e->id;
        Matrix4x4 view = kIdentityMatrix;
        view[14] = -10.0f;
        instance.transforms.push_back(view);
        // The view translation moves z 3 to -7, the z that every corner shows below.
        ParticlesDraw(instance);
        EXPECT_EQ(DrawQueueItemCount(), 1);
        // The queue is emptied so that each call counts only its own item. The vertices returned
        // belong to the emitter.
        DrawQueueFree();
        return e->vertices;
    }

    static void expectCorners(const std::vector<float>& v, const float (&expected)[4][3])
    {
        for (int c = 0; c < 4; ++c) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(v[static_cast<size_t>(c * 3 + i)], expected[c][i], 1e-4f) << "corner " << c << " axis " << i;
        }
    }
};

TEST_F(ParticleQuads, SquaresGrowWithAge)
{
    // Half way through its life with growth 2: half size 1 + 2 x 0.5.
    const std::vector<float>& v = quad("growby 2", 0, 1000, {0, 0, 0});
    const float h = 2.0f;
    // Corners run from bottom-left, to bottom-right, to top-right, to top-left around the centre
    // (1, 2).
    expectCorners(v, {{1 - h, 2 - h, -7}, {1 + h, 2 - h, -7}, {1 + h, 2 + h, -7}, {1 - h, 2 + h, -7}});
}

TEST_F(ParticleQuads, SpinTurnsTheSquareTheOtherWayInOddSlots)
{
    // A total spin of 180 degrees; at half the life, a quarter turn.
    for (size_t slot : {0u, 1u}) {
        const std::vector<float>& v = quad("spin_rate 90", slot, 1000, {0, 0, 0});
        const float a = (slot & 1 ? -1.0f : 1.0f) * 3.14159265f / 2.0f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        // Each corner is the centre plus the offset (±1, ±1) rotated by a. For example, (-1, -1)
        // rotates to (-(c - s), -(c + s)).
        expectCorners(v, {{1 - (c - s), 2 - (c + s), -7},
                          {1 + (c + s), 2 - (c - s), -7},
                          {1 + (c - s), 2 + (c + s), -7},
                          {1 - (c + s), 2 + (c - s), -7}});
    }
}

TEST_F(ParticleQuads, MotionBlurDrawsABandBackAlongThePath)
{
    // Moving at 4 in x; blur of 0.5 s, but the particle is only 0.25 s old.
    const std::vector<float>& v = quad("motionblur 0.5", 0, 250, {4, 0, 0});
    // The tail is 1 behind in x; (dx, dy) = (1, 0), n = 1: sideways by (0, 1).
    expectCorners(v, {{1, 1, -7}, {1, 3, -7}, {0, 3, -7}, {0, 1, -7}});
}

TEST_F(Particles, SixHundredParticlesDrawAsTwoItems)
{
    // 600 a second with 1 s lives gives a capacity of 600. Steps of 900 ms and 100 ms fill every
    // slot before the first particle dies.
    ParticleEmitter* e = emitter("emitter_life infinite emitter_rate 600 life 1 colour 1 0 0 1");
    ASSERT_NE(e, nullptr);
    e->Update(900, nullptr);
    e->Update(100, nullptr);
    ASSERT_EQ(e->liveCount, 600);
    ModelInstance instance;
    instance.kind = ModelInstance::kKindParticleEmitter;
    instance.model = e->id;
    instance.transforms.push_back(kIdentityMatrix);
    ParticlesDraw(instance);
    // The draw splits the 600 particles across two queue items.
    EXPECT_EQ(DrawQueueItemCount(), 2);
    // Not drawn with another emitter's id or without a transform.
    instance.model = 99;
    ParticlesDraw(instance);
    instance.model = e->id;
    instance.transforms.clear();
    ParticlesDraw(instance);
    EXPECT_EQ(DrawQueueItemCount(), 2);
}

} // namespace
