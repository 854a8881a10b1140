#pragma once

#include <cstdint>
#include <string>

// A particle effect of "shaders/particle.all": how an emitter spawns its
// particles, moves them and draws them.
struct ParticleEffect {
    enum Area : int32_t { kPoint = 0, kSphere = 1, kBox = 2 };
    enum Collision : int32_t { kIgnore = 0, kDie = 1, kBounce = 2, kStop = 3, kRepel = 4 };

    static constexpr size_t kNameLength = 63;

    std::string name;
    // The material or texture drawn on every particle.
    std::string shader;
    // Looked up on the effect's first use.
    int32_t material = 0;
    uint8_t loaded = 0;
    // Particles per second, 1 to 20,000.
    int32_t rate = 1;
    // 0 for an emitter that never ends.
    int32_t emitterLifeMs = 1000;
    int32_t area = kPoint;
    float sphereRadius = 0.0f;
    float boxHalfSize[3] = {};
    int32_t worldCollision = kIgnore;
    int32_t entityCollision = kIgnore;
    float bounceMin = 0.0f;
    float bounceMax = 0.0f;
    // Units per second squared.
    float acceleration[3] = {};
    float direction[3] = {0.0f, 0.0f, 1.0f};
    // Particles leave the area's centre radially.
    uint8_t out = 0;
    float spread = 0.0f;
    float minSpeed = 0.0f;
    float maxSpeed = 0.0f;
    float drag = 0.0f;
    // Radians per second while the script is read, then the turn over a
    // particle's whole life.
    float spin = 0.0f;
    int32_t lifeMs = 1000;
    // Half the side of a particle's square, and its growth over the life.
    float size = 0.1f;
    float growth = 0.0f;
    // Seconds of the path drawn behind a particle.
    float motionBlur = 0.0f;
    uint8_t motionBlurOn = 0;
    uint8_t color[4] = {255, 255, 255, 255};
    // Read but not used in drawing.
    uint8_t fadeAlpha = 0;
    uint8_t fadeRgb = 0;

    bool OpaqueWhite() const { return color[0] == 255 && color[1] == 255 && color[2] == 255 && color[3] == 255; }
};
