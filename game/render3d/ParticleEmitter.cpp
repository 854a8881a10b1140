/*
 * Keeps every live emitter in a map ordered by id, each owning a fixed array of particle slots
 * sized from its effect's rate and lifetimes. ParticleEmitterCreate builds an emitter from a
 * loaded effect, ParticleEmitterUpdateById advances it and records whether it is still wanted, and
 * ParticlesSweep frees those not advanced since the previous sweep. Update ages and moves live
 * particles, fills free slots through spawn and tests particles against the ground height callback
 * in collide. All emitters draw from one shared seed in ParticleRandom, so the random values each
 * emitter gets depend on the order in which emitters are updated.
 */
#include "game/render3d/ParticleEmitter.h"

#include "game/render3d/ParticleEffectTable.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Candidates of a sphere's area shrink from the fifth on, so the search ends soon.
constexpr int kFullSizeCandidates = 4;
// Each candidate from the fifth on is drawn in the full cube and scaled by this factor once; the
// scaling does not compound over candidates.
constexpr float kShrink = 0.707f;
// Bounced and stopped particles are placed this far above the ground, so they start the next step
// above the surface.
constexpr float kLiftOffSurface = 0.1f;

struct Emitters {
    // By id; the newest has the largest.
    std::map<int32_t, std::unique_ptr<ParticleEmitter>> byId;
    // Reset only by ParticlesFreeAll; ParticlesClearAll keeps it, so ids are not given again after
    // a clear.
    int32_t nextId = 1;
    uint32_t seed = 1;
    // Empty until SetParticleGroundHeight is called; collide returns early while it is empty.
    std::function<float(float, float)> groundHeight;
};

Emitters& emitters()
{
    static Emitters s_emitters;
    return s_emitters;
}

float lengthOf(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void normalise(float* v)
{
    const float length = lengthOf(v);
    // Vectors shorter than this are left unchanged rather than divided by a zero or tiny length,
    // so a zero direction stays zero and yields zero velocity.
    if (length >= 2e-37f) {
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
    }
}

} // namespace

void ParticleRandomSeed(uint32_t seed)
{
    emitters().seed = seed;
}

float ParticleRandom()
{
    uint32_t& seed = emitters().seed;
    // Each call advances the shared seed; bits 16 to 30 give 0..32767, and dividing by 32767 makes
    // both 0 and 1 reachable.
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 16) & 32767u) / 32767.0f;
}

void SetParticleGroundHeight(std::function<float(float x, float y)> height)
{
    emitters().groundHeight = std::move(height);
}

// Every particle slot starts free with ageMs 0; vertices gets 12 floats per particle for the four
// corners.
ParticleEmitter::ParticleEmitter(int32_t id, std::shared_ptr<const ParticleEffect> effect, int32_t capacity)
    : id(id)
    , capacity(capacity)
    , effect(std::move(effect))
    , particles(static_cast<size_t>(capacity))
    , vertices(static_cast<size_t>(capacity) * 12)
{
}

bool ParticleEmitter::Update(int32_t dt, const EmitterPosition* at)
{
    const ParticleEffect& e = *effect;
    std::copy(std::begin(position), std::end(position), previous);
    if (at) {
        position[0] = at->x;
        position[1] = at->y;
        position[2] = at->z;
        stopSpawning = at->stopSpawning;
    }
    // On the first update previous is set to the new position, so there is no movement and
    // point-area particles start at the emitter rather than along a path from the origin.
    if (ageMs == 0)
        std::copy(std::begin(position), std::end(position), previous);
    lastStepMs = dt;
    ageMs += dt;
    for (int i = 0; i < 3; ++i)
        movement[i] = position[i] - previous[i];
    const float step = static_cast<float>(dt) * 0.001f;

    // A cumulative target computed in 64 bits, with spawned remembering the last target, so
    // fractions carry over: at 30 per second with 16 ms steps the targets are 0, 0, 1 at ages 16,
    // 32 and 48 ms.
    const int32_t target = static_cast<int32_t>(static_cast<int64_t>(ageMs) * e.rate / 1000);
    int32_t toSpawn = target - spawned;
    spawned = target;
    // spawned has already advanced, so a paused or expired emitter does not spawn a backlog if
    // spawning resumes.
    if (stopSpawning || (e.emitterLifeMs != 0 && ageMs > e.emitterLifeMs))
        toSpawn = 0;

    const int32_t liveBefore = liveCount;
    int32_t visited = 0;
    // Stops once every particle live before the step has been visited and nothing is left to
    // spawn. New particles hit the continue and are not moved in their first step, and spawns
    // beyond the free slots are dropped.
    for (Particle& p : particles) {
        if (toSpawn <= 0 && visited >= liveBefore)
            break;
        if (p.ageMs == 0) {
            if (toSpawn > 0) {
                spawn(p, dt);
                --toSpawn;
            }
            continue;
        }
        ++visited;
        p.ageMs += dt;
        // A particle dies once its age passes the effect's life; ageMs 0 frees its slot for spawn.
        if (p.ageMs > e.lifeMs) {
            p.ageMs = 0;
            --liveCount;
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            p.velocity[i] += e.acceleration[i] * step;
            if (e.drag > 0.0f)
                p.velocity[i] -= p.velocity[i] * e.drag * step;
            p.position[i] += p.velocity[i] * step;
        }
        collide(p);
    }
    // Only an emitter of limited life with no live particles can report false; an endless one
    // always returns true.
    if (liveCount == 0 && e.emitterLifeMs != 0)
        return ageMs < e.emitterLifeMs;
    return true;
}

void ParticleEmitter::spawn(Particle& p, int32_t dt)
{
    const ParticleEffect& e = *effect;
    // Spread over the step; never 0, which marks a free slot.
    p.ageMs = std::max(static_cast<int32_t>(1.0f + ParticleRandom() * static_cast<float>(dt - 1)), 1);
    float direction[3] = {};
    if (e.area == ParticleEffect::kSphere) {
        const float r = e.sphereRadius;
        float offset[3];
        // Rejection sampling: offsets are drawn in a cube of half-side r and kept only when they
        // fall inside the sphere.
        for (int candidate = 0;; ++candidate) {
            for (float& o : offset)
                o = (2.0f * ParticleRandom() - 1.0f) * r;
            if (candidate >= kFullSizeCandidates) {
                for (float& o : offset)
                    o *= kShrink;
            }
            if (lengthOf(offset) <= r)
                break;
        }
        for (int i = 0; i < 3; ++i) {
            p.position[i] = position[i] + offset[i];
            direction[i] = offset[i];
        }
    } else if (e.area == ParticleEffect::kBox) {
        for (int i = 0; i < 3; ++i) {
            const float offset = (2.0f * ParticleRandom() - 1.0f) * e.boxHalfSize[i];
            p.position[i] = position[i] + offset;
            direction[i] = offset;
        }
    } else {
        // Along the path of the last step.
        const float along = ParticleRandom();
        for (int i = 0; i < 3; ++i)
            p.position[i] = previous[i] + movement[i] * along;
        direction[2] = 1.0f;
    }
    // Only particles leaving radially keep the direction of their area.
    if (!e.out)
        std::copy(std::begin(e.direction), std::end(e.direction), direction);
    // Mixes a random component with the direction, e.g. spread 0.5 on (0,0,1) gives each axis a
    // random value within ±0.5, with z raised by 0.5 before normalising.
    if (e.spread > 0.01f) {
        for (float& d : direction)
            d = (2.0f * ParticleRandom() - 1.0f) * e.spread + d * (1.0f - e.spread);
    } else {
        for (float& d : direction)
            d *= 1.0f - e.spread;
    }
    normalise(direction);
    // Uniform between minSpeed and maxSpeed, which ParticleScriptLoad keeps no lower than
    // minSpeed.
    const float speed = e.minSpeed + ParticleRandom() * (e.maxSpeed - e.minSpeed);
    for (int i = 0; i < 3; ++i)
        p.velocity[i] = direction[i] * speed;
    ++liveCount;
}

// The world's test: a particle below the ground at its x, y hits it, with
// the normal straight up. Entities are never hit; an entity response only
// switches the test on.
void ParticleEmitter::collide(Particle& p)
{
    const ParticleEffect& e = *effect;
    const std::function<float(float, float)>& ground = emitters().groundHeight;
    if ((e.worldCollision == ParticleEffect::kIgnore && e.entityCollision == ParticleEffect::kIgnore) || !ground)
        return;
    const float height = ground(p.position[0], p.position[1]);
    // The negated comparison treats a NaN height as no hit.
    if (!(p.position[2] < height))
        return;
    switch (e.worldCollision) {
    case ParticleEffect::kDie:
        p.ageMs = 0;
        --liveCount;
        break;
    case ParticleEffect::kBounce: {
        const float speed = lengthOf(p.velocity);
        if (speed > 0.0f) {
            // The unit direction mirrored at the ground, at a random part of the speed.
            const float factor = speed * (e.bounceMin + ParticleRandom() * (e.bounceMax - e.bounceMin));
            // Example: velocity (3, 0, -4) has speed 5; with bounce range 0.5..0.5 the factor is
            // 2.5, giving (1.5, 0, 2).
            p.velocity[0] = p.velocity[0] / speed * factor;
            p.velocity[1] = p.velocity[1] / speed * factor;
            p.velocity[2] = -p.velocity[2] / speed * factor;
        }
        p.position[2] = height + kLiftOffSurface;
        break;
    }
    case ParticleEffect::kStop:
        std::fill(std::begin(p.velocity), std::end(p.velocity), 0.0f);
        p.position[2] = height + kLiftOffSurface;
        break;
    default:
        break;
    }
}

// Capacity is the rate times the shorter of the emitter's life and the particle life: rate 100
// with a 2000 ms life and an endless emitter gives 200 slots, capped at kMaxCapacity. Rate 1 with
// a life of 500 ms gives 0, so no emitter is made.
int32_t ParticleEmitterCreate(int32_t effectIndex)
{
    std::shared_ptr<const ParticleEffect> effect = ParticleEffectAt(effectIndex);
    if (!effect || !effect->loaded)
        return 0;
    const int64_t span = effect->emitterLifeMs != 0 && effect->emitterLifeMs < effect->lifeMs ? effect->emitterLifeMs
                                                                                              : effect->lifeMs;
    const int64_t capacity = std::min(span * effect->rate / 1000, ParticleEmitter::kMaxCapacity);
    if (capacity <= 0)
        return 0;
    Emitters& all = emitters();
    const int32_t id = all.nextId++;
    all.byId.emplace(id, std::make_unique<ParticleEmitter>(id, std::move(effect), static_cast<int32_t>(capacity)));
    return id;
}

ParticleEmitter* ParticleEmitterFind(int32_t id)
{
    Emitters& all = emitters();
    auto found = all.byId.find(id);
    return found == all.byId.end() ? nullptr : found->second.get();
}

uint8_t ParticleEmitterUpdateById(int32_t id, int32_t dt, const EmitterPosition* position)
{
    ParticleEmitter* emitter = ParticleEmitterFind(id);
    if (!emitter)
        return 0;
    // A false result leaves advanced at 0, so the next ParticlesSweep frees the emitter.
    emitter->advanced = emitter->Update(dt, position) ? 1 : 0;
    return static_cast<uint8_t>(emitter->advanced);
}

int32_t ParticleEmitterCount()
{
    return static_cast<int32_t>(emitters().byId.size());
}

void ParticlesSweep()
{
    auto& byId = emitters().byId;
    // erase returns the following iterator, and erasing destroys the emitter through its
    // unique_ptr.
    for (auto it = byId.begin(); it != byId.end();) {
        if (it->second->advanced) {
            it->second->advanced = 0;
            ++it;
        } else {
            it = byId.erase(it);
        }
    }
}

// nextId is kept, and effects stay in the table, needing ParticleEffectGet again before new
// emitters can be made.
void ParticlesClearAll()
{
    emitters().byId.clear();
    ParticleEffectsMarkUnloaded();
}

void ParticlesFreeAll()
{
    Emitters& all = emitters();
    all.byId.clear();
    all.nextId = 1;
    ParticleEffectsFreeAll();
}
