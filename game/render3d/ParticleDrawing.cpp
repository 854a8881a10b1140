/*
 * Builds view-space quads for an emitter's live particles in the emitter's own vertex array and
 * queues them as draw items of at most kParticleBatchQuads quads each. All batches share one
 * texture-coordinate table and one index table, both filled by ParticlesInit, which therefore has
 * to run before any draw. Each quad is 4 corners of 3 floats, 12 floats in all, and the corners of
 * each batch run from 0, so the same tables fit every batch.
 */
#include "game/render3d/ParticleDrawing.h"

#include "game/render3d/DrawQueue.h"
#include "game/render3d/ParticleEmitter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct SharedBatch {
    std::array<float, kParticleBatchQuads * 4 * 2> texCoords{};
    std::array<uint16_t, kParticleBatchQuads * 6> indices{};
};

SharedBatch& shared()
{
    static SharedBatch s_batch;
    return s_batch;
}

void toView(const float* m, const float* p, float* out)
{
    // Transforms the point by the column-major matrix, with the translation in elements 12 to 14,
    // and drops w.
    out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
}

void corner(float*& out, float x, float y, float z)
{
    *out++ = x;
    *out++ = y;
    *out++ = z;
}

// The four corners of one particle, counter-clockwise seen from the eye.
void buildQuad(const ParticleEffect& e, const Particle& particle, size_t slot, const float* m, float*& out)
{
    float p[3];
    toView(m, particle.position, p);
    // t is the particle's fraction of its life.
    const float t = static_cast<float>(particle.ageMs) / static_cast<float>(e.lifeMs);
    // h is the half-size, growing linearly from size: with size 2 and growth 4, at half its life h
    // is 4.
    const float h = e.growth * t + e.size;
    if (e.motionBlurOn) {
        // A band from the particle back along its path.
        const float b = std::min(e.motionBlur, static_cast<float>(particle.ageMs) / 1000.0f);
        float tail[3];
        for (int i = 0; i < 3; ++i)
            tail[i] = particle.position[i] - particle.velocity[i] * b + e.acceleration[i] * b * b / 2.0f;
        float q[3];
        toView(m, tail, q);
        const float dx = p[0] - q[0];
        const float dy = p[1] - q[1];
        // The floor of 0.001 keeps n at about 0.032 or more, avoiding a division by zero when the
        // path points along the view.
        const float n = std::sqrt(std::max(dx * dx + dy * dy, 0.001f));
        // (sx, −sy) is perpendicular to (dx, dy) and h long, so the band is 2h wide.
        const float sx = dy * h / n;
        const float sy = dx * h / n;
        corner(out, p[0] + sx, p[1] - sy, p[2]);
        corner(out, p[0] - sx, p[1] + sy, p[2]);
        corner(out, q[0] - sx, q[1] + sy, q[2]);
        corner(out, q[0] + sx, q[1] - sy, q[2]);
    } else if (e.spin != 0.0f) {
        // Neighbouring slots turn opposite ways.
        const float a = (slot & 1) ? -e.spin * t : e.spin * t;
        // The plain ±h square is turned by a. At a = 0, c = h and s = 0 give the same corners as
        // the unspun case.
        const float c = h * std::cos(a);
        const float s = h * std::sin(a);
        corner(out, p[0] - (c - s), p[1] - (c + s), p[2]);
        corner(out, p[0] + (c + s), p[1] - (c - s), p[2]);
        corner(out, p[0] + (c - s), p[1] + (c + s), p[2]);
        corner(out, p[0] - (c + s), p[1] + (c - s), p[2]);
    } else {
        corner(out, p[0] - h, p[1] - h, p[2]);
        corner(out, p[0] + h, p[1] - h, p[2]);
        corner(out, p[0] + h, p[1] + h, p[2]);
        corner(out, p[0] - h, p[1] + h, p[2]);
    }
}

} // namespace

void ParticlesInit()
{
    SharedBatch& batch = shared();
    // The texture coordinates follow the same corner order as buildQuad: (0,0), (1,0), (1,1),
    // (0,1).
    static constexpr float kCorners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (size_t quad = 0; quad < kParticleBatchQuads; ++quad) {
        std::copy(std::begin(kCorners), std::end(kCorners), batch.texCoords.begin() + static_cast<std::ptrdiff_t>(quad * 8));
        const uint16_t v = static_cast<uint16_t>(quad * 4);
        // Two triangles per quad, 0-1-2 and 0-2-3, with the same winding as the corners.
        const uint16_t indices[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                     v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
        std::copy(std::begin(indices), std::end(indices), batch.indices.begin() + static_cast<std::ptrdiff_t>(quad * 6));
    }
}

void ParticlesDraw(ModelInstance& instance)
{
    ParticleEmitter* emitter = ParticleEmitterFind(instance.model);
    if (!emitter || instance.transforms.empty())
        return;
    const ParticleEffect& e = *emitter->effect;
    // Only the instance's first transform is used.
    const float* m = instance.transforms.front().data();
    float* out = emitter->vertices.data();
    size_t quads = 0;
    for (size_t slot = 0; slot < emitter->particles.size(); ++slot) {
        const Particle& particle = emitter->particles[slot];
        // Slots with no age are skipped but keep their index, so the spin direction stays tied to
        // the slot.
        if (particle.ageMs <= 0)
            continue;
        buildQuad(e, particle, slot, m, out);
        ++quads;
    }

    const SharedBatch& batch = shared();
    DrawGeometry g;
    g.skinning = DrawGeometry::kSkinStatic;
    g.texCoordSetCount = 1;
    g.texCoords = batch.texCoords.data();
    g.triangleIndices = batch.indices.data();
    // Colour is overridden only for effects that are not opaque white.
    if (!e.OpaqueWhite()) {
        std::copy(std::begin(e.color), std::end(e.color), g.colorOverride);
        g.colorOverrideOn = 1;
    }
    // For example, with quads = kParticleBatchQuads + 10 there are two items: a full batch, then
    // 10 quads whose positions start 12 floats per quad further on.
    for (size_t first = 0; first < quads; first += kParticleBatchQuads) {
        const size_t count = std::min(quads - first, static_cast<size_t>(kParticleBatchQuads));
        g.positions = emitter->vertices.data() + first * 12;
        g.vertexCount = static_cast<int32_t>(count * 4);
        g.indexCount = static_cast<int32_t>(count * 6);
        DrawQueueAddItem(g, e.material, nullptr);
    }
}
