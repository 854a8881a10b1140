// The grammar of "shaders/particle.all": a sequence of effects, each a name,
// "{", keyword lines and "}". Keywords and values compare without regard to
// case; unknown words are skipped.

#include "game/render3d/ParticleEffectTable.h"

#include "game/render3d/MaterialTable.h"
#include "game/render3d/TokenParser.h"
#include "game/render3d/ToolkitState.h"

#include "engine/math/MathBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <strings.h>

namespace {

using engine::kDegreesToRadians;
constexpr int32_t kMaxRate = 20000;

// count is the next free slot and starts at 1, so index 0 can mean "not found" from find and
// ParticleEffectGet; it only grows until ParticleEffectsFreeAll sets it back to 1.
struct EffectTable {
    std::array<std::shared_ptr<ParticleEffect>, kParticleEffectSlots> slots;
    int32_t count = 1;
};

EffectTable& effectTable()
{
    static EffectTable s_table;
    return s_table;
}


// Seconds to whole milliseconds, kept inside what an int32 holds.
int32_t milliseconds(float seconds)
{
    const double ms = static_cast<double>(seconds) * 1000.0;
    // Written as a negated test so that NaN returns 0 along with zero and negative input; 2.5 s
    // gives 2500 and -1 s gives 0.
    if (!(ms > 0.0))
        return 0;
    return ms >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(ms);
}

// Linear scan of the used slots 1..count-1 by case-insensitive name; returning 0 on no match is
// why slot 0 is never filled.
int32_t find(const std::string& name)
{
    const EffectTable& t = effectTable();
    for (int32_t i = 1; i < t.count; ++i) {
        const ParticleEffect* effect = t.slots[static_cast<size_t>(i)].get();
        if (effect && strcasecmp(effect->name.c_str(), name.c_str()) == 0)
            return i;
    }
    return 0;
}

// The response word is consumed even when unknown, and an unknown word gives kIgnore. bounce reads
// two more numbers clamped to 0..5, with the maximum raised to the minimum, so "bounce 2 1" gives
// the range 2..2.
int32_t readResponse(TokenCursor& tokens, ParticleEffect& effect)
{
    const std::string word = tokens.Next();
    if (IsWord(word, "ignore"))
        return ParticleEffect::kIgnore;
    if (IsWord(word, "die"))
        return ParticleEffect::kDie;
    if (IsWord(word, "bounce")) {
        effect.bounceMin = std::clamp(tokens.NextNumber(), 0.0f, 5.0f);
        effect.bounceMax = std::max(std::clamp(tokens.NextNumber(), 0.0f, 5.0f), effect.bounceMin);
        return ParticleEffect::kBounce;
    }
    if (IsWord(word, "stop"))
        return ParticleEffect::kStop;
    if (IsWord(word, "repel"))
        return ParticleEffect::kRepel;
    return ParticleEffect::kIgnore;
}

// An unknown area word leaves area and sizes as they were. box reads full edge lengths and stores
// halves, so "box 4 0 2" gives half sizes 2, 0.01 and 1; the 0.01 floor keeps every size above
// zero.
void readArea(TokenCursor& tokens, ParticleEffect& effect)
{
    constexpr float kSmallest = 0.01f;
    const std::string word = tokens.Next();
    if (IsWord(word, "point")) {
        effect.area = ParticleEffect::kPoint;
    } else if (IsWord(word, "sphere")) {
        effect.area = ParticleEffect::kSphere;
        effect.sphereRadius = std::max(tokens.NextNumber(), kSmallest);
    } else if (IsWord(word, "box")) {
        effect.area = ParticleEffect::kBox;
        for (float& half : effect.boxHalfSize)
            half = std::max(tokens.NextNumber() / 2.0f, kSmallest);
    }
}

// "out" sets radial emission and resets the fixed direction to +z. Otherwise the first token is
// the x value, and a vector shorter than 0.001, such as 0 0 0, falls back to +z rather than being
// divided by a length near zero.
void readDirection(TokenCursor& tokens, ParticleEffect& effect)
{
    const std::string first = tokens.Next();
    float* d = effect.direction;
    if (IsWord(first, "out")) {
        effect.out = 1;
        d[0] = d[1] = 0.0f;
        d[2] = 1.0f;
        return;
    }
    d[0] = ScriptNumber(first);
    d[1] = tokens.NextNumber();
    d[2] = tokens.NextNumber();
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length < 0.001f) {
        d[0] = d[1] = 0.0f;
        d[2] = 1.0f;
        return;
    }
    for (int i = 0; i < 3; ++i)
        d[i] /= length;
}

// Consumes the keyword's arguments; an unmatched word reads nothing more, so its arguments are
// then read as keywords themselves.
void readKeyword(TokenCursor& tokens, const std::string& word, ParticleEffect& effect)
{
    if (IsWord(word, "shader")) {
        effect.shader = tokens.Next().substr(0, ParticleEffect::kNameLength);
    } else if (IsWord(word, "emitter_rate")) {
        const float rate = std::clamp(tokens.NextNumber(), 1.0f, static_cast<float>(kMaxRate));
        effect.rate = static_cast<int32_t>(rate);
    } else if (IsWord(word, "emitter_life")) {
        const std::string value = tokens.Next();
        // A zero or negative number also yields 0 through milliseconds, so it too makes an emitter
        // that never ends.
        effect.emitterLifeMs = IsWord(value, "infinite") ? 0 : milliseconds(ScriptNumber(value));
    } else if (IsWord(word, "emitter_area")) {
        readArea(tokens, effect);
    } else if (IsWord(word, "spin_rate")) {
        // Degrees per second in the script; ParticleScriptLoad turns this into the turn over the
        // whole life once the block is read.
        effect.spin = tokens.NextNumber() * kDegreesToRadians;
    } else if (IsWord(word, "size")) {
        effect.size = std::clamp(tokens.NextNumber(), 0.0f, 1000.0f);
    } else if (IsWord(word, "growby")) {
        effect.growth = std::clamp(tokens.NextNumber(), -1000.0f, 1000.0f);
    } else if (IsWord(word, "acceleration")) {
        for (float& a : effect.acceleration)
            a = tokens.NextNumber();
    } else if (IsWord(word, "fade_alpha")) {
        effect.fadeAlpha = 1;
    } else if (IsWord(word, "fade_rgb")) {
        effect.fadeRgb = 1;
    } else if (IsWord(word, "colour")) {
        for (uint8_t& channel : effect.color)
            channel = static_cast<uint8_t>(std::clamp(tokens.NextNumber(), 0.0f, 1.0f) * 255.0f);
    } else if (IsWord(word, "life")) {
        // A life below one millisecond, such as 0.0004 s, rounds to 0 and is raised to 1.
        effect.lifeMs = std::max(milliseconds(tokens.NextNumber()), 1);
    } else if (IsWord(word, "direction")) {
        readDirection(tokens, effect);
    } else if (IsWord(word, "spread")) {
        effect.spread = std::clamp(tokens.NextNumber(), 0.0f, 1.0f);
    } else if (IsWord(word, "minspeed")) {
        effect.minSpeed = std::max(tokens.NextNumber(), 0.0f);
    } else if (IsWord(word, "maxspeed")) {
        effect.maxSpeed = std::max(tokens.NextNumber(), 0.0f);
    } else if (IsWord(word, "motionblur")) {
        effect.motionBlur = std::max(tokens.NextNumber(), 0.0f);
        effect.motionBlurOn = 1;
    } else if (IsWord(word, "collision") || IsWord(word, "collide")) {
        const std::string target = tokens.Next();
        if (IsWord(target, "world")) {
            const int32_t response = readResponse(tokens, effect);
            // The world test in collide has no repel case, so repel is stored as ignore for the
            // world.
            effect.worldCollision = response == ParticleEffect::kRepel ? ParticleEffect::kIgnore : response;
        } else if (IsWord(target, "entity")) {
            effect.entityCollision = readResponse(tokens, effect);
        }
    } else if (IsWord(word, "drag")) {
        effect.drag = std::max(tokens.NextNumber(), 0.0f);
    }
}

} // namespace

void ParticleScriptLoad(const std::string& text)
{
    TokenCursor tokens(text);
    std::string name;
    while (effectTable().count < kParticleEffectSlots && tokens.Next(name)) {
        if (tokens.Next() != "{")
            return;
        auto effect = std::make_shared<ParticleEffect>();
        effect->name = name.substr(0, ParticleEffect::kNameLength);
        std::string word;
        while (tokens.Next(word) && word != "}")
            readKeyword(tokens, word, *effect);
        // Done after the whole block so spin_rate and life may come in either order: 90 degrees
        // per second with a life of 2 s gives pi/2 * 2 = pi.
        effect->spin = effect->spin * static_cast<float>(effect->lifeMs) / 1000.0f;
        // Keeps the random speed in spawn from falling below minspeed, e.g. minspeed 5 with
        // maxspeed 2 gives exactly 5.
        effect->maxSpeed = std::max(effect->maxSpeed, effect->minSpeed);

        EffectTable& t = effectTable();
        // A reloaded name takes over its old slot. If the old effect had been loaded, the new one
        // is looked up again at once, so its material is resolved without waiting for the next
        // use.
        int32_t index = find(effect->name);
        bool wasLoaded = false;
        if (index)
            wasLoaded = t.slots[static_cast<size_t>(index)]->loaded != 0;
        else
            index = t.count++;
        t.slots[static_cast<size_t>(index)] = std::move(effect);
        if (wasLoaded)
            ParticleEffectGet(name);
    }
}

// Material lookup happens here rather than while parsing, once per effect until
// ParticleEffectsMarkUnloaded clears loaded. ParticleEmitterCreate refuses an effect that is not
// loaded, so this has to run before emitters are made from an index.
int32_t ParticleEffectGet(const std::string& name)
{
    if (!Toolkit().ready)
        return 0;
    const int32_t index = find(name);
    if (!index)
        return 0;
    ParticleEffect& effect = *effectTable().slots[static_cast<size_t>(index)];
    if (!effect.loaded) {
        effect.material = MaterialGet(effect.shader);
        effect.loaded = 1;
    }
    return index;
}

std::shared_ptr<ParticleEffect> ParticleEffectAt(int32_t index)
{
    const EffectTable& t = effectTable();
    // Slot 0 and slots at or beyond count are rejected before indexing the array.
    if (index < 1 || index >= t.count)
        return nullptr;
    return t.slots[static_cast<size_t>(index)];
}

int32_t ParticleEffectCount()
{
    return effectTable().count;
}

void ParticleEffectsMarkUnloaded()
{
    // Walks all 256 slots, including ones never filled; null slots are skipped.
    for (const std::shared_ptr<ParticleEffect>& effect : effectTable().slots) {
        if (effect)
            effect->loaded = 0;
    }
}

// Only the table's references are dropped; emitters that still hold an effect keep it alive.
void ParticleEffectsFreeAll()
{
    EffectTable& t = effectTable();
    for (std::shared_ptr<ParticleEffect>& effect : t.slots)
        effect.reset();
    t.count = 1;
}
