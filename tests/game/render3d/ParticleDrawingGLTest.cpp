/*
 * Checks in a real GL pass that a particle effect's colour tints the output of a material but
 * leaves a plain texture as it is. Two effects differ only in their shader. Each one gets an
 * emitter, which is advanced and then drawn as a single particle-emitter instance in front of the
 * eye.
 */
#include "tests/game/render3d/ToolkitGLFixture.h"

#include "game/render3d/MaterialTable.h"
#include "game/render3d/ParticleEffectTable.h"
#include "game/render3d/ParticleEmitter.h"

using namespace toolkit_testing;

namespace {

using ParticleDrawingGL = ToolkitPassGLTest;

// One big particle in front of the eye, in the effect's colour.
TEST_F(ParticleDrawingGL, TheEffectsColourTintsItsMaterialButNotAPlainTexture)
{
    MaterialScriptLoad("glow { { tex map white } }");
    ParticleScriptLoad(R"(
        tinted { shader glow colour 1 0 0 1 size 30 emitter_life infinite emitter_rate 10 life 10 }
        plain { shader white colour 1 0 0 1 size 30 emitter_life infinite emitter_rate 10 life 10 }
    )");
    for (const auto& [name, expected] : {std::pair{"tinted", kRed}, std::pair{"plain", kWhite}}) {
        const int32_t id = ParticleEmitterCreate(ParticleEffectGet(name));
        ASSERT_NE(id, 0) << name;
        // At 10 a second, the 200 ms step spawns particles. A return of 1 means the id named a
        // live emitter that was updated.
        ASSERT_EQ(ParticleEmitterUpdateById(id, 200, nullptr), 1);
        ModelInstance instance;
        instance.enabled = 1;
        instance.kind = ModelInstance::kKindParticleEmitter;
        instance.model = id;
        Matrix4x4 view = kIdentityMatrix;
        // A z translation of -20 puts the emitter's particles in front of the eye, within reach of
        // their size of 30.
        view[14] = -20.0f;
        instance.transforms.push_back(view);
        EXPECT_EQ(pass([&instance] { DrawQueueAddModel(&instance); }), expected) << name;
    }
}

} // namespace
