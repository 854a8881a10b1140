// The world's frame on the sample world, in turns with a hand-written GL loop
// drawing the same picture: the terrain, N animated robots (the sample robot's
// skinned model with a two-stage material, the robots cycling through eight
// poses) and a text label over each robot in world render layer 0. The world
// frame runs as the world view runs it: PrepareFrame, the terrain, DrawObjects,
// CullObjects, the 3D pass, then the overlays (PrepareOverlays after a culling
// run, the labels queued in layer 0, DrawOverlays). The raw loop takes, after
// the engine's first frames, the terrain's vertex and index arrays, the robots'
// vertices skinned once per pose, their matrices, the same textures and
// shader sources (programs of its own, whose uniforms it sets straight) and
// the labels' glyph quads. It draws the cheapest way it can: one strip for
// the terrain; the robots state-sorted, each material stage bound once, and
// within it each sub-mesh's buffers once and each pose's vertices once, then
// per robot only its two matrices and the draw; the labels in one batch.
// Prints min / median / max of the world frame / raw ratio of the wall time
// and of the main thread's CPU time (targets: CPU within 1.5x at 200 and at
// 1,000 robots, and at most 6 ms at 200 robots). Before the runs of each
// count the two pictures are compared (counter "pixels_apart", the pixels
// differing by more than 2 in a channel, at most 1%; with
// WORLD_FRAME_DUMP=<file> both are written there as one PPM, the world
// frame's above). Run under Xvfb with LP_NUM_THREADS=2.

#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/FogShaders.h"
#include "game/render3d/LabelMask.h"
#include "game/render3d/Material.h"
#include "game/render3d/MaterialDrawing.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ModelAnimation.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/SkinnedDrawing.h"
#include "game/world/Terrain.h"
#include "game/render3d/TextLabel.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitMath.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"
#include "tools/prototypes/PrototypeWriter.h"

#include "engine/2d/Label.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include "bench/FrameRuns.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "bench/RawQuadBatch.h"
#include "bench/SceneWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef KORVANT_RESOURCES
#error "KORVANT_RESOURCES names the sample resources"
#endif

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int32_t kRobotPrototype = 990;
// The sample resources' robot model and the glowing two-stage material.
constexpr const char* kRobotModel = "1";
constexpr const char* kRobotMaterial = "3";
constexpr float kRobotScale = 6.0f;
// The model's head, in model units above its feet.
constexpr float kHeadHeight = 17.0f;
constexpr int kPoses = 8;
// Half frames through the model's four key frames: the last blends back to the first.
constexpr float kPoseFrames[kPoses] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f};
// A material wave's phase is fixed: both sides draw the same glow.
constexpr int32_t kTimeMs = 250;
// The robots stand in rows of 40 on the town's layer grid (the position grid covers it alone).
constexpr int kColumns = 40;
constexpr float kSpacing = 100.0f;
constexpr float kFirstX = -2950.0f;
constexpr float kFirstY = -1950.0f;
constexpr int kMaxRobots = 1000;
// Room for every glyph quad of the labels.
constexpr int kLabelQuads = 12 * kMaxRobots;
constexpr float kFontSize = 12.0f;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The glyph quads of an engine label, as the screen shows them: what the raw
// side draws for it.
// (It reads the label's protected glyph batches, as a subclass may.)
struct LabelGlyphs : engine::Label {
    static void Append(const engine::Label& label, std::vector<engine::V3F_C4B_T2F_Quad>* placed)
    {
        const auto& self = static_cast<const LabelGlyphs&>(label);
        const engine::Mat4 toWorld = label.getNodeToWorldTransform();
        for (engine::SpriteBatchNode* batch : self._batchNodes) {
            engine::TextureAtlas* atlas = batch->getTextureAtlas();
            appendPlacedQuads(toWorld, atlas->getQuads(), atlas->getTotalQuads(), placed);
        }
    }

    static engine::Texture2D* Page(const engine::Label& label)
    {
        const auto& self = static_cast<const LabelGlyphs&>(label);
        return self._batchNodes.empty() ? nullptr : self._batchNodes.front()->getTextureAtlas()->getTexture();
    }
};

// One sub-mesh of the robot model as the raw side draws it: its own index and
// texture-coordinate buffers, and its positions skinned once per pose.
struct RawMesh {
    GLenum mode = GL_TRIANGLES;
    GLsizei count = 0;
    GLuint indexBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint poses[kPoses] = {};
};

// A material stage as the raw side sets it.
struct RawStage {
    engine::RenderState::StateBlock* state = nullptr;
    GLuint texture = 0;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

struct RawSide {
    // The terrain.
    GLuint terrainBuffers[2] = {};
    GLsizei terrainIndices = 0;
    engine::GLProgram* terrain = nullptr;
    engine::RenderState::StateBlock* terrainState = nullptr;
    GLint position = -1, texCoord = -1, light = -1;
    GLint texture = -1, detail = -1, weaponMax = -1, weaponMin = -1, fogColor = -1, snow = -1, isSnow = -1;
    GLint uvScale = -1, eye = -1, camera = -1, fogDistance = -1, weaponRange = -1;
    GLint terrainMv = -1, terrainMvp = -1;
    GLuint baseTexture = 0;
    GLuint detailTexture = 0;
    float detailScale = 0.0f;

    // The robots.
    engine::GLProgram* common = nullptr;
    GLint mv = -1, mvp = -1, color = -1, useTexCoordMod = -1, commonFog = -1, commonEye = -1;
    std::vector<RawMesh> meshes;
    std::vector<RawStage> stages;
    std::vector<Matrix4x4> transforms;
    std::vector<Matrix4x4> mvps;
    // The robots showing each pose in the frame being drawn.
    std::vector<uint32_t> byPose[kPoses];
    Matrix4x4 projection = kIdentityMatrix;

    // The labels.
    std::vector<engine::V3F_C4B_T2F_Quad> glyphs;
    engine::GLProgram* labelProgram = nullptr;
    engine::BlendFunc labelBlend;
    engine::Color4B labelColor;
    GLuint labelPage = 0;
    RawQuadBatch labels;
};

struct Bench {
    SceneWindow window;
    ResourceRegistry registry;
    std::unique_ptr<WorldManager> manager;
    World* world = nullptr;
    ViewCamera camera;
    FrameParams params;
    LabelMask mask;
    std::vector<Robot*> robots;
    std::vector<std::unique_ptr<TextLabel>> labels;
    // The terrain mesh being uploaded, kept for the raw side.
    std::vector<TerrainVertex> terrainVertices;
    std::vector<uint32_t> terrainIndices;
    RawSide raw;
    int enginePose = 0;
    int rawPose = 0;
    std::string error;
};

Bench& bench()
{
    static Bench b;
    return b;
}

engine::Renderer* renderer()
{
    return bench().window.director->getRenderer();
}

// ---- the world frame

void EngineFrame()
{
    Bench& b = bench();
    const int pose = b.enginePose++;
    for (size_t i = 0; i < b.robots.size(); ++i)
        b.robots[i]->SetFrame(kPoseFrames[(static_cast<size_t>(pose) + i) % kPoses]);

    b.world->PrepareFrame(b.camera, b.params);
    Render3DBegin(b.params, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    b.world->GetTerrain().Draw(b.params);
    b.world->DrawObjects();
    const bool recomputed = b.world->CullObjects();
    Render3DFrame(b.params);
    DrawPass().ResetCounts();
    Render3DEnd();

    if (recomputed)
        b.world->PrepareOverlays(&b.mask);
    // The robots' labels, as their overhead display queues them.
    engine::Renderer* r = renderer();
    r->pushGroup(GetWorldRenderGroups()[0]->getRenderQueueID());
    for (const std::unique_ptr<TextLabel>& label : b.labels)
        label->GetLabel()->visit(r, engine::Mat4::IDENTITY, 0);
    r->popGroup();
    b.world->DrawOverlays();
}

// Runs frames and completions until the models, textures and terrain mesh
// are in; the terrain arrays are kept as they are uploaded.
bool Settle()
{
    Bench& b = bench();
    engine::Scheduler* scheduler = b.window.director->getScheduler();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool drained = false;
    int quietFrames = 0;
    while (quietFrames < 3) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        const Terrain& terrain = b.world->GetTerrain();
        if (terrain.IsUploadPending() && !terrain.GetNewIndices().empty()) {
            b.terrainVertices = terrain.GetNewVertices();
            b.terrainIndices = terrain.GetNewIndices();
        }
        EngineFrame();
        scheduler->update(0.0f);
        bool ready = ModelLoadsInFlight() == 0 && !terrain.IsJobRunning() && !terrain.IsUploadPending()
            && terrain.GetDrawnIndexCount() > 0;
        for (const Robot* robot : b.robots)
            ready = ready && robot->IsModelInstanceCreated();
        if (ready && !drained) {
            // Every decode queued so far completes before this marker.
            bool done = false;
            engine::AsyncTaskPool::getInstance()->enqueueTask(
                engine::AsyncTaskPool::TASK_IO, [&done](void*) { done = true; }, nullptr, [] {});
            while (!done && std::chrono::steady_clock::now() < deadline) {
                scheduler->update(0.0f);
                std::this_thread::yield();
            }
            drained = done;
        }
        quietFrames = ready && drained ? quietFrames + 1 : 0;
    }
    return true;
}

// ---- the raw side

GLuint MakeBuffer(GLenum target, const void* data, size_t bytes)
{
    GLuint buffer = 0;
    engine::glcall::genBuffers(1, &buffer);
    engine::glcall::bindBuffer(target, buffer);
    engine::glcall::bufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    engine::glcall::bindBuffer(target, 0);
    return buffer;
}

engine::RenderState::StateBlock* MakeState(bool blend, GLenum src, GLenum dst, bool depthWrite, GLenum depthFunction,
                                           bool cull, GLenum cullSide)
{
    engine::RenderState::StateBlock* state = engine::RenderState::StateBlock::create();
    state->retain();
    state->setBlend(blend);
    state->setBlendSrc(src);
    state->setBlendDst(dst);
    state->setDepthTest(true);
    state->setDepthWrite(depthWrite);
    state->setDepthFunction(depthFunction);
    state->setCullFace(cull);
    state->setCullFaceSide(cullSide);
    return state;
}

bool CaptureTerrain()
{
    Bench& b = bench();
    RawSide& raw = b.raw;
    const Terrain& terrain = b.world->GetTerrain();
    if (b.terrainIndices.empty() || static_cast<int32_t>(b.terrainIndices.size()) != terrain.GetDrawnIndexCount()) {
        b.error = "the terrain mesh was not seen uploading";
        return false;
    }
    raw.terrainBuffers[0] = MakeBuffer(GL_ARRAY_BUFFER, b.terrainVertices.data(),
                                       b.terrainVertices.size() * sizeof(TerrainVertex));
    raw.terrainBuffers[1] = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, b.terrainIndices.data(),
                                       b.terrainIndices.size() * sizeof(uint32_t));
    raw.terrainIndices = static_cast<GLsizei>(b.terrainIndices.size());
    if (!raw.terrain) {
        b.error = "no terrain program";
        return false;
    }
    engine::GLProgram* p = raw.terrain;
    raw.position = p->getAttribLocation("a_position");
    raw.texCoord = p->getAttribLocation("a_texCoord");
    raw.light = p->getAttribLocation("a_light");
    if (raw.position < 0 || raw.texCoord < 0 || raw.light < 0) {
        b.error = "the terrain program lacks an attribute";
        return false;
    }
    raw.texture = p->getUniformLocation("u_texture");
    raw.detail = p->getUniformLocation("u_detail");
    raw.weaponMax = p->getUniformLocation("u_weapon_max");
    raw.weaponMin = p->getUniformLocation("u_weapon_min");
    raw.fogColor = p->getUniformLocation("u_fog_color");
    raw.snow = p->getUniformLocation("u_snow");
    raw.isSnow = p->getUniformLocation("u_is_snow");
    raw.uvScale = p->getUniformLocation("u_uv_scale");
    raw.eye = p->getUniformLocation("u_eye");
    raw.camera = p->getUniformLocation("u_camera");
    raw.fogDistance = p->getUniformLocation("u_fog_distance_squared");
    raw.weaponRange = p->getUniformLocation("u_weapon_range");
    raw.terrainMv = p->getUniformLocation(engine::GLProgram::UNIFORM_NAME_MV_MATRIX);
    raw.terrainMvp = p->getUniformLocation(engine::GLProgram::UNIFORM_NAME_MVP_MATRIX);
    raw.terrainState = MakeState(false, GL_ONE, GL_ZERO, true, GL_LESS, true, GL_FRONT);
    raw.baseTexture = terrain.GetBaseTexture() ? terrain.GetBaseTexture()->getName() : 0;
    raw.detailTexture = terrain.GetDetailTexture() ? terrain.GetDetailTexture()->getName() : 0;
    raw.detailScale = terrain.GetDetailScale();
    return true;
}

bool CaptureRobotModel()
{
    Bench& b = bench();
    RawSide& raw = b.raw;
    const ModelInstance& instance = b.robots.front()->GetModelInstance();
    const Model* model = ModelFromHandle(instance.model);
    const Material* material = MaterialAt(instance.material);
    if (!model || !model->Ready() || !material || material->stages.empty()) {
        b.error = "the robot's model or material is not ready";
        return false;
    }
    // Each pose skinned as the toolkit skins it, once.
    const ModelVariant& variant = model->variants[static_cast<size_t>(instance.variant)];
    for (const SubMesh& mesh : variant.subMeshes) {
        RawMesh raw_mesh;
        raw_mesh.mode = mesh.stripBuffer ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
        raw_mesh.count = mesh.stripBuffer ? mesh.stripCount : mesh.indexCount;
        raw_mesh.indexBuffer = mesh.stripBuffer ? mesh.stripBuffer : mesh.triangleBuffer;
        raw_mesh.texCoordBuffer = mesh.texCoordBuffer;
        if (!raw_mesh.indexBuffer || !raw_mesh.texCoordBuffer) {
            b.error = "the robot's sub-mesh has no buffers";
            return false;
        }
        for (int pose = 0; pose < kPoses; ++pose) {
            ModelInstance posed;
            AnimationLayer layer;
            layer.type = 1;
            layer.weight = 1.0f;
            layer.frameA = static_cast<int32_t>(std::floor(kPoseFrames[pose]));
            layer.frameB = layer.frameA + 1;
            layer.blend = kPoseFrames[pose] - static_cast<float>(layer.frameA);
            BonePalette palette;
            AnimateBoneLayers(*model->skeletonRef, posed, 1, &layer, palette);
            std::vector<float> positions(static_cast<size_t>(mesh.vertexCount) * 3);
            SkinVertices(mesh.weights.data(), mesh.influenceCounts.data(), mesh.vertexCount,
                         palette.matrices.data() + posed.frameA, palette.count - posed.frameA, positions.data());
            raw_mesh.poses[pose] = MakeBuffer(GL_ARRAY_BUFFER, positions.data(), positions.size() * sizeof(float));
        }
        raw.meshes.push_back(raw_mesh);
    }
    const float seconds = static_cast<float>(kTimeMs) * 0.001f;
    for (size_t i = 0; i < material->stages.size(); ++i) {
        const MaterialStage& stage = material->stages[i];
        const bool blends = (stage.flags & MaterialStage::kBlend) != 0;
        RawStage out;
        out.state = MakeState(blends, blends ? stage.blendSrc : GL_ONE, blends ? stage.blendDst : GL_ZERO,
                              (stage.flags & MaterialStage::kDepthWrite) != 0, i == 0 ? GL_LESS : GL_LEQUAL,
                              (material->flags & Material::kCulling) != 0, material->culledSide);
        engine::Texture2D* texture = TextureFromHandle(StageTexture(stage, kTimeMs));
        out.texture = texture ? texture->getName() : 0;
        DrawGeometry plain;
        ApplyStageColor(stage, seconds, plain, out.color);
        raw.stages.push_back(out);
    }
    if (!raw.common) {
        b.error = "no common program";
        return false;
    }
    engine::GLProgram* p = raw.common;
    raw.mv = p->getUniformLocation(engine::GLProgram::UNIFORM_NAME_MV_MATRIX);
    raw.mvp = p->getUniformLocation(engine::GLProgram::UNIFORM_NAME_MVP_MATRIX);
    raw.color = p->getUniformLocation("u_color");
    raw.useTexCoordMod = p->getUniformLocation("u_useTexCoordMod");
    raw.commonFog = p->getUniformLocation("u_fog_distance_squared");
    raw.commonEye = p->getUniformLocation("u_eye_mv");

    ToolkitState& s = Toolkit();
    const float aspect = static_cast<float>(s.viewportWidth) / static_cast<float>(s.viewportHeight);
    const float top = std::tan(b.params.fovVertical * 0.017453292f * 0.5f) * s.nearDistance;
    MatrixFrustum(raw.projection.data(), -top * aspect, top * aspect, -top, top, s.nearDistance, s.farDistance);
    return true;
}

// The robots' matrices and the labels' glyphs as the last engine frame left them.
void CaptureFrameData()
{
    Bench& b = bench();
    RawSide& raw = b.raw;
    raw.transforms.clear();
    for (const Robot* robot : b.robots)
        raw.transforms.push_back(robot->GetModelInstance().transforms.front());
    raw.glyphs.clear();
    for (const std::unique_ptr<TextLabel>& label : b.labels)
        LabelGlyphs::Append(*label->GetLabel(), &raw.glyphs);
    const engine::Label& first = *b.labels.front()->GetLabel();
    raw.labelProgram = first.getGLProgramState()->getGLProgram();
    raw.labelBlend = first.getBlendFunc();
    raw.labelColor = first.getTextColor();
    engine::Texture2D* page = LabelGlyphs::Page(first);
    raw.labelPage = page ? page->getName() : 0;
}

void RawTerrain()
{
    Bench& b = bench();
    RawSide& raw = b.raw;
    const FrameParams& params = b.params;
    engine::GLProgram* p = raw.terrain;
    raw.terrainState->bind();
    engine::GL::useProgram(p->getProgram());
    engine::GL::enableVertexAttribs((1u << raw.position) | (1u << raw.texCoord) | (1u << raw.light));
    // The model-view is the view: the ground is in world space.
    float mvp[16];
    MatrixMultiply(raw.projection.data(), params.view, mvp);
    p->setUniformLocationWithMatrix4fv(raw.terrainMv, params.view, 1);
    p->setUniformLocationWithMatrix4fv(raw.terrainMvp, mvp, 1);
    engine::GL::bindTexture2DN(0, raw.baseTexture);
    engine::GL::bindTexture2DN(1, raw.detailTexture);
    p->setUniformLocationWith1i(raw.texture, 0);
    p->setUniformLocationWith1i(raw.isSnow, 0);
    p->setUniformLocationWith1i(raw.snow, 0);
    p->setUniformLocationWith1i(raw.detail, 1);
    p->setUniformLocationWith1i(raw.weaponMax, 0);
    p->setUniformLocationWith1i(raw.weaponMin, 0);
    p->setUniformLocationWith4f(raw.weaponRange, 0.0f, 0.0f, 0.0f, 0.0f);
    p->setUniformLocationWith1f(raw.uvScale, raw.detailScale);
    p->setUniformLocationWith3f(raw.fogColor, params.fogColor[0], params.fogColor[1], params.fogColor[2]);
    p->setUniformLocationWith2f(raw.fogDistance, params.fogStart * params.fogStart, params.fogEnd * params.fogEnd);
    p->setUniformLocationWith3f(raw.eye, params.camera[0], params.camera[1], params.camera[2]);
    p->setUniformLocationWith3f(raw.camera, params.camera[3], params.camera[4], params.camera[5]);
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, raw.terrainBuffers[0]);
    engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.terrainBuffers[1]);
    const GLsizei stride = sizeof(TerrainVertex);
    engine::glcall::vertexAttribPointer(static_cast<GLuint>(raw.position), 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    engine::glcall::vertexAttribPointer(static_cast<GLuint>(raw.texCoord), 2, GL_FLOAT, GL_FALSE, stride,
                                        reinterpret_cast<const void*>(12));
    engine::glcall::vertexAttribPointer(static_cast<GLuint>(raw.light), 1, GL_FLOAT, GL_FALSE, stride,
                                        reinterpret_cast<const void*>(20));
    engine::glcall::drawElements(GL_TRIANGLE_STRIP, raw.terrainIndices, GL_UNSIGNED_INT, nullptr);
    engine::GL::bindTexture2DN(1, 0);
}

void RawRobots(int pose)
{
    Bench& b = bench();
    RawSide& raw = b.raw;
    engine::GLProgram* p = raw.common;
    engine::GL::useProgram(p->getProgram());
    engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POSITION | engine::GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // The raw side's own program: its uniforms are set straight, no cache between.
    engine::glcall::uniform1i(raw.useTexCoordMod, 0);
    engine::glcall::uniform2f(raw.commonFog, -1.0f, -1.0f);
    engine::glcall::uniform3fv(raw.commonEye, 1, b.params.eye);
    // Each robot's model-view-projection once a frame, and the robots by the
    // pose they show, so that a pose's buffers are bound once.
    const size_t count = raw.transforms.size();
    raw.mvps.resize(count);
    for (size_t i = 0; i < count; ++i)
        MatrixMultiply(raw.projection.data(), raw.transforms[i].data(), raw.mvps[i].data());
    for (int shown = 0; shown < kPoses; ++shown) {
        std::vector<uint32_t>& robots = raw.byPose[shown];
        robots.clear();
        for (size_t i = (static_cast<size_t>(kPoses - pose % kPoses) + static_cast<size_t>(shown)) % kPoses; i < count;
             i += kPoses)
            robots.push_back(static_cast<uint32_t>(i));
    }
    // Stage by stage: the glow adds itself where the first stage drew, whatever the order of the robots.
    for (const RawStage& stage : raw.stages) {
        stage.state->bind();
        engine::GL::bindTexture2DN(0, stage.texture);
        engine::glcall::uniform4fv(raw.color, 1, stage.color);
        for (const RawMesh& mesh : raw.meshes) {
            engine::glcall::bindBuffer(GL_ARRAY_BUFFER, mesh.texCoordBuffer);
            engine::glcall::vertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                                                nullptr);
            engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
            for (int shown = 0; shown < kPoses; ++shown) {
                const std::vector<uint32_t>& robots = raw.byPose[shown];
                if (robots.empty())
                    continue;
                engine::glcall::bindBuffer(GL_ARRAY_BUFFER, mesh.poses[shown]);
                engine::glcall::vertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE,
                                                    0, nullptr);
                for (const uint32_t i : robots) {
                    engine::glcall::uniformMatrix4fv(raw.mv, 1, GL_FALSE, raw.transforms[i].data());
                    engine::glcall::uniformMatrix4fv(raw.mvp, 1, GL_FALSE, raw.mvps[i].data());
                    engine::glcall::drawElements(mesh.mode, mesh.count, GL_UNSIGNED_SHORT, nullptr);
                }
            }
        }
    }
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void RawLabels()
{
    RawSide& raw = bench().raw;
    engine::GLProgram* p = raw.labelProgram;
    raw.labels.begin(p, raw.labelBlend, raw.glyphs);
    p->setUniformLocationWith4f(p->getUniformLocation("u_textColor"), raw.labelColor.r / 255.0f,
                                raw.labelColor.g / 255.0f, raw.labelColor.b / 255.0f, raw.labelColor.a / 255.0f);
    engine::GL::bindTexture2D(raw.labelPage);
    raw.labels.draw(0, static_cast<int>(raw.glyphs.size()));
    raw.labels.end();
}

void RawFrame()
{
    Bench& b = bench();
    const int pose = b.rawPose++;
    const float* fog = Toolkit().fogColor;
    engine::glcall::depthMask(GL_TRUE);
    engine::glcall::clearColor(fog[0], fog[1], fog[2], 1.0f);
    engine::glcall::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RawTerrain();
    RawRobots(pose);
    engine::RenderState::StateBlock::restore(0);
    RawLabels();
}

// ---- set-up

bool LoadWorld()
{
    Bench& b = bench();
    if (!b.registry.Load()) {
        b.error = "worlds/Resources.xml does not load";
        return false;
    }
    SetResourceRegistry(&b.registry);
    b.manager = std::make_unique<WorldManager>();
    // Only the robot's prototype: the sample world's own entities stay out of the picture.
    const std::vector<PrototypeRecord> records = {PrototypeRecord("Robot", kRobotPrototype, "Bench robot")
                                                      .Set("flags", "1")
                                                      .Set("model", kRobotModel)
                                                      .Set("material", kRobotMaterial)
                                                      .Set("size", "120 120 120")
                                                      .Set("scale", "6 6 6")};
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildPrototypeFile(records, bytes, error)) {
        b.error = error;
        return false;
    }
    FileBuffer file;
    if (!file.Assign(bytes.data(), bytes.size())) {
        b.error = "the prototype file is not readable";
        return false;
    }
    b.manager->GetPrototypes().Read(file);
    const float centreX = kFirstX + kSpacing * (kColumns - 1) / 2.0f;
    const float centreY = kFirstY + kSpacing * 12.0f;
    if (!b.manager->LoadWorld("Sample", engine::Vec3(centreX, centreY, 0.0f))) {
        b.error = "the sample world does not load";
        return false;
    }
    b.world = b.manager->GetCurrentWorld();

    // Looking north over the rows from above and behind them.
    const Terrain& terrain = b.world->GetTerrain();
    const float ground = terrain.GetHeight(centreX, centreY);
    b.manager->GetView().viewCentre = engine::Vec3(centreX, centreY, 0.0f);
    b.manager->GetView().viewDistanceFactor = 0.05f;
    b.camera.fieldOfView = 60.0f;
    b.camera.eye[0] = centreX;
    b.camera.eye[1] = kFirstY - 1500.0f;
    b.camera.eye[2] = ground + 2600.0f;
    const float target[3] = {centreX, centreY, ground};
    b.camera.LookAt(target);

    float* v = b.params.view;
    const float* r = b.camera.right;
    const float* u = b.camera.up;
    const float* f = b.camera.forward;
    const float* e = b.camera.eye;
    const float view[16] = {r[0], u[0], -f[0], 0.0f, r[1], u[1], -f[1], 0.0f, r[2], u[2], -f[2], 0.0f,
                            -(r[0] * e[0] + r[1] * e[1] + r[2] * e[2]), -(u[0] * e[0] + u[1] * e[1] + u[2] * e[2]),
                            f[0] * e[0] + f[1] * e[1] + f[2] * e[2], 1.0f};
    std::memcpy(v, view, sizeof(view));
    b.params.fovVertical = b.camera.fieldOfView;
    b.params.fovHorizontal = b.camera.fieldOfView * kWidth / kHeight;
    b.params.timeMs = kTimeMs;
    b.params.SetFogOn(true);
    Toolkit().nearDistance = 10.0f;
    Toolkit().farDistance = 100000.0f;
    b.mask.Allocate(kWidth, kHeight);
    return true;
}

// Where a point of a robot's model space shows, in window pixels from the top left.
engine::Vec2 ScreenPoint(const Matrix4x4& modelView, const Matrix4x4& projection, float x, float y, float z)
{
    float eye[4];
    for (int row = 0; row < 4; ++row)
        eye[row] = modelView[row] * x + modelView[4 + row] * y + modelView[8 + row] * z + modelView[12 + row];
    float clip[4];
    for (int row = 0; row < 4; ++row) {
        clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2]
            + projection[12 + row] * eye[3];
    }
    const float w = clip[3] != 0.0f ? clip[3] : 1.0f;
    return {(clip[0] / w + 1.0f) * 0.5f * kWidth, (1.0f - clip[1] / w) * 0.5f * kHeight};
}

// Up to count robots standing, each with its label over its head, and the
// raw side's copies of what they draw; the first call also prepares the
// terrain and the model for the raw side.
bool PlaceRobots(size_t count)
{
    Bench& b = bench();
    if (!b.error.empty())
        return false;
    const bool first = b.robots.empty();
    const Terrain& terrain = b.world->GetTerrain();
    for (size_t i = b.robots.size(); i < count; ++i) {
        const float x = kFirstX + kSpacing * static_cast<float>(i % kColumns);
        const float y = kFirstY + kSpacing * static_cast<float>(i / kColumns);
        auto* robot = static_cast<Robot*>(b.world->CreateEntityById(kRobotPrototype, 0));
        if (!robot) {
            b.error = "no robot made";
            return false;
        }
        robot->SetFlags(robot->GetFlags() | Entity::kFlagAbsoluteHeight);
        robot->SetWorldPosition({x, y, terrain.GetHeight(x, y)}, true);
        robot->HandleEvent(kEntityPlaced, 0, 0);
        b.robots.push_back(robot);
        auto label = std::make_unique<TextLabel>();
        if (!label->Create(static_cast<int32_t>(kFontSize), kFont)) {
            b.error = std::string("cannot load ") + kFont;
            return false;
        }
        label->SetColor(1.0f, 1.0f, 1.0f, 0.6f);
        label->SetText("Robot " + std::to_string(i + 1));
        b.labels.push_back(std::move(label));
    }
    if (!Settle()) {
        b.error = "the world did not settle";
        return false;
    }
    if (first && (!CaptureTerrain() || !CaptureRobotModel()))
        return false;
    // Each label centred over its robot's head, once the robots have their matrices.
    for (size_t i = 0; i < b.robots.size(); ++i) {
        const Matrix4x4& modelView = b.robots[i]->GetModelInstance().transforms.front();
        const engine::Vec2 head = ScreenPoint(modelView, b.raw.projection, 0.0f, 0.0f, kHeadHeight);
        const engine::Size size = b.labels[i]->GetSize();
        b.labels[i]->SetPosition(head.x - size.width / 2.0f, head.y - size.height);
    }
    EngineFrame();
    CaptureFrameData();
    return true;
}

std::vector<uint8_t> ReadBack()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    engine::glcall::finish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    engine::glcall::readPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The pixels of the two pictures of the same pose that differ by more than 2 in a channel.
int PixelsApart()
{
    Bench& b = bench();
    b.enginePose = 0;
    b.rawPose = 0;
    EngineFrame();
    const std::vector<uint8_t> engineFrame = ReadBack();
    RawFrame();
    const std::vector<uint8_t> rawFrame = ReadBack();
    if (const char* path = std::getenv("WORLD_FRAME_DUMP")) {
        if (FILE* out = std::fopen(path, "wb")) {
            std::fprintf(out, "P6 %d %d 255\n", kWidth, kHeight * 2);
            for (const std::vector<uint8_t>* frame : {&engineFrame, &rawFrame}) {
                for (int y = kHeight - 1; y >= 0; --y) {
                    for (int x = 0; x < kWidth; ++x)
                        std::fwrite(frame->data() + (static_cast<size_t>(y) * kWidth + x) * 4, 1, 3, out);
                }
            }
            std::fclose(out);
        }
    }
    int apart = 0;
    for (size_t i = 0; i < engineFrame.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(static_cast<int>(engineFrame[i + c]) - static_cast<int>(rawFrame[i + c])) > 2) {
                ++apart;
                break;
            }
        }
    }
    return apart;
}

void BM_WorldFrame(benchmark::State& state)
{
    Bench& b = bench();
    const size_t count = static_cast<size_t>(state.range(0));
    if (b.error.empty() && (b.robots.size() >= count || PlaceRobots(count))) {
        const int apart = PixelsApart();
        state.counters["pixels_apart"] = apart;
        // The labels overlap: where their glyphs' soft edges meet, the two
        // sides may blend them in another order. Anything more is a fault.
        if (apart > kWidth * kHeight / 100)
            b.error = "the two pictures differ in " + std::to_string(apart) + " pixels";
    }
    runFramePairs(state, b.error, [] { EngineFrame(); }, [] { RawFrame(); });
}

// The counts run in ascending order: each adds robots to those already standing.
BENCHMARK(BM_WorldFrame)->Arg(200)->Arg(1000)->Apply(pairArgs);

// The raw side draws with programs of its own, built from the same sources:
// the first ones built, kept, before the engine's cache gets a second set.
void KeepRawPrograms()
{
    RawSide& raw = bench().raw;
    engine::GLProgramCache* cache = engine::GLProgramCache::getInstance();
    raw.common = cache->getGLProgram(kShaderCommon);
    raw.terrain = cache->getGLProgram(kShaderTerrain);
    for (engine::GLProgram* program : {raw.common, raw.terrain}) {
        if (program)
            program->retain();
    }
    RegisterFogShaders();
}

void ReleaseRaw()
{
    RawSide& raw = bench().raw;
    engine::safeRelease(raw.common);
    engine::safeRelease(raw.terrain);
    for (GLuint& buffer : raw.terrainBuffers) {
        if (buffer)
            engine::glcall::deleteBuffers(1, &buffer);
    }
    for (RawMesh& mesh : raw.meshes)
        engine::glcall::deleteBuffers(kPoses, mesh.poses);
    engine::safeRelease(raw.terrainState);
    for (RawStage& stage : raw.stages)
        engine::safeRelease(stage.state);
    raw.labels.release();
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    Bench& b = bench();
    if (b.window.open("bench_world_frame", kWidth, kHeight, &b.error)) {
        RendererInit();
        RegisterFogShaders();
        KeepRawPrograms();
        b.raw.labels.init(kLabelQuads);
        LoadWorld();
    }
    if (!b.error.empty())
        std::fprintf(stderr, "bench_world_frame: %s\n", b.error.c_str());

    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("the world frame, 200 robots", "BM_WorldFrame/200", "world frame / raw GL", "world",
                            "raw");
        reporter.printRatio("the world frame, 1000 robots", "BM_WorldFrame/1000", "world frame / raw GL", "world",
                            "raw");
        if (!b.error.empty())
            std::fprintf(stderr, "bench_world_frame: %s\n", b.error.c_str());
        if (b.window.director) {
            ReleaseRaw();
            b.labels.clear();
            b.robots.clear();
            b.manager.reset();
            SetResourceRegistry(nullptr);
            RendererShutdown();
            FreeWorldRenderGroups();
            b.window.director->end();
            b.window.director->mainLoop();
        }
    });
}
