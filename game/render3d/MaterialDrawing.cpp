/*
 * Turns material stages into GL state and draws queued items with them, one pass per stage. Waves,
 * texture modifiers and animated frames are evaluated from the frame time; ApplyStage loads a
 * stage into the toolkit state and a render-state block, then the item-drawing steps pick the
 * program and issue the draws. DrawItemWithMaterial draws one item this way, DrawItemsWithMaterial
 * a run of items per stage.
 */
#include "game/render3d/MaterialDrawing.h"

#include "game/render3d/ItemDrawing.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/SkinnedDrawing.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitClientHooks.h"
#include "game/render3d/ToolkitState.h"
#include "game/render3d/ToolkitTextures.h"

#include "engine/math/MathBase.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

constexpr float kTwoPi = 6.28318530718f;
using engine::kDegreesToRadians;
// Units 1 to 3 take a stage's second to fourth texture (the sky's earlier sky).
constexpr size_t kExtraTextures = 3;

void postMultiply(Matrix4x4& m, const Matrix4x4& by)
{
    MatrixMultiply(m.data(), by.data(), m.data());
}

void translate(Matrix4x4& m, float x, float y)
{
    Matrix4x4 t = kIdentityMatrix;
    // Elements 12 and 13 are the x and y translation in column-major order.
    t[12] = x;
    t[13] = y;
    postMultiply(m, t);
}

void scale(Matrix4x4& m, float x, float y)
{
    Matrix4x4 t = kIdentityMatrix;
    t[0] = x;
    t[5] = y;
    postMultiply(m, t);
}

void rotateDegrees(Matrix4x4& m, float degrees)
{
    const float radians = degrees * kDegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Matrix4x4 t = kIdentityMatrix;
    t[0] = c;
    t[1] = s;
    t[4] = -s;
    t[5] = c;
    postMultiply(m, t);
}

float fraction(float x)
{
    // Floor-based, so negatives wrap into [0, 1): fraction(-0.25) is 0.75.
    return x - std::floor(x);
}

uint8_t channel(float value)
{
    // Scaled, clamped and truncated: 0.5 gives 127, 1.2 gives 255, -0.1 gives 0.
    return static_cast<uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

// The material's own program, made current with the sky's uniforms; null
// when it has none or the cache does not hold its key.
engine::GLProgram* useOwnProgram(const Material& material)
{
    if (!(material.flags & Material::kOwnProgram))
        return nullptr;
    engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(material.programName);
    if (!program)
        return nullptr;
    engine::GL::useProgram(program->getProgram());
    engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POSITION | engine::GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // Sky materials also get the fog colour and the elapsed sky transition as a share of its full
    // length.
    if (material.flags & Material::kSky) {
        program->setUniformLocationWith3fv(program->getUniformLocation("u_fog_color"), Toolkit().fogColor, 1);
        program->setUniformLocationWith1f(program->getUniformLocation("u_start_time_s"),
                                          ToolkitSkyTransitionSeconds() / kSkyTransitionSeconds);
    }
    return program;
}

} // namespace

float WaveValue(const MaterialWave& wave, float seconds)
{
    // The phase is added to the time before the frequency scales it; the fraction is the position
    // within one period.
    const float f = fraction((wave.phase + seconds) * wave.frequency);
    float w = 1.0f;
    switch (wave.type) {
    case MaterialWave::kSin:
        w = std::sin(kTwoPi * f);
        break;
    case MaterialWave::kTriangle: {
        // g runs 0 to 4 over a period: f = 0.1 gives 0.4, f = 0.5 gives 0, f = 0.9 gives -0.4.
        const float g = 4.0f * f;
        w = g < 1.0f ? g : (g < 3.0f ? 2.0f - g : g - 4.0f);
        break;
    }
    case MaterialWave::kSawtooth:
        w = 2.0f * f - 1.0f;
        break;
    case MaterialWave::kInverseSawtooth:
        w = 2.0f * (1.0f - f) - 1.0f;
        break;
    case MaterialWave::kSquare:
        w = f < 0.5f ? 1.0f : -1.0f;
        break;
    default:
        break;
    }
    return wave.base + wave.amplitude * w;
}

void ApplyTextureModifiers(const MaterialStage& stage, float t, Matrix4x4& m)
{
    // Last modifier first, the count cut to five, each multiplied onto m in turn.
    for (int32_t i = std::min(stage.modifierCount, MaterialStage::kMaxModifiers) - 1; i >= 0; --i) {
        const TextureModifier& modifier = stage.modifiers[static_cast<size_t>(i)];
        const float a = modifier.values[0];
        const float b = modifier.values[1];
        const float c = modifier.values[2];
        switch (modifier.type) {
        case TextureModifier::kRotate:
        case TextureModifier::kAngle:
            translate(m, a, b);
            // kRotate turns by c degrees per second about (a, b), kAngle by a fixed c degrees;
            // both negated.
            rotateDegrees(m, modifier.type == TextureModifier::kRotate ? -(c * t) : -c);
            translate(m, -a, -b);
            break;
        case TextureModifier::kScroll:
            // Only the fractional offset is kept: a = 0.5 at t = 3 gives 1.5, translated by -0.5.
            translate(m, -fraction(a * t), -fraction(b * t));
            break;
        case TextureModifier::kStepScroll: {
            // c steps per second: c = 2 and t = 1.7 give floor(3.4) / 2 = 1.5, the offset of a
            // smooth scroll at 1.5 s; c = 0 gives offset 0.
            const float stepped = c != 0.0f ? std::floor(c * t) / c : 0.0f;
            translate(m, -fraction(a * stepped), -fraction(b * stepped));
            break;
        }
        case TextureModifier::kTurb:
            // b is the swing around 1, c the cycles per second, a the phase in radians.
            scale(m, 1.0f + b * std::cos(kTwoPi * c * t + a), 1.0f + b * std::sin(kTwoPi * c * t + a));
            break;
        case TextureModifier::kScale:
            scale(m, a, b);
            break;
        case TextureModifier::kTranslate:
            translate(m, -a, -b);
            break;
        case TextureModifier::kMagn: {
            const float x = (c + t) * b;
            // s climbs from 1 toward a over each unit of x: a = 3, b = 1, c = 0, t = 0.5 give s =
            // 2, scale 0.5 and translation (1, 1).
            const float s = (x - std::trunc(x)) * (a - 1.0f) + 1.0f;
            scale(m, 1.0f / s, 1.0f / s);
            translate(m, s / 2.0f, s / 2.0f);
            break;
        }
        default:
            break;
        }
    }
}

void ApplyStageColor(const MaterialStage& stage, float seconds, const DrawGeometry& geometry, float (&color)[4])
{
    uint8_t rgba[4] = {255, 255, 255, 255};
    // Either source set counts; the one not set stays at 255.
    const bool sourced = stage.colorSource != MaterialStage::kColorNone || stage.alphaSource != MaterialStage::kAlphaNone;
    if (sourced) {
        if (stage.colorSource == MaterialStage::kColorWave) {
            rgba[0] = rgba[1] = rgba[2] = channel(WaveValue(stage.colorWave, seconds));
        } else if (stage.colorSource == MaterialStage::kColorConstant) {
            rgba[0] = channel(stage.colorWave.base);
            rgba[1] = channel(stage.colorWave.amplitude);
            rgba[2] = channel(stage.colorWave.phase);
        }
        if (stage.alphaSource == MaterialStage::kAlphaWave)
            rgba[3] = channel(WaveValue(stage.alphaWave, seconds));
        else if (stage.alphaSource == MaterialStage::kAlphaConstant)
            rgba[3] = channel(stage.alphaWave.base);
    }
    // The override replaces all four channels, waves and constants included.
    if (geometry.colorOverrideOn) {
        std::copy(geometry.colorOverride, geometry.colorOverride + 4, rgba);
    } else if (!sourced) {
        // Neither source nor override: the colour passed in is left untouched.
        return;
    }
    for (int i = 0; i < 4; ++i)
        color[i] = rgba[i] / 255.0f;
}

int32_t StageTexture(const MaterialStage& stage, int32_t timeMs)
{
    const std::vector<int32_t>& textures = stage.textures;
    if (textures.empty())
        return 0;
    size_t index = 0;
    if ((stage.flags & MaterialStage::kAnimated) && stage.frameCount > 0) {
        // timeMs = 2500 at 4 frames per second gives frame 10; with 3 frames the index is 1.
        const int64_t frame = static_cast<int64_t>(std::floor(timeMs * static_cast<double>(stage.frameRate) * 0.001));
        const int64_t count = stage.frameCount;
        // The double modulo keeps a negative frame in range, and an index past the loaded handles
        // falls back to the first.
        index = static_cast<size_t>(((frame % count) + count) % count);
        if (index >= textures.size())
            index = 0;
    }
    return textures[index];
}

namespace {

// One stage's texture matrix, colour, textures, blending and depth: the
// first stage draws where nothing nearer is, the later ones over it. Returns
// how many texture units past the first it bound.
size_t ApplyStage(ToolkitState& s, engine::RenderState::StateBlock* block, const MaterialStage& stage, float seconds,
                bool first)
{
    // Multiplied onto the matrix the toolkit holds, which both callers set to the identity before
    // their stage loop.
    ApplyTextureModifiers(stage, seconds, s.textureMatrix);
    ApplyStageColor(stage, seconds, s.drawGeometry, s.stageColor);
    BindTextureUnit(0, TextureFromHandle(StageTexture(stage, s.frame.timeMs)));
    // Textures after the first go on units 1 to 3: with five, units 1 to 3 take textures 1 to 3
    // and the last is not bound.
    const size_t extras = std::min(stage.textures.size() > 0 ? stage.textures.size() - 1 : 0, kExtraTextures);
    for (size_t unit = 1; unit <= extras; ++unit)
        BindTextureUnit(static_cast<GLuint>(unit), TextureFromHandle(stage.textures[unit]));

    const bool blends = (stage.flags & MaterialStage::kBlend) != 0;
    block->setBlend(blends);
    // A stage that does not blend gets ONE/ZERO, plain replacement.
    block->setBlendSrc(blends ? stage.blendSrc : GL_ONE);
    block->setBlendDst(blends ? stage.blendDst : GL_ZERO);
    block->setDepthWrite((stage.flags & MaterialStage::kDepthWrite) != 0);
    // Later stages use LEQUAL so they pass on the depth the first stage wrote.
    block->setDepthFunction(first ? GL_LESS : GL_LEQUAL);
    return extras;
}

} // namespace

void DrawItemWithMaterial(const DrawItem& item)
{
    ToolkitState& s = Toolkit();
    const Material* material = MaterialAt(item.material);
    engine::RenderState::StateBlock* block = RenderStateMaterial();
    // Returns before touching any state when the material, the render-state block or drawable
    // geometry is missing.
    if (!material || !block || !ItemGeometryDrawable(s.geometry))
        return;
    s.drawGeometry = s.geometry;
    SkinItemGeometry(s.drawGeometry);
    std::fill(std::begin(s.stageColor), std::end(s.stageColor), 1.0f);
    s.textureMatrix = kIdentityMatrix;

    block->setCullFace((material->flags & Material::kCulling) != 0);
    block->setCullFaceSide(material->culledSide);
    // Null without an own program, which sends ApplyItemProgram down the common-program path for
    // every stage.
    s.program = useOwnProgram(*material);
    PointPositionAttribute();

    const float seconds = static_cast<float>(s.frame.timeMs) * 0.001f;
    const std::vector<MaterialStage>& stages = material->stages;
    bool firstPass = true;
    for (size_t i = 0; i < stages.size(); ++i) {
        const MaterialStage& stage = stages[i];
        s.textureUnit = 0;
        PointTexCoordAttribute();
        const size_t extras = ApplyStage(s, block, stage, seconds, firstPass);
        firstPass = false;

        // Only with the material's own program: following stages marked to merge are bound on the
        // next units with their modifiers applied, and i moves past them so they draw no pass of
        // their own; chains continue.
        while (s.program && stages[i].mergeNext && i + 1 < stages.size()) {
            const MaterialStage& merged = stages[++i];
            ++s.textureUnit;
            PointTexCoordAttribute();
            ApplyTextureModifiers(merged, seconds, s.textureMatrix);
            BindTextureUnit(static_cast<GLuint>(s.textureUnit),
                            TextureFromHandle(StageTexture(merged, s.frame.timeMs)));
        }
        if (engine::GLProgram* program = ApplyItemProgram(item)) {
            block->bind();
            IssueItemDrawCalls(program);
        }
        // Covers both extra and merged textures: extras 2 with one merged stage leaves the counter
        // at 1, raised to 2, so units 1 and 2 are cleared.
        s.textureUnit = std::max(s.textureUnit, static_cast<int32_t>(extras));
        UnbindExtraTextureUnits();
    }
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    // Reset so the next item without a material program does not inherit this one.
    s.program = nullptr;
}

bool MaterialDrawsByStage(int32_t index)
{
    const Material* material = MaterialAt(index);
    // Own program gives false; one stage or none gives true; otherwise only an opaque,
    // depth-writing first stage qualifies.
    if (!material || (material->flags & Material::kOwnProgram))
        return false;
    if (material->stages.size() <= 1)
        return true;
    const int32_t first = material->stages.front().flags;
    return !(first & MaterialStage::kBlend) && (first & MaterialStage::kDepthWrite);
}

bool ItemsShareStageState(const DrawItem& a, const DrawItem& b)
{
    const DrawGeometry& ga = a.geometry;
    const DrawGeometry& gb = b.geometry;
    return a.material == b.material && a.fog == b.fog && a.blendTexture == b.blendTexture
        && a.detailTexture == b.detailTexture && a.detailUVSet == b.detailUVSet
        && ga.colorOverrideOn == gb.colorOverrideOn
        && (!ga.colorOverrideOn || std::memcmp(ga.colorOverride, gb.colorOverride, sizeof(ga.colorOverride)) == 0);
}

void DrawItemsWithMaterial(const DrawItem* const* items, size_t count)
{
    // The geometries as skinned for drawing, and the positions of those
    // skinned into the shared scratch array, copied out of it: every stage
    // draws them all.
    struct Drawn {
        const DrawItem* item;
        DrawGeometry geometry;
    };
    // Kept across calls so their storage is reused; s_positions only grows.
    static std::vector<Drawn> s_drawn;
    static std::vector<std::vector<float>> s_positions;
    ToolkitState& s = Toolkit();
    const Material* material = count > 0 ? MaterialAt(items[0]->material) : nullptr;
    engine::RenderState::StateBlock* block = RenderStateMaterial();
    if (!material || !block)
        return;
    s_drawn.clear();
    size_t copied = 0;
    for (size_t i = 0; i < count; ++i) {
        const DrawItem& item = *items[i];
        if (!ItemGeometryDrawable(item.geometry))
            continue;
        DrawGeometry g = item.geometry;
        SkinItemGeometry(g);
        // Skinning that points at an array other than the item's own is copied out, since the next
        // item's skinning would overwrite the shared scratch before the stages draw.
        if (!g.positionBuffer && g.positions && g.positions != item.geometry.positions) {
            // Copies reuse earlier vectors by index and add one only when all are taken.
            if (copied == s_positions.size())
                s_positions.emplace_back();
            std::vector<float>& own = s_positions[copied++];
            own.assign(g.positions, g.positions + static_cast<size_t>(g.vertexCount) * 3);
            g.positions = own.data();
        }
        s_drawn.push_back({&item, g});
    }
    if (s_drawn.empty())
        return;
    // Behind an opaque first stage the order of the items does not show:
    // those of one sub-mesh and pose are drawn together, their arrays
    // pointed at once. A blending single stage keeps the queue's order.
    if (!(material->stages.front().flags & MaterialStage::kBlend)
        && (material->stages.front().flags & MaterialStage::kDepthWrite)) {
        // Stable, so items with the same arrays keep their queue order; sorting by buffer names
        // and pointers puts shared arrays next to each other.
        std::stable_sort(s_drawn.begin(), s_drawn.end(), [](const Drawn& a, const Drawn& b) {
            const DrawGeometry& x = a.geometry;
            const DrawGeometry& y = b.geometry;
            return std::tie(x.triangleBuffer, x.stripBuffer, x.texCoordBuffer, x.texCoords, x.positionBuffer,
                            x.positions)
                < std::tie(y.triangleBuffer, y.stripBuffer, y.texCoordBuffer, y.texCoords, y.positionBuffer,
                           y.positions);
        });
    }

    const DrawItem& lead = *s_drawn.front().item;
    // The first item after sorting supplies the program choice, fog and extra textures for the
    // whole run.
    s.geometry = lead.geometry;
    s.drawGeometry = s_drawn.front().geometry;
    std::fill(std::begin(s.stageColor), std::end(s.stageColor), 1.0f);
    s.textureMatrix = kIdentityMatrix;
    block->setCullFace((material->flags & Material::kCulling) != 0);
    block->setCullFaceSide(material->culledSide);
    s.program = nullptr;

    const float seconds = static_cast<float>(s.frame.timeMs) * 0.001f;
    const std::vector<MaterialStage>& stages = material->stages;
    for (size_t i = 0; i < stages.size(); ++i) {
        const MaterialStage& stage = stages[i];
        s.textureUnit = 0;
        const size_t extras = ApplyStage(s, block, stage, seconds, i == 0);

        if (engine::GLProgram* program = ApplyItemProgram(lead)) {
            block->bind();
            // Items of one sub-mesh and pose follow each other often: their
            // arrays are pointed at once.
            const DrawGeometry* pointed = nullptr;
            GLuint boundIndices = 0;
            // Starts from 0 so it agrees with boundIndices; IssueItemDrawCalls then binds only
            // when the buffer changes.
            engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            for (const Drawn& drawn : s_drawn) {
                const DrawGeometry& g = drawn.geometry;
                s.drawGeometry = g;
                s.transforms = drawn.item->transforms;
                // Attributes are repointed only when the arrays differ from the last item's.
                if (!pointed || pointed->positionBuffer != g.positionBuffer || pointed->positions != g.positions)
                    PointPositionAttribute();
                if (!pointed || pointed->texCoordBuffer != g.texCoordBuffer || pointed->texCoords != g.texCoords)
                    PointTexCoordAttribute();
                pointed = &g;
                IssueItemDrawCalls(program, &boundIndices);
            }
            engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        s.textureUnit = std::max(s.textureUnit, static_cast<int32_t>(extras));
        UnbindExtraTextureUnits();
    }
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    s.program = nullptr;
}
