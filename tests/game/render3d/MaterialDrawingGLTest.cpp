/*
 * Draws materials through a real GL pass and checks what reaches the screen. Each test makes
 * coloured textures with the fixture's solid helper, loads a material script, queues items with
 * DrawQueueAddItem inside pass or passFrame, and compares the read-back pixels, the renderer's
 * batch count or the engine's counted GL calls. Tests that count batches clear the renderer's draw
 * stats first, so only their own pass is counted.
 */
#include "tests/game/render3d/ToolkitGLFixture.h"

#include "game/render3d/MaterialDrawing.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/TextureHandles.h"

#include "engine/platform/GLCall.h"
#include "engine/renderer/Renderer.h"

#include <string>

using namespace toolkit_testing;

namespace {

// These two are chosen so that adding them gives {64, 128, 0}: each part can still be read from
// the sum, and no channel saturates at 255.
const Rgba kQuarterRed = {64, 0, 0, 255};
const Rgba kHalfGreen = {0, 128, 0, 255};

class MaterialDrawingGL : public ToolkitPassGLTest {
protected:
    // A material of the script, with its textures loaded.
    static int32_t material(const std::string& script, const char* name)
    {
        MaterialScriptLoad(script);
        const int32_t index = MaterialGet(name);
        // Index 0 holds no material. A name that names no material comes back from MaterialGet as
        // a texture handle (see the last test). Either case fails here rather than quietly drawing
        // something else.
        EXPECT_GE(index, 1) << name;
        EXPECT_LT(index, kMaterialSlots) << name;
        return index;
    }

    Rgba drawn(int32_t materialValue, const Quad& quad = Quad(0.0f, 0.0f, -10.0f, 20.0f))
    {
        // Queues a single item over the default quad unless a test passes its own, and returns the
        // colour the fixture's pass reads back.
        return pass([&] { DrawQueueAddItem(quad.geometry(), materialValue, nullptr); });
    }
};

TEST_F(MaterialDrawingGL, StagesMergedByTheirFlagsDrawAsPassesOfTheirOwn)
{
    solid("red25", kQuarterRed);
    solid("green50", kHalfGreen);
    const int32_t mix = material("mix { { tex map red25 } { tex map green50 blendfunc add } }", "mix");
    // The parser marks stage 0 to merge with stage 1, yet the draw below still takes two batches,
    // one per stage.
    ASSERT_EQ(MaterialAt(mix)->stages[0].mergeNext, 1);
    director->getRenderer()->clearDrawStats();
    EXPECT_TRUE(near(drawn(mix), {64, 128, 0, 255}, 2));
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2);
}

TEST_F(MaterialDrawingGL, AnimatedStagesShowTheFrameOfTheFrameTime)
{
    solid("fa", kRed);
    solid("fb", kGreen);
    solid("fc", kBlue);
    // frames 10 3 means ten frames a second over three textures. So 250 ms is frame floor(2.5) = 2
    // (blue), and 100 ms is frame 1 (green).
    const int32_t frames = material("frames { { tex frames 10 3 fa fb fc } }", "frames");
    params.timeMs = 250;
    EXPECT_EQ(drawn(frames), kBlue);
    params.timeMs = 100;
    EXPECT_EQ(drawn(frames), kGreen);
}

TEST_F(MaterialDrawingGL, AHigherSortDrawsOverALowerOneQueuedAfterIt)
{
    solid("red", kRed);
    solid("blue", kBlue);
    // over is queued before under, and neither writes depth. Blue on top therefore shows that
    // items are drawn by rising sort value, not in queue order.
    MaterialScriptLoad("over { sort 2 { tex map blue depthwrite off } } under { sort 0 { tex map red depthwrite off } }");
    const int32_t over = MaterialGet("over");
    const int32_t under = MaterialGet("under");
    const Quad quad(0.0f, 0.0f, -10.0f, 20.0f);
    EXPECT_EQ(pass([&] {
        DrawQueueAddItem(quad.geometry(), over, nullptr);
        DrawQueueAddItem(quad.geometry(), under, nullptr);
    }),
              kBlue);
}

TEST_F(MaterialDrawingGL, ARepeatedItemSendsNoUniformAgain)
{
    solid("red", kRed);
    // The constant colour (1, 0.5, 1) still leaves the red texture pure red, so the expected pixel
    // is the same whether or not the colour reaches the shader.
    const int32_t plain = material("plain { { tex map red rgbsrc constant 1 0.5 1 } }", "plain");
    // The first draw sends the uniforms. Only the second, identical draw is counted after the
    // reset.
    drawn(plain);
    engine::glcall::resetCallCounts();
    EXPECT_EQ(drawn(plain), (Rgba{255, 0, 0, 255}));
    uint64_t uniforms = 0;
    // Sums every enumerator from Uniform1f to UniformMatrix4fv, so any other function placed
    // between them in the enum is counted too.
    for (auto fn = static_cast<size_t>(engine::glcall::Fn::Uniform1f);
         fn <= static_cast<size_t>(engine::glcall::Fn::UniformMatrix4fv); ++fn)
        uniforms += engine::glcall::callCount(static_cast<engine::glcall::Fn>(fn));
    EXPECT_EQ(uniforms, 0u);
    EXPECT_EQ(engine::glcall::callCount(engine::glcall::Fn::DrawElements), 1u);
}

TEST_F(MaterialDrawingGL, ItemsOfAnOpaqueMaterialDrawnStageByStageShowWhatItemByItemWould)
{
    solid("red25", kQuarterRed);
    solid("green50", kHalfGreen);
    const int32_t glow
        = material("glow { { tex map red25 } { tex map green50 blendfunc add depthwrite off } }", "glow");
    // This guards the premise: if the material drew item by item, the test would only compare
    // item-by-item drawing with itself.
    ASSERT_TRUE(MaterialDrawsByStage(glow));
    // A near square over the left half of a far one: where they overlap the
    // far one's glow must not add itself over the near one, in either order.
    const Quad nearer(-6.0f, 0.0f, -10.0f, 5.0f);
    const Quad farther(0.0f, 0.0f, -20.0f, 12.0f);
    const Rgba glowing = {64, 128, 0, 255};
    for (const bool nearFirst : {true, false}) {
        director->getRenderer()->clearDrawStats();
        const std::vector<uint8_t> frame = passFrame([&] {
            DrawQueueAddItem((nearFirst ? nearer : farther).geometry(), glow, nullptr);
            DrawQueueAddItem((nearFirst ? farther : nearer).geometry(), glow, nullptr);
        });
        // Column 16 lies where the near square covers the far one, and column 48 where only the
        // far one shows. Both must show exactly one red plus one green.
        EXPECT_TRUE(near(fixture.pixelAt(frame, 16, kSize / 2), glowing, 2)) << nearFirst;
        EXPECT_TRUE(near(fixture.pixelAt(frame, 48, kSize / 2), glowing, 2)) << nearFirst;
        // Two items of a two-stage material give four batches, whichever item is queued first.
        EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 4) << nearFirst;
    }
}

TEST_F(MaterialDrawingGL, ItemsDrawnStageByStageKeepTheirOwnInterpolatedFrames)
{
    solid("red", kRed);
    const int32_t plain = material("plainred { { tex map red } }", "plainred");
    // Two frames of a square, left and right; items interpolated at draw time
    // share one scratch array, yet each shows its own frame.
    const Quad left(-12.0f, 0.0f, -20.0f, 6.0f);
    const Quad right(12.0f, 0.0f, -20.0f, 6.0f);
    // Each quad has four corners of three floats. Frame 0 fills floats 0 to 11 and frame 1 floats
    // 12 to 23.
    float frames[24];
    std::copy(std::begin(left.positions), std::end(left.positions), frames);
    std::copy(std::begin(right.positions), std::end(right.positions), frames + 12);
    const auto framed = [&](float blend) {
        DrawGeometry g = left.geometry();
        g.skinning = DrawGeometry::kSkinVertexAnimated;
        g.positions = frames;
        g.frameA = 0;
        g.frameB = 1;
        g.blend = blend;
        return g;
    };
    const std::vector<uint8_t> frame = passFrame([&] {
        // Blend 0 shows frame A (the left square) and blend 1 shows frame B (the right one). If
        // the second interpolation overwrote the first in the shared array, both items would land
        // in the same place.
        DrawQueueAddItem(framed(0.0f), plain, nullptr);
        DrawQueueAddItem(framed(1.0f), plain, nullptr);
    });
    EXPECT_EQ(fixture.pixelAt(frame, 12, kSize / 2), kRed);
    EXPECT_EQ(fixture.pixelAt(frame, 52, kSize / 2), kRed);
    // Between the two squares only the background grey may show.
    EXPECT_EQ(fixture.pixelAt(frame, kSize / 2, kSize / 2), kGrey);
}

TEST_F(MaterialDrawingGL, TheSkysOwnProgramGetsTheFogColourAndTheTimeSinceTheSkyChanged)
{
    solid("sky-new", kRed);
    solid("sky-old", kBlue);
    ToolkitClientHooks hooks;
    // The transition time is fixed, so the mix of new and old sky is the same on every run.
    hooks.skyTransitionSeconds = [] { return 15.0f; };
    SetToolkitClientHooks(hooks);
    const int32_t sky = material("sky { sky glprogramm shader_sky_box { tex map sky-new tex map sky-old } }", "sky");
    // Half way through the change: half the new sky, half the old.
    EXPECT_TRUE(near(drawn(sky), {128, 0, 128, 255}, 2));

    Toolkit().fogColor[0] = 0.2f;
    Toolkit().fogColor[1] = 0.4f;
    Toolkit().fogColor[2] = 0.6f;
    const int32_t haze = material("haze { sky glprogramm shader_sky_box_fog { tex map white } }", "haze");
    Rgba pixel = drawn(haze);
    // Alpha is dropped so only the colour is compared. The fog colour 0.2, 0.4, 0.6 times 255
    // gives 51, 102, 153.
    pixel.resize(3);
    EXPECT_TRUE(near(pixel, {51, 102, 153}, 1));

    // A key the cache does not hold: the common programs draw it.
    const int32_t unknown = material("unknown { glprogramm no_such_program { tex map sky-new } }", "unknown");
    // This is the stage's own sky-new texture, which is red.
    EXPECT_EQ(drawn(unknown), kRed);
}

TEST_F(MaterialDrawingGL, CullNoneDrawsBackFaces)
{
    solid("red", kRed);
    Quad back(0.0f, 0.0f, -10.0f, 20.0f);
    const uint16_t clockwise[6] = {0, 2, 1, 0, 3, 2};
    // Reversing the index order to 0, 2, 1 and 0, 3, 2 flips the winding, so this quad shows its
    // back face.
    std::copy(std::begin(clockwise), std::end(clockwise), back.indices);
    const int32_t culled = material("culled { { tex map red } }", "culled");
    const int32_t both = material("both { cull none { tex map red } }", "both");
    const int32_t front = material("front { cull front { tex map red } }", "front");
    // Default culling hides the back face and leaves the grey background. Cull none and cull front
    // both show it, while cull front hides the ordinary front-facing quad.
    EXPECT_TRUE(near(drawn(culled, back), kGrey, 1));
    EXPECT_EQ(drawn(both, back), kRed);
    EXPECT_EQ(drawn(front, back), kRed);
    EXPECT_TRUE(near(drawn(front), kGrey, 1));
}

TEST_F(MaterialDrawingGL, AMaterialReplacedAfterItsTexturesLoadedLoadsTheNewOnesAtOnce)
{
    engine::Texture2D* red = solid("red", kRed);
    engine::Texture2D* green = solid("green", kGreen);
    const int32_t first = material("m { { tex map red } }", "m");
    EXPECT_EQ(TextureFromHandle(MaterialAt(first)->stages[0].textures.at(0)), red);
    // Upper-case M matches m, so this replaces the material in slot first rather than adding a new
    // one.
    MaterialScriptLoad("M { { tex map green } }");
    const Material* replaced = MaterialAt(first);
    ASSERT_EQ(replaced->name, "M");
    EXPECT_EQ(replaced->texturesLoaded, 1);
    EXPECT_EQ(TextureFromHandle(replaced->stages[0].textures.at(0)), green);
    EXPECT_EQ(drawn(first), kGreen);

    // Without the mark the textures are looked up again on the next use.
    MaterialsClearTextureMarks();
    // Looking the material up again reloads its textures and sets the cleared mark back to 1.
    EXPECT_EQ(MaterialGet("m"), first);
    EXPECT_EQ(MaterialAt(first)->texturesLoaded, 1);
    // A name no material has is a texture.
    EXPECT_EQ(MaterialGet("red"), TextureHandleOf(red));
}

} // namespace
