#include "tests/game/render3d/ModelFixtures.h"

#include "game/render3d/FileBuffer.h"
#include "game/render3d/ModelAnimation.h"
#include "game/render3d/ModelParser.h"
#include "game/render3d/SkinnedDrawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace model_fixtures;

namespace {

using Point = std::array<float, 3>;

class ModelAnimation : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string bytes = bytesOf(twoBoneMesh(5));
        FileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        ASSERT_TRUE(ParseModel(file, model));
        instance.enabled = 1;
        instance.kind = ModelInstance::kKindModel;
    }

    // The skinned positions of the mesh's five vertices after the animation.
    std::vector<Point> skin()
    {
        const SubMesh& mesh = model.variants[0].subMeshes[0];
        std::vector<Point> out(static_cast<size_t>(mesh.vertexCount));
        SkinVertices(mesh.weights.data(), mesh.influenceCounts.data(), mesh.vertexCount,
                     palette.matrices.data() + instance.frameA, palette.count - instance.frameA, out[0].data());
        return out;
    }

    // The centre of the square hanging on bone 1 (the mean of its corners).
    Point centre()
    {
        const std::vector<Point> points = skin();
        Point c{};
        for (int v = 0; v < 4; ++v) {
            for (int i = 0; i < 3; ++i)
                c[static_cast<size_t>(i)] += points[static_cast<size_t>(v)][static_cast<size_t>(i)] / 4.0f;
        }
        return c;
    }

    Point animate(int32_t a, int32_t b, float blend)
    {
        instance.frameA = a;
        instance.frameB = b;
        instance.blend = blend;
        EXPECT_EQ(AnimateBones(model.skeleton, instance, palette), DrawGeometry::kSkinBones);
        return centre();
    }

    Model model;
    ModelInstance instance;
    BonePalette palette;
};

::testing::AssertionResult near(const Point& actual, const Point& expected)
{
    for (size_t i = 0; i < 3; ++i) {
        if (std::fabs(actual[i] - expected[i]) > 1e-4f)
            return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                                 << ") instead of (" << expected[0] << ", " << expected[1] << ", "
                                                 << expected[2] << ")";
    }
    return ::testing::AssertionSuccess();
}

const float kRoot2 = std::sqrt(2.0f);
const Point kFrameA = {2.0f, 0.0f, 15.0f};
const Point kFrameB = {10.0f, 2.0f, 15.0f};
// Halfway: at (5, 0, 10) turned 45 degrees, (2, 0, 5) lands here.
const Point kHalfway = {5.0f + kRoot2, kRoot2, 15.0f};

TEST_F(ModelAnimation, BonesBlendBetweenTwoFrames)
{
    EXPECT_TRUE(near(animate(0, 1, 0.5f), kHalfway));
    // Each animation appends the bones to the palette and points frame A at them.
    EXPECT_EQ(instance.frameA, 0);
    EXPECT_TRUE(near(animate(0, 1, 1.0f), kFrameB));
    EXPECT_EQ(instance.frameA, 2);
    EXPECT_EQ(palette.count, 4);
    EXPECT_TRUE(near(animate(0, 1, 1.5f), kFrameB));
    EXPECT_TRUE(near(animate(0, 1, 0.0f), kFrameA));
    EXPECT_TRUE(near(animate(0, 1, -0.5f), kFrameA));
    // Frames the skeleton does not have show frame 0.
    EXPECT_TRUE(near(animate(5, -1, 0.5f), kFrameA));
    // Frame 7 is frame 0 here: halfway back from frame 1.
    EXPECT_TRUE(near(animate(1, 7, 0.5f), kHalfway));

    // The vertex on both bones takes the mean of what each bone makes of it:
    // (0, 0, 4) and, halfway, (5, 0, 14).
    animate(0, 1, 0.5f);
    EXPECT_TRUE(near(skin()[4], {2.5f, 0.0f, 9.0f}));
}

TEST_F(ModelAnimation, LayersBlendByWeightAndOverrideUnweightedBones)
{
    AnimationLayer a;
    a.type = 1;
    a.weight = 1.0f;
    a.frameA = a.frameB = 0;
    AnimationLayer b = a;
    b.frameA = b.frameB = 1;
    AnimationLayer layers[2] = {a, b};
    EXPECT_EQ(AnimateBoneLayers(model.skeleton, instance, 2, layers, palette), DrawGeometry::kSkinBones);
    EXPECT_EQ(instance.frameB, 0);
    EXPECT_EQ(instance.blend, 0.0f);
    EXPECT_TRUE(near(centre(), kHalfway));

    // A weight three times as large pulls three quarters of the way: at
    // (7.5, 0, 10), turned 67.5 degrees.
    AnimationLayer heavy[2] = {a, b};
    heavy[1].weight = 3.0f;
    AnimateBoneLayers(model.skeleton, instance, 2, heavy, palette);
    const float turn = 67.5f * 3.14159265f / 180.0f;
    EXPECT_TRUE(near(centre(), {7.5f + 2.0f * std::cos(turn), 2.0f * std::sin(turn), 15.0f}));

    // An override moves its bone only where no weight was gathered.
    AnimationLayer override;
    override.type = 2;
    override.bone = 1;
    std::copy(kIdentityMatrix.begin(), kIdentityMatrix.end(), override.matrix);
    override.matrix[12] = 100.0f;
    AnimationLayer alone[1] = {override};
    AnimateBoneLayers(model.skeleton, instance, 1, alone, palette);
    EXPECT_TRUE(near(centre(), {102.0f, 0.0f, 5.0f}));
    AnimationLayer withWeight[2] = {a, override};
    AnimateBoneLayers(model.skeleton, instance, 2, withWeight, palette);
    EXPECT_TRUE(near(centre(), kFrameA));

    // Layers are clamped in place: frames outside give 0, blend within 0 .. 1.
    AnimationLayer wild = a;
    wild.frameA = 9;
    wild.frameB = -2;
    wild.blend = 4.0f;
    AnimationLayer outOfRange = override;
    outOfRange.bone = 12;
    AnimationLayer clamped[2] = {wild, outOfRange};
    AnimateBoneLayers(model.skeleton, instance, 2, clamped, palette);
    EXPECT_EQ(clamped[0].frameA, 0);
    EXPECT_EQ(clamped[0].frameB, 0);
    EXPECT_EQ(clamped[0].blend, 1.0f);
    EXPECT_EQ(clamped[1].bone, 0);

    // Only unknown layer types: drawn static, nothing in the palette.
    AnimationLayer unknown = a;
    unknown.type = 3;
    const int32_t before = palette.count;
    EXPECT_EQ(AnimateBoneLayers(model.skeleton, instance, 1, &unknown, palette), DrawGeometry::kSkinStatic);
    EXPECT_EQ(palette.count, before);
}

TEST(ModelAnimationVertices, FramesOfTheFirstSubMeshDecideTheMode)
{
    SubMesh mesh;
    mesh.frameCount = 3;
    struct Case {
        int32_t a, b;
        float blend;
        int32_t mode, expectA, expectB;
        float expectBlend;
    };
    const Case cases[] = {
        {0, 0, 0.5f, DrawGeometry::kSkinStatic, 0, 0, 0.5f},
        {1, 2, 0.25f, DrawGeometry::kSkinVertexAnimated, 1, 2, 0.25f},
        {1, 2, 1.0f, DrawGeometry::kSkinVertexAnimated, 2, 2, 0.0f},
        {2, 1, -1.0f, DrawGeometry::kSkinVertexAnimated, 2, 2, 0.0f},
        {3, 5, 0.5f, DrawGeometry::kSkinStatic, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        ModelInstance instance;
        instance.frameA = c.a;
        instance.frameB = c.b;
        instance.blend = c.blend;
        EXPECT_EQ(AnimateVertices(mesh, instance), c.mode) << c.a << " " << c.b;
        EXPECT_EQ(instance.frameA, c.expectA);
        EXPECT_EQ(instance.frameB, c.expectB);
        EXPECT_EQ(instance.blend, c.expectBlend);
    }
}

} // namespace
