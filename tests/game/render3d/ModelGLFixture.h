#pragma once

#include "tests/game/render3d/ModelFixtures.h"
#include "tests/game/render3d/ToolkitGLFixture.h"

#include "game/render3d/FogShaders.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitState.h"

#include <filesystem>
#include <string>

namespace toolkit_testing {

// Models written into the resource folder and drawn in a 90-degree view,
// with the model space 40 in front of the eye: a point (x, y, z) of the
// model shows at window pixel (32 + 32 x / (40 - z), 32 + 32 y / (40 - z)).
class ModelGLTest : public ToolkitPassGLTest {
protected:
    static constexpr float kDistance = 40.0f;

    void SetUp() override
    {
        ToolkitPassGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        white = TextureHandleOf(TextureGet("white", 0));
    }

    void TearDown() override
    {
        if (fixture.ok())
            ModelsFreeAll();
        ToolkitPassGLTest::TearDown();
    }

    void writeModel(const std::string& name, const mdl::Model& model)
    {
        dir.write(name + ".mdl", model_fixtures::bytesOf(model));
    }

    // The handle once every load has ended, with its completion.
    int32_t load(const std::string& name)
    {
        const int32_t handle = ModelGet(name);
        EXPECT_NE(handle, 0) << name;
        EXPECT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0; })) << name;
        return handle;
    }

    // An instance of the model in front of the eye, drawn white.
    ModelInstance instanceOf(int32_t handle)
    {
        ModelInstance instance;
        instance.enabled = 1;
        instance.kind = ModelInstance::kKindModel;
        instance.model = handle;
        instance.material = white;
        Matrix4x4 transform = kIdentityMatrix;
        transform[14] = -kDistance;
        instance.transforms.push_back(transform);
        return instance;
    }

    // One pass drawing the instances; the back buffer after it.
    std::vector<uint8_t> draw(std::initializer_list<ModelInstance*> instances)
    {
        return passFrame([&instances] {
            for (ModelInstance* instance : instances)
                DrawQueueAddModel(instance);
        });
    }

    // The pixel of a model-space point.
    static std::pair<int, int> pixelOf(float x, float y, float z)
    {
        const float depth = kDistance - z;
        return {static_cast<int>(kSize / 2 + kSize / 2 * x / depth), static_cast<int>(kSize / 2 + kSize / 2 * y / depth)};
    }

    Rgba at(const std::vector<uint8_t>& frame, float x, float y, float z) const
    {
        const auto [px, py] = pixelOf(x, y, z);
        return fixture.pixelAt(frame, px, py);
    }

    int32_t white = 0;
};

// The same view with the toolkit started on the resource set the client runs
// on.
class SampleResourcesGLTest : public ModelGLTest {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        director = fixture.director();
        engine::FileUtils::getInstance()->setSearchPaths({std::filesystem::current_path().string() + "/resources/"});
        ASSERT_TRUE(RendererInit());
        RegisterFogShaders();
        Toolkit().nearDistance = 1.0f;
        Toolkit().farDistance = 100.0f;
        params.fovVertical = 90.0f;
        params.fovHorizontal = 90.0f;
    }
};

} // namespace toolkit_testing
