#include "tests/game/render3d/ModelGLFixture.h"

#include "game/render3d/SkinCache.h"
#include "game/render3d/SkinnedDrawing.h"

#include <GL/glew.h>

#include <cmath>
#include <map>
#include <string>

using namespace toolkit_testing;
using namespace model_fixtures;

namespace {

// The two-bone mesh's square: at frame 0 around (2, 0, 15), at frame 1
// around (10, 2, 15), half way around (5 + sqrt 2, sqrt 2, 15).
const float kRoot2 = std::sqrt(2.0f);

class SkinnedDrawingGL : public ModelGLTest {
protected:
    void SetUp() override
    {
        ModelGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        writeModel("arm", twoBoneMesh(5, 1.5f));
        handle = load("arm");
        ASSERT_EQ(ModelState(handle), Model::kReady);
        ToolkitClientHooks hooks;
        hooks.gameClock = [this] { return clock; };
        hooks.setDebugLine = [this](int line, const std::string& text) { lines[line] = text; };
        SetToolkitClientHooks(hooks);
    }

    ModelInstance posed(int32_t a, int32_t b, float blend, int32_t key = 0)
    {
        ModelInstance instance = instanceOf(handle);
        instance.frameA = a;
        instance.frameB = b;
        instance.blend = blend;
        instance.animationKey = key;
        instance.useSkinCache = key != 0;
        return instance;
    }

    // Which of the three poses the frame shows.
    std::string shown(const std::vector<uint8_t>& frame) const
    {
        std::string poses;
        if (at(frame, 2.0f, 0.0f, 15.0f) == kWhite)
            poses += "A";
        if (at(frame, 5.0f + kRoot2, kRoot2, 15.0f) == kWhite)
            poses += "half";
        if (at(frame, 10.0f, 2.0f, 15.0f) == kWhite)
            poses += "B";
        return poses;
    }

    int32_t handle = 0;
    int32_t clock = 0;
    std::map<int, std::string> lines;
};

TEST_F(SkinnedDrawingGL, TheBlendedPoseLandsOnItsPixel)
{
    ModelInstance half = posed(0, 1, 0.5f);
    EXPECT_EQ(shown(draw({&half})), "half");
    ModelInstance b = posed(0, 1, 1.0f);
    EXPECT_EQ(shown(draw({&b})), "B");
    ModelInstance a = posed(0, 1, -2.0f);
    EXPECT_EQ(shown(draw({&a})), "A");
    // A variant the model lacks is its last one.
    ModelInstance beyond = posed(0, 1, 1.0f);
    beyond.variant = 9;
    EXPECT_EQ(shown(draw({&beyond})), "B");
    EXPECT_EQ(beyond.variant, 0);
    // Nothing is cached without the instance's consent.
    EXPECT_EQ(GetSkinCacheStatistics().entries, 0);
}

TEST_F(SkinnedDrawingGL, InstancesOfOneAnimationKeyShareTheCachedPose)
{
    ModelInstance first = posed(0, 1, 0.5f, 7);
    EXPECT_EQ(shown(draw({&first})), "half");
    EXPECT_EQ(GetSkinCacheStatistics().entries, 1);
    EXPECT_EQ(GetSkinCacheStatistics().bytes, 5 * 12);

    // Other frames under the same key: the cached pose, as the key says, and
    // no bone is posed.
    ModelInstance second = posed(0, 1, 1.0f, 7);
    EXPECT_EQ(shown(draw({&second})), "half");
    EXPECT_EQ(Toolkit().bonePalette.count, 0);
    EXPECT_EQ(second.frameA, 0);

    // Another key is posed and cached anew.
    ModelInstance third = posed(0, 1, 1.0f, 8);
    EXPECT_EQ(shown(draw({&third})), "B");
    EXPECT_EQ(Toolkit().bonePalette.count, 2);
    EXPECT_EQ(GetSkinCacheStatistics().entries, 2);
}

TEST_F(SkinnedDrawingGL, InstancesShowingOneFrameInAPassSharePoseAndPositions)
{
    // Four instances, three poses: each pose is posed once, each instance
    // still shows its own.
    ModelInstance half = posed(0, 1, 0.5f);
    ModelInstance b = posed(0, 1, 1.0f);
    ModelInstance halfAgain = posed(0, 1, 0.5f);
    ModelInstance a = posed(0, 1, 0.0f);
    EXPECT_EQ(shown(draw({&half, &b, &halfAgain, &a})), "AhalfB");
    EXPECT_EQ(Toolkit().bonePalette.count, 3 * 2);
    EXPECT_EQ(halfAgain.frameA, half.frameA);
    EXPECT_NE(b.frameA, half.frameA);

    // The next pass poses anew: what the last one shared does not carry over.
    ModelInstance next = posed(0, 1, 1.0f);
    EXPECT_EQ(shown(draw({&next})), "B");
    EXPECT_EQ(Toolkit().bonePalette.count, 2);

    // Instances given the same layers share likewise; other layers do not.
    AnimationLayer toB;
    toB.type = 1;
    toB.weight = 1.0f;
    toB.frameB = 1;
    toB.blend = 1.0f;
    AnimationLayer toHalf = toB;
    toHalf.blend = 0.5f;
    ModelInstance layered[3] = {posed(0, 0, 0.0f), posed(0, 0, 0.0f), posed(0, 0, 0.0f)};
    const std::vector<uint8_t> frame = passFrame([&] {
        DrawQueueAddModel(&layered[0], 1, &toB);
        DrawQueueAddModel(&layered[1], 1, &toHalf);
        DrawQueueAddModel(&layered[2], 1, &toB);
    });
    EXPECT_EQ(shown(frame), "halfB");
    EXPECT_EQ(Toolkit().bonePalette.count, 2 * 2);
    EXPECT_EQ(layered[2].frameA, layered[0].frameA);
    // The shared positions were in a buffer: nothing stays bound to the
    // vertex arrays for the client arrays of the next draw.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(SkinnedDrawingGL, EntriesUnusedForThirtySecondsOfGameClockGo)
{
    ModelInstance instance = posed(0, 1, 0.5f, 7);
    draw({&instance});
    const SkinCacheEntry* entry = SkinCacheFind(SkinPartKey(handle, 0, 0), 7, 5);
    ASSERT_NE(entry, nullptr);
    const GLuint buffer = entry->buffer;
    EXPECT_TRUE(glIsBuffer(buffer));
    EXPECT_TRUE(lines.empty());

    clock = 1001;
    draw({});
    EXPECT_EQ(lines[8].substr(0, 10), "SIZE:   1 ");
    clock = 31001;
    draw({});
    EXPECT_EQ(lines[8], "SIZE:   0  USE:   0 MemG:0.00");
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ(SkinCacheFind(SkinPartKey(handle, 0, 0), 7, 5), nullptr);
}

} // namespace
