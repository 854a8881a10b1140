#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A periodic value: base + amplitude x w((phase + t) x frequency), w one of
// the shapes below (1 for none).
struct MaterialWave {
    enum Type : int32_t { kNone = 0, kSin = 1, kTriangle = 2, kSawtooth = 3, kInverseSawtooth = 4, kSquare = 5 };

    int32_t type = kNone;
    float base = 0.0f;
    float amplitude = 0.0f;
    float phase = 0.0f;
    float frequency = 0.0f;
};

// A change of a stage's texture coordinates over time; a, b, c are the
// script's numbers.
struct TextureModifier {
    enum Type : int32_t {
        kRotate = 1,
        kScroll = 2,
        kStepScroll = 3,
        kTurb = 4,
        kScale = 5,
        kTranslate = 6,
        kAngle = 7,
        kMagn = 8,
    };

    int32_t type = 0;
    float values[4] = {};
};

// One pass of a material: its textures (or an animated run of them), blend
// function, depth writing, colour and alpha sources and texture modifiers.
struct MaterialStage {
    enum Flags : int32_t {
        kBlend = 1,
        kModifiers = 2,
        kAnimated = 4,
        kDepthWrite = 8,
    };
    enum ColorSource : int32_t { kColorNone = 0, kColorWave = 1, kColorWhite = 2, kColorLighting = 3, kColorConstant = 4 };
    enum AlphaSource : int32_t { kAlphaNone = 0, kAlphaWave = 1, kAlphaWhite = 2, kAlphaConstant = 3 };

    static constexpr int32_t kMaxFrames = 31;
    static constexpr int32_t kMaxModifiers = 5;
    // Names looked up when the textures load.
    static constexpr size_t kMaxLoadedNames = 32;

    int32_t flags = 0;
    // Drawn in the same pass as this one, on the next texture unit.
    uint8_t mergeNext = 0;
    std::vector<std::string> textureNames;
    // Texture handles in name order, filled when the textures load.
    std::vector<int32_t> textures;
    // Texture flags: clamp (2), no mipmaps (4).
    int32_t textureFlags = 0;
    float frameRate = 0.0f;
    int32_t frameCount = 0;
    GLenum blendSrc = GL_ONE;
    GLenum blendDst = GL_ZERO;
    int32_t colorSource = kColorNone;
    // For a constant colour base, amplitude and phase hold red, green and blue.
    MaterialWave colorWave;
    int32_t alphaSource = kAlphaNone;
    // For a constant alpha the base holds it.
    MaterialWave alphaWave;
    int32_t modifierCount = 0;
    std::array<TextureModifier, kMaxModifiers> modifiers;

    bool Blends(GLenum src, GLenum dst) const { return (flags & kBlend) && blendSrc == src && blendDst == dst; }
};

// How a surface is drawn: culling, a sort value, an optional program of its
// own and up to nine stages.
struct Material {
    enum Flags : int32_t {
        kCulling = 1,
        kSky = 2,
        kOwnProgram = 4,
    };

    static constexpr size_t kMaxStages = 9;
    static constexpr int32_t kDefaultSort = 1;
    static constexpr int32_t kMaxSort = 16;

    int32_t flags = kCulling;
    std::string name;
    std::string programName;
    // Set once the stage textures have been looked up.
    uint8_t texturesLoaded = 0;
    GLenum culledSide = GL_BACK;
    // The high half of the sort key of the material's draw items.
    int32_t sortValue = kDefaultSort;
    std::vector<MaterialStage> stages;
};
