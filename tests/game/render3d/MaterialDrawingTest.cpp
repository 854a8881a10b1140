/*
 * Checks the per-stage drawing maths without GL. WaveValue, ApplyTextureModifiers, ApplyStageColor
 * and StageTexture are each called with hand-built waves, stages and geometry at fixed times, and
 * the results are compared with worked values.
 */
#include "game/render3d/MaterialDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

MaterialWave wave(int32_t type, float base, float amplitude, float phase, float frequency)
{
    MaterialWave w;
    w.type = type;
    w.base = base;
    w.amplitude = amplitude;
    w.phase = phase;
    w.frequency = frequency;
    return w;
}

TEST(MaterialDrawing, WavesAtFixedTimes)
{
    struct Case {
        MaterialWave wave;
        float seconds;
        float expected;
    };
    // Sin at frequency 1 and 0.25 s is a quarter turn: 0.5 + 0.5 × 1 = 1. With phase 0.25 at 0.5 s
    // it is three quarters of a turn: 0.5 - 0.5 = 0. Sawtooth at frequency 2 and 0.125 s is a
    // quarter period in, giving -0.5. Square with base 1 and amplitude 2 gives 1 + 2 or 1 - 2. The
    // shapeless case is 0.25 + 0.5 × 1 = 0.75.
    const Case cases[] = {
        {wave(MaterialWave::kSin, 0.5f, 0.5f, 0.0f, 1.0f), 0.25f, 1.0f},
        {wave(MaterialWave::kSin, 0.5f, 0.5f, 0.25f, 1.0f), 0.5f, 0.0f},
        {wave(MaterialWave::kTriangle, 0.0f, 1.0f, 0.0f, 1.0f), 0.125f, 0.5f},
        {wave(MaterialWave::kTriangle, 0.0f, 1.0f, 0.0f, 1.0f), 0.5f, 0.0f},
        {wave(MaterialWave::kTriangle, 0.0f, 1.0f, 0.0f, 1.0f), 0.875f, -0.5f},
        {wave(MaterialWave::kSawtooth, 0.0f, 1.0f, 0.0f, 2.0f), 0.125f, -0.5f},
        {wave(MaterialWave::kInverseSawtooth, 0.0f, 1.0f, 0.0f, 2.0f), 0.125f, 0.5f},
        {wave(MaterialWave::kSquare, 1.0f, 2.0f, 0.0f, 1.0f), 0.25f, 3.0f},
        {wave(MaterialWave::kSquare, 1.0f, 2.0f, 0.0f, 1.0f), 0.75f, -1.0f},
        // Whole periods later, and an unknown shape is 1.
        {wave(MaterialWave::kSawtooth, 0.0f, 1.0f, 0.0f, 2.0f), 10.125f, -0.5f},
        {wave(MaterialWave::kNone, 0.25f, 0.5f, 0.3f, 7.0f), 3.3f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WaveValue(c.wave, c.seconds), c.expected, 1e-4f) << c.wave.type << " at " << c.seconds;
}

// Where the texture matrix sends texture coordinate (u, v).
std::pair<float, float> sendTo(const Matrix4x4& m, float u, float v)
{
    // Reads m as column-major, with elements 12 and 13 as the translation, and applies it to the
    // point (u, v, 0, 1).
    return {m[0] * u + m[4] * v + m[12], m[1] * u + m[5] * v + m[13]};
}

TEST(MaterialDrawing, TextureModifiersAtFixedTimes)
{
    struct Case {
        const char* what;
        TextureModifier modifier;
        float seconds;
        std::pair<float, float> from;
        std::pair<float, float> to;
    };
    const auto modifier = [](int32_t type, float a, float b, float c) {
        TextureModifier m;
        m.type = type;
        m.values[0] = a;
        m.values[1] = b;
        m.values[2] = c;
        return m;
    };
    // Scroll 0.5, 1.25 for 3 s moves the coordinate 1.5, 3.75, of which only the fractions 0.5,
    // 0.75 remain. Stepscroll gives floor(0.3 × 4) / 4 = 0.25. Scroll and translate move the
    // coordinate by minus their values. Rotate at 45 degrees a second for 2 s reaches the same 90
    // degrees that angle gives at any time.
    const Case cases[] = {
        {"scroll keeps the fraction", modifier(TextureModifier::kScroll, 0.5f, 1.25f, 0), 3.0f, {0, 0}, {-0.5f, -0.75f}},
        {"stepscroll in whole steps", modifier(TextureModifier::kStepScroll, 1, 0, 4), 0.3f, {0, 0}, {-0.25f, 0}},
        {"scale", modifier(TextureModifier::kScale, 2, 3, 0), 0, {1, 1}, {2, 3}},
        {"translate", modifier(TextureModifier::kTranslate, 0.25f, 0.5f, 0), 0, {0, 0}, {-0.25f, -0.5f}},
        // A quarter turn clockwise about the centre.
        {"rotate by degrees per second", modifier(TextureModifier::kRotate, 0.5f, 0.5f, 45), 2.0f, {1, 0.5f}, {0.5f, 0}},
        {"angle", modifier(TextureModifier::kAngle, 0.5f, 0.5f, 90), 7.0f, {1, 0.5f}, {0.5f, 0}},
        {"turb", modifier(TextureModifier::kTurb, 0, 0.5f, 1), 0.25f, {1, 1}, {1.0f, 1.5f}},
        // s = frac((0 + 0.25) x 2) x (3 - 1) + 1 = 2: scaled by 1/2 after moving by 1.
        {"magn", modifier(TextureModifier::kMagn, 3, 2, 0), 0.25f, {0, 0}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        MaterialStage stage;
        // Applying one modifier to an identity matrix isolates that modifier's effect.
        stage.modifiers[0] = c.modifier;
        stage.modifierCount = 1;
        Matrix4x4 m = kIdentityMatrix;
        ApplyTextureModifiers(stage, c.seconds, m);
        const auto [u, v] = sendTo(m, c.from.first, c.from.second);
        EXPECT_NEAR(u, c.to.first, 1e-4f) << c.what;
        EXPECT_NEAR(v, c.to.second, 1e-4f) << c.what;
    }

    // Applied last to first, so the coordinate is scaled first and then moved.
    MaterialStage both;
    both.modifiers[0] = modifier(TextureModifier::kScale, 2, 2, 0);
    both.modifiers[1] = modifier(TextureModifier::kTranslate, -1, 0, 0);
    both.modifierCount = 2;
    Matrix4x4 m = kIdentityMatrix;
    ApplyTextureModifiers(both, 0, m);
    // 0.5 scaled by 2 is 1, and translate -1 then moves it by +1 to 2. The other order would give
    // (0.5 + 1) × 2 = 3.
    EXPECT_NEAR(sendTo(m, 0.5f, 0).first, 2.0f, 1e-5f);
}

TEST(MaterialDrawing, StageColourFromItsSources)
{
    DrawGeometry plain;
    float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};

    MaterialStage none;
    // With no colour source, the colour is left as passed in.
    ApplyStageColor(none, 0, plain, color);
    EXPECT_EQ(color[2], 0.3f);

    MaterialStage lighting;
    lighting.colorSource = MaterialStage::kColorLighting;
    ApplyStageColor(lighting, 0, plain, color);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[3], 1.0f);

    MaterialStage constant;
    constant.colorSource = MaterialStage::kColorConstant;
    constant.colorWave.base = 1.0f;
    constant.colorWave.amplitude = 0.0f;
    constant.colorWave.phase = 0.5f;
    constant.alphaSource = MaterialStage::kAlphaWave;
    constant.alphaWave = wave(MaterialWave::kSquare, 0.5f, 1.0f, 0.0f, 1.0f);
    // At 0.75 s the square alpha wave is in its low half: 0.5 - 1 = -0.5.
    ApplyStageColor(constant, 0.75f, plain, color);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 0.0f);
    // The constant colour is read from the wave's base, amplitude and phase. Its 0.5 comes back as
    // 127/255 rather than exactly 0.5.
    EXPECT_NEAR(color[2], 127.0f / 255.0f, 1e-6f);
    // The wave's -0.5 is held at 0.
    EXPECT_EQ(color[3], 0.0f);

    // A colour override (a particle's) wins.
    DrawGeometry tinted;
    tinted.colorOverrideOn = 1;
    tinted.colorOverride[0] = 255;
    tinted.colorOverride[3] = 51;
    // The override channels are bytes: 255 / 255 = 1 and 51 / 255 = 0.2. The unset green channel
    // gives 0.
    ApplyStageColor(none, 0, tinted, color);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 0.0f);
    EXPECT_NEAR(color[3], 0.2f, 1e-6f);
}

TEST(MaterialDrawing, AnimatedStagesShowTheFrameOfTheTime)
{
    MaterialStage stage;
    stage.flags = MaterialStage::kAnimated;
    stage.textures = {3072, 3073, 3074};
    stage.frameRate = 10.0f;
    stage.frameCount = 3;
    EXPECT_EQ(StageTexture(stage, 0), 3072);
    // At 10 frames a second, 250 ms is frame 2. 300 ms is frame 3, which wraps to 0 over three
    // frames.
    EXPECT_EQ(StageTexture(stage, 250), 3074);
    EXPECT_EQ(StageTexture(stage, 300), 3072);
    // A count of 0 or less shows the first texture.
    for (int32_t count : {0, -4}) {
        stage.frameCount = count;
        EXPECT_EQ(StageTexture(stage, 250), 3072);
    }
    // More frames than textures found.
    stage.frameCount = 5;
    // 400 ms is frame 4 of 5, past the three textures, so the first texture is shown. With no
    // textures at all the result is 0.
    EXPECT_EQ(StageTexture(stage, 400), 3072);
    stage.textures.clear();
    EXPECT_EQ(StageTexture(stage, 0), 0);
}

} // namespace
