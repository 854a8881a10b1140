/*
 * Tests Label across its font kinds: TrueType through a font atlas, system fonts through one
 * texture, bitmap fonts from a .fnt file and character maps from a cell image. Each test runs in
 * the LabelGLTest window with a running scene. Many tests render a frame and inspect its RGBA
 * pixels or count its GL draw calls. LabelProbe, a Label subclass, exposes the layout state a
 * label keeps, such as letters, line widths, offsets and batch pages, so line breaking, alignment
 * and clipping can be checked by number. Labels are let go by the pool or the scene, after which
 * teardown expects every font atlas back.
 */
#include "engine/2d/Label.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/Sprite.h"
#include "engine/base/EventDispatcher.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FontDefinition.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/TempDir.h"
#include "tests/engine/2d/LabelGLFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

TEST_F(LabelGLTest, CreateWithTTFSetsUpATrueTypeLabel)
{
    // For one line the content height equals the atlas's common line height. The width is only
    // bounded, since glyph widths come from the font file.
    Label* label = Label::createWithTTF("Hello", kDejaVuSans, 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(label->getString(), "Hello");
    EXPECT_EQ(label->getTTFConfig().fontFilePath, kDejaVuSans);
    EXPECT_EQ(label->getTTFConfig().fontSize, 24);
    EXPECT_NE(label->getFontAtlas(), nullptr);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 40.0f);
    EXPECT_LT(size.width, 90.0f);
    EXPECT_EQ(size.height, label->getFontAtlas()->getCommonLineHeight());
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getStringLength(), 5);
}

TEST_F(LabelGLTest, CreateWithTTFOfAMissingFileGivesNull)
{
    // A font file that cannot be opened yields null rather than an empty label.
    EXPECT_EQ(Label::createWithTTF("Hello", "/no/such/font.ttf", 24), nullptr);
}

TEST_F(LabelGLTest, IllFormedUtf8IsShownAndReturnedWithReplacementCharacters)
{
    Label* label = Label::createWithTTF("ok", kDejaVuSans, 16);
    ASSERT_NE(label, nullptr);
    // The two literals keep 'b' from being read into the \xC3 escape. 0xC3 opens a two-byte
    // sequence that 'b' cannot continue.
    label->setString("a\xC3"
                     "b");
    // The lone lead byte becomes U+FFFD, which is EF BF BD in UTF-8. The stored string gains two
    // bytes but still holds three characters.
    EXPECT_EQ(label->getString(), "a\xEF\xBF\xBD"
                                  "b");
    // Called so the layout runs before the length is read.
    label->getContentSize();
    EXPECT_EQ(label->getStringLength(), 3);
}

TEST_F(LabelGLTest, SameTextOrBoxLeavesTheLayoutAlone)
{
    Label* label = Label::createWithTTF("abc", kDejaVuSans, 16);
    ASSERT_NE(label, nullptr);
    label->setDimensions(40.0f, 0.0f);
    EXPECT_EQ(label->getContentSize().width, 40.0f);
    EXPECT_EQ(label->getWidth(), 40.0f);
    // A forced change of the content size shows whether a layout ran again.
    label->setContentSize(Size(1.0f, 1.0f));
    label->setString("abc");
    label->setDimensions(40.0f, 0.0f);
    label->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
    // Repeating the same string, box and alignment leaves the forced 1 x 1 width in place, so none
    // of those calls laid the text out again. A new width does.
    EXPECT_EQ(label->getContentSize().width, 1.0f);
    label->setWidth(30.0f);
    EXPECT_EQ(label->getContentSize().width, 30.0f);
}

// The content width ends at the last letter's ink; the advance is where the
// pen stopped, so blanks at the end count and a second line as wide as the
// first changes nothing.
TEST_F(LabelGLTest, TheAdvanceWidthCountsTheBlanksAtTheEnd)
{
    // Each lambda builds a fresh label at size 20 and returns -1 if creation fails. A missing font
    // then shows as a failed comparison instead of a null dereference.
    const auto advance = [](const std::string& text) {
        Label* label = Label::createWithTTF(text, kDejaVuSans, 20);
        return label ? label->getAdvanceWidth() : -1.0f;
    };
    const auto width = [](const std::string& text) {
        Label* label = Label::createWithTTF(text, kDejaVuSans, 20);
        return label ? label->getContentSize().width : -1.0f;
    };
    const float blank = advance(" ");
    ASSERT_GT(blank, 3.0f);
    // A lone blank has an advance but no ink, so its content width is 0.
    EXPECT_EQ(width(" "), 0.0f);
    EXPECT_EQ(advance(""), 0.0f);
    // Two trailing blanks add exactly two blank advances to the word.
    EXPECT_NEAR(advance("word  "), advance("word") + 2.0f * blank, 0.01f);
    EXPECT_LT(width("word  "), advance("word  "));
    // The advance is that of the widest line. A second line as wide as the first changes nothing,
    // and a short first line gives way to a longer second one.
    EXPECT_EQ(advance("word\nword"), advance("word"));
    EXPECT_EQ(advance("w\nword "), advance("word "));
}

TEST_F(LabelGLTest, AlignmentOutsideTheEnumerationsFallsBackToLeftAndTop)
{
    // 7 and -1 lie outside both enumerations, so construction stores LEFT and TOP instead.
    Label* label = Label::createWithSystemFont("x", "Helvetica", 12, Size::ZERO, static_cast<TextHAlignment>(7),
                                               static_cast<TextVAlignment>(-1));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
    label->setHorizontalAlignment(TextHAlignment::RIGHT);
    label->setVerticalAlignment(TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    // setAlignment applies the same fallback to values outside the enumerations.
    label->setAlignment(static_cast<TextHAlignment>(3), static_cast<TextVAlignment>(3));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
}

TEST_F(LabelGLTest, SystemFontLabelTakesTheSizeOfItsTexture)
{
    Label* label = Label::createWithSystemFont("Hello", "Helvetica", 20);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 20.0f);
    EXPECT_GT(size.height, 10.0f);
    // A system-font label draws the whole string as one texture, so it has no letter sprites to
    // hand out.
    EXPECT_EQ(label->getLetter(0), nullptr);
}

TEST_F(LabelGLTest, LabelOutlivingTheDispatchersListenersIsDestroyedSafely)
{
    // The director's reset drops every listener before pooled labels go.
    Label::createWithSystemFont("late", "Helvetica", 12);
    director->getEventDispatcher()->removeAllEventListeners();
    endFrame(); // the pool destroys the label after its listeners left the dispatcher
}

TEST_F(LabelGLTest, DescriptionEndsWithTheText)
{
    Label* label = Label::createWithSystemFont("abc", "Helvetica", 12);
    label->setTag(5);
    // The expected description puts the text after the closing '>'.
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 5, Label = >abc");
}

namespace {

// Reads the layout a label keeps for itself.
class LabelProbe : public Label {
public:
    static LabelProbe* createTTF(const std::string& text, int size)
    {
        // The label is autoreleased at once, so it is kept alive only by the pool, a parent or an
        // explicit retain. The TTF config is set before the text, so setString lays out against
        // the atlas.
        auto* label = new LabelProbe;
        label->autorelease();
        EXPECT_TRUE(label->setTTFConfig(TTFConfig(kDejaVuSans, size)));
        label->setString(text);
        return label;
    }

    const std::vector<LetterInfo>& letters() const { return _lettersInfo; }
    const std::vector<float>& linesWidth() const { return _linesWidth; }
    const std::vector<float>& linesOffsetX() const { return _linesOffsetX; }
    float letterOffsetY() const { return _letterOffsetY; }
    float textDesiredHeight() const { return _textDesiredHeight; }
    float lineHeight() const { return _commonLineHeight; }
    // There is one batch node per atlas page in use, and quadsOnPage counts the glyph quads that
    // page holds.
    size_t pages() const { return _batchNodes.size(); }
    int quadsOnPage(size_t page) const { return _batchNodes[page]->getTextureAtlas()->getTotalQuads(); }
    int totalQuads() const
    {
        int total = 0;
        for (size_t page = 0; page < _batchNodes.size(); ++page)
            total += quadsOnPage(page);
        return total;
    }
    FontLetterDefinition definition(char16_t unit) const
    {
        FontLetterDefinition definition;
        // This fails the test when the atlas has no definition for the unit.
        EXPECT_TRUE(_fontAtlas->getLetterDefinitionForChar(unit, definition));
        return definition;
    }
    int firstWordLen(const std::u16string& text, int start) const
    {
        // Asks getFirstWordLen about the span from start to the end of text.
        return getFirstWordLen(text, start, static_cast<int>(text.size()));
    }
    // Null while the label has no program state.
    GLProgram* program() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }
};

// The lit pixels of a frame (any channel above the threshold).
struct LitArea {
    int count = 0;
    int outside = 0;
};

// A pixel is lit when its R, G or B value exceeds the threshold, and alpha is ignored. The frame
// holds four bytes per pixel, row by row of the given width. The box is half-open: x runs from
// origin.x up to, but not including, origin.x + width, and y likewise.
LitArea litPixels(const std::vector<uint8_t>& frame, int width, int height, const Rect& box, int threshold = 8)
{
    LitArea area;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
            if (p[0] <= threshold && p[1] <= threshold && p[2] <= threshold)
                continue;
            const bool inside = x >= box.origin.x && x < box.origin.x + box.size.width && y >= box.origin.y
                && y < box.origin.y + box.size.height;
            if (inside)
                ++area.count;
            else
                ++area.outside;
        }
    }
    return area;
}

} // namespace

TEST_F(LabelGLTest, TrueTypeTextLightsPixelsOnlyInsideItsBoundingBox)
{
    Label* label = Label::createWithTTF("Hello", kDejaVuSans, 24);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(20.0f, 15.0f));
    scene->addChild(label);

    uint64_t draws = 0;
    // draws receives the number of GL draw calls the frame took.
    const std::vector<uint8_t> frame = drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
    const Rect box = label->getBoundingBox();
    EXPECT_EQ(box.origin.x, 20.0f);
    EXPECT_EQ(box.origin.y, 15.0f);
    const LitArea lit = litPixels(frame, kWidth, kHeight, box);
    EXPECT_GT(lit.count, 100);
    // No pixel outside the bounding box may be lit, so the glyph ink stays inside it.
    EXPECT_EQ(lit.outside, 0);
}

TEST_F(LabelGLTest, TextColourTintsTrueTypeGlyphs)
{
    Label* label = Label::createWithTTF("HHHH", kDejaVuSans, 40);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setTextColor(Color4B(0, 255, 0, 255));
    scene->addChild(label);
    const std::vector<uint8_t> frame = fixture.drawFrame();
    int green = 0;
    int other = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        // Any red or blue fails the test. The green count includes only pixels the glyphs cover
        // fully.
        other += frame[i] > 0 || frame[i + 2] > 0 ? 1 : 0;
        green += frame[i + 1] == 255 ? 1 : 0;
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(green, 50);
}

TEST_F(LabelGLTest, TrueTypeLabelsInARowShareADrawCallAndKeepTheirColours)
{
    // White, white, green, white: the two first share a draw, the green one
    // does not join them, and the last white one follows the green one.
    struct Case {
        Vec2 position;
        Color4B color;
    };
    const Case cases[] = {
        {Vec2(2.0f, 2.0f), Color4B(255, 255, 255, 255)},
        {Vec2(66.0f, 2.0f), Color4B(255, 255, 255, 255)},
        {Vec2(2.0f, 34.0f), Color4B(0, 255, 0, 255)},
        {Vec2(66.0f, 34.0f), Color4B(255, 255, 255, 255)},
    };
    std::vector<Label*> labels;
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF("HH", kDejaVuSans, 24);
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(c.position);
        label->setTextColor(c.color);
        scene->addChild(label);
        labels.push_back(label);
    }

    uint64_t draws = 0;
    const std::vector<uint8_t> frame = drawCounting(&draws);
    // Three draws: the first two white labels join, the green one breaks the run, and the last
    // white label comes after the green one in draw order, so it cannot join the first two.
    EXPECT_EQ(draws, 3u);
    for (size_t i = 0; i < labels.size(); ++i) {
        const Rect box = labels[i]->getBoundingBox();
        int full = 0;
        int wrong = 0;
        const int left = static_cast<int>(box.origin.x);
        const int bottom = static_cast<int>(box.origin.y);
        // The box is clamped to the window, so labels near an edge are not read past the frame.
        for (int y = bottom; y < std::min(kHeight, bottom + static_cast<int>(box.size.height)); ++y) {
            for (int x = left; x < std::min(kWidth, left + static_cast<int>(box.size.width)); ++x) {
                const std::vector<uint8_t> p = at(frame, x, y);
                full += p[1] == 255 ? 1 : 0;
                // Coverage scales the colour: a green glyph never has red.
                wrong += cases[i].color.r == 0 && p[0] > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(full, 20) << i;
        EXPECT_EQ(wrong, 0) << i;
    }
}

TEST_F(LabelGLTest, TrueTypeLabelBetweenTwoSpritesIsDrawnBetweenThem)
{
    Label* label = Label::createWithTTF("HHHH", kDejaVuSans, 40);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(4.0f, 4.0f));
    scene->addChild(label);
    // The pixels the glyphs cover fully, alone on black.
    const std::vector<uint8_t> alone = fixture.drawFrame();

    auto square = [](const Color3B& color, const Vec2& position, float side) {
        // A 4 x 4 opaque texture of one colour, scaled so the sprite covers side pixels.
        std::vector<uint8_t> texels(4 * 4 * 4);
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = color.r;
            texels[i + 1] = color.g;
            texels[i + 2] = color.b;
            texels[i + 3] = 255;
        }
        auto* texture = new Texture2D;
        EXPECT_TRUE(texture->initWithData(texels.data(), static_cast<int>(texels.size()), PixelFormat::RGBA8888, 4,
                                          4, Size(4.0f, 4.0f)));
        Sprite* sprite = Sprite::createWithTexture(texture);
        texture->release();
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(position);
        sprite->setScale(side / 4.0f);
        return sprite;
    };
    // Red under the whole label, blue over its right half.
    Sprite* below = square(Color3B(255, 0, 0), Vec2::ZERO, 128.0f);
    Sprite* above = square(Color3B(0, 0, 255), Vec2(64.0f, 0.0f), 64.0f);
    scene->addChild(below, -1);
    scene->addChild(above, 1);

    uint64_t draws = 0;
    const std::vector<uint8_t> frame = drawCounting(&draws);
    // One draw each for the lower sprite, the label and the upper sprite.
    EXPECT_EQ(draws, 3u);
    int white = 0;
    int blue = 0;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Only pixels the glyphs covered fully when drawn alone are checked. There the label
            // must hide the red below it, and on the right the blue must hide the label.
            if (at(alone, x, y) != std::vector<uint8_t>{255, 255, 255, 255})
                continue;
            const std::vector<uint8_t> p = at(frame, x, y);
            if (x >= 64)
                blue += p == std::vector<uint8_t>{0, 0, 255, 255} ? 1 : 0;
            else
                white += p == std::vector<uint8_t>{255, 255, 255, 255} ? 1 : 0;
            // Any other value, such as red showing through, counts as wrong.
            wrong += p != std::vector<uint8_t>{0, 0, 255, 255} && p != std::vector<uint8_t>{255, 255, 255, 255};
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(blue, 20);
    EXPECT_EQ(wrong, 0);
}

TEST_F(LabelGLTest, OutlineDrawsEveryPageTwiceAndShadowOnceMore)
{
    Label* label = Label::createWithTTF("Hello", kDejaVuSans, 24);
    ASSERT_NE(label, nullptr);
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(label->getOutlineSize(), 2.0f);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    label->setAnchorPoint(Vec2::ZERO);
    scene->addChild(label);

    uint64_t draws = 0;
    const std::vector<uint8_t> frame = drawCounting(&draws);
    // Each page is drawn once for the outline and once for the glyphs.
    EXPECT_EQ(draws, 2u);
    // Red outline pixels around the white glyphs.
    int red = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        red += frame[i] > 200 && frame[i + 1] < 50 ? 1 : 0;
    EXPECT_GT(red, 20);

    label->enableShadow();
    // The default shadow offset is (2, -2), and the shadow adds a third draw.
    EXPECT_EQ(label->getShadowOffset(), Size(2.0f, -2.0f));
    drawCounting(&draws);
    EXPECT_EQ(draws, 3u);

    // With no argument, disableEffect clears the outline and the shadow together, returning the
    // label to one draw.
    label->disableEffect();
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowOffset(), Size::ZERO);
    EXPECT_EQ(label->getOutlineSize(), 0.0f);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
}

TEST_F(LabelGLTest, OutlineWithoutASizeOnAPlainLabelDoesNothing)
{
    Label* label = Label::createWithTTF("a", kDejaVuSans, 16);
    ASSERT_NE(label, nullptr);
    FontAtlas* atlas = label->getFontAtlas();
    // Neither the default size nor a size of 0 turns the outline on, and the atlas stays the same.
    label->enableOutline(Color4B(255, 0, 0, 255));
    label->enableOutline(Color4B(255, 0, 0, 255), 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getFontAtlas(), atlas);
}

TEST_F(LabelGLTest, GlowSwitchesToADistanceFieldAtlasAndBackToItsNormalProgram)
{
    LabelProbe* label = LabelProbe::createTTF("a", 16);
    // Glow needs distance-field glyphs, so enabling it switches the TTF config and the program.
    label->enableGlow(Color4B(0, 0, 255, 255));
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::GLOW);
    EXPECT_EQ(label->program(), GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW));
    // Disabling the glow keeps the distance-field atlas and moves to the normal distance-field
    // program.
    label->disableEffect(LabelEffect::GLOW);
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(label->program(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL));

    Label* system = Label::createWithSystemFont("a", "Helvetica", 12);
    // The glow has no effect on a system-font label.
    system->enableGlow(Color4B(0, 0, 255, 255));
    EXPECT_EQ(system->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelGLTest, SystemFontLabelShowsATextureOfTheMeasuredSizeInItsColour)
{
    Label* label = Label::createWithSystemFont("Hello", "Helvetica", 20);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(4.0f, 4.0f));
    scene->addChild(label);

    // The definition matches the label's font, size, alignment and colour. The texture rendered
    // from it gives the size the label should measure.
    FontDefinition definition;
    definition.fontName = "Helvetica";
    definition.fontSize = 20;
    definition.alignment = TextHAlignment::LEFT;
    definition.vertAlignment = TextVAlignment::TOP;
    definition.fontFillColor = Color3B(255, 0, 0);
    auto* measured = new Texture2D;
    ASSERT_TRUE(measured->initWithString("Hello", definition));
    EXPECT_EQ(label->getContentSize(), measured->getContentSize());
    measured->release();

    const std::vector<uint8_t> frame = fixture.drawFrame();
    const Rect box = label->getBoundingBox();
    const LitArea lit = litPixels(frame, kWidth, kHeight, box);
    EXPECT_GT(lit.count, 50);
    EXPECT_EQ(lit.outside, 0);
    int other = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        other += frame[i + 1] > 0 || frame[i + 2] > 0 ? 1 : 0;
    EXPECT_EQ(other, 0);
}

TEST_F(LabelGLTest, SystemFontShadowIsASecondSpriteAtTheOffset)
{
    Label* label = Label::createWithSystemFont("Hi", "Helvetica", 20);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->enableOutline(Color4B(0, 255, 0, 255), 3);
    label->enableShadow(Color4B(0, 0, 255, 255), Size(3.0f, -3.0f));
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(10.0f, 20.0f));
    scene->addChild(label);
    uint64_t draws = 0;
    const std::vector<uint8_t> frame = drawCounting(&draws);
    // Two draws: the text sprite and the shadow sprite.
    EXPECT_EQ(draws, 2u);
    int blue = 0;
    int green = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        green += frame[i + 1] > 0 ? 1 : 0;
        blue += frame[i + 2] > 200 && frame[i] < 50 ? 1 : 0;
    }
    // No outline on this platform.
    EXPECT_EQ(green, 0);
    EXPECT_GT(blue, 5);
    label->disableEffect(LabelEffect::SHADOW);
    EXPECT_FALSE(label->isShadowEnabled());
}

TEST_F(LabelGLTest, LineFeedStartsASecondLine)
{
    LabelProbe* label = LabelProbe::createTTF("a\nb", 16);
    label->getContentSize();
    // The line feed takes slot 1 in the letters but is not a drawn letter. 'b' sits on line index
    // 1, and the height is two line heights.
    EXPECT_EQ(label->getStringNumLines(), 2);
    ASSERT_EQ(label->linesWidth().size(), 2u);
    ASSERT_GE(label->letters().size(), 3u);
    EXPECT_FALSE(label->letters()[1].valid);
    EXPECT_EQ(label->letters()[2].lineIndex, 1);
    EXPECT_EQ(label->textDesiredHeight(), 2 * label->lineHeight());
    EXPECT_EQ(label->getContentSize().height, 2 * label->lineHeight());

    // A trailing line feed still opens a second, empty line of width 0.
    label->setString("a\n");
    label->getContentSize();
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->linesWidth()[1], 0.0f);
}

TEST_F(LabelGLTest, WordThatDoesNotFitStartsTheNextLine)
{
    LabelProbe* label = LabelProbe::createTTF("aaa bbb", 16);
    const float oneLine = label->getContentSize().width;
    EXPECT_EQ(label->getStringNumLines(), 1);

    // One pixel less than the single-line width pushes the second word onto a new line, and the
    // content width becomes the box width.
    label->setDimensions(oneLine - 1.0f, 0.0f);
    label->getContentSize();
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize().width, oneLine - 1.0f);
    EXPECT_EQ(label->letters()[2].lineIndex, 0);
    EXPECT_EQ(label->letters()[3].lineIndex, 0); // the space stays behind
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(label->letters()[static_cast<size_t>(i)].lineIndex, 1);
    // The first letter of a new line starts at the pen origin, so its position is just the glyph's
    // own x offset.
    EXPECT_EQ(label->letters()[4].positionX, label->definition(u'b').offsetX);

    // A single word wider than the box overflows its line.
    label->setString("aaaaaaaa");
    label->setDimensions(10.0f, 0.0f);
    label->getContentSize();
    // The word has no break point, so it stays on one line, yet the content width is still the box
    // width.
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getContentSize().width, 10.0f);
}

TEST_F(LabelGLTest, WordsEndAtSpacesLineFeedsAndCJKCharacters)
{
    LabelProbe* label = LabelProbe::createTTF("", 16);
    const struct {
        std::u16string text;
        int start;
        int length;
    } cases[] = {
        {u"abc def", 0, 3}, {u"abc def", 3, 1}, {u"abc def", 4, 3}, {u"ab\ncd", 0, 2},
        {u"\nab", 0, 1},    {u"ab\u4E2D\u6587", 0, 2}, {u"\u4E2D\u6587", 0, 1}, {u"a\u00A0b", 0, 1},
    };
    // Lengths count from start. A word is a run of letters ended by a space, a line feed, a CJK
    // character or the no-break space U+00A0. A space or line feed at the start is a one-unit
    // word, and each CJK character is a word of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(label->firstWordLen(c.text, c.start), c.length);
    }
}

TEST_F(LabelGLTest, NoAdvanceControlPutsTheNextLetterOverTheFollowingOne)
{
    LabelProbe* plain = LabelProbe::createTTF("ab", 16);
    plain->getContentSize();
    LabelProbe* cursor = LabelProbe::createTTF("a\x08|b", 16);
    cursor->getContentSize();
    // The backspace 0x08 counts as a character but is not drawn. The '|' after it takes no
    // advance, so 'b' lands where it sits in "ab" and the width is unchanged.
    ASSERT_EQ(cursor->getStringLength(), 4);
    EXPECT_FALSE(cursor->letters()[1].valid);
    EXPECT_EQ(cursor->letters()[3].positionX, plain->letters()[1].positionX);
    EXPECT_EQ(cursor->getContentSize().width, plain->getContentSize().width);
}

TEST_F(LabelGLTest, FixedHeightClipsTheLinesBelowTheBox)
{
    LabelProbe* label = LabelProbe::createTTF("ab\ncd", 16);
    label->getContentSize();
    // Two lines of two letters give four glyph quads, and the line feed has none.
    EXPECT_EQ(label->totalQuads(), 4);

    // A box one line high keeps two lines in the layout but holds quads for the first line only.
    label->setDimensions(0.0f, label->lineHeight());
    label->getContentSize();
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->totalQuads(), 2);
}

TEST_F(LabelGLTest, AlignmentOffsetsFollowTheBox)
{
    LabelProbe* label = LabelProbe::createTTF("a\nbbb", 16);
    const float boxWidth = 100.0f;
    const float boxHeight = 60.0f;
    label->setDimensions(boxWidth, boxHeight);
    label->getContentSize();
    ASSERT_EQ(label->linesWidth().size(), 2u);
    const float desired = label->textDesiredHeight();
    const struct {
        TextHAlignment h;
        TextVAlignment v;
        float offset0;
        float offset1;
        float offsetY;
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0.0f, 0.0f, boxHeight},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, (boxWidth - label->linesWidth()[0]) * 0.5f,
         (boxWidth - label->linesWidth()[1]) * 0.5f, (desired + boxHeight) * 0.5f},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, boxWidth - label->linesWidth()[0],
         boxWidth - label->linesWidth()[1], desired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.h));
        label->setAlignment(c.h, c.v);
        label->getContentSize();
        ASSERT_EQ(label->linesOffsetX().size(), 2u);
        EXPECT_FLOAT_EQ(label->linesOffsetX()[0], c.offset0);
        EXPECT_FLOAT_EQ(label->linesOffsetX()[1], c.offset1);
        EXPECT_FLOAT_EQ(label->letterOffsetY(), c.offsetY);
    }

    // Without a height every vertical alignment puts the text at the top.
    label->setDimensions(0.0f, 0.0f);
    for (TextVAlignment v : {TextVAlignment::TOP, TextVAlignment::CENTER, TextVAlignment::BOTTOM}) {
        label->setAlignment(TextHAlignment::LEFT, v);
        label->getContentSize();
        EXPECT_FLOAT_EQ(label->letterOffsetY(), label->textDesiredHeight());
    }
}

TEST_F(LabelGLTest, EmptyTextHasNoSizeAndDrawsNothing)
{
    Label* label = Label::createWithTTF("abc", kDejaVuSans, 16);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    // Emptying the text after a layout returns the size to zero and leaves nothing to draw.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    uint64_t draws = 0;
    drawCounting(&draws);
    EXPECT_EQ(draws, 0u);
}

TEST_F(LabelGLTest, LetterTakenOutSurvivesTheLabelChangingItsAtlas)
{
    LabelProbe* label = LabelProbe::createTTF("abc", 24);
    scene->addChild(label);
    // The frame lays the text out before a letter is asked for.
    fixture.drawFrame();
    Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    endFrame();

    // The outline brings another atlas; the old pages go before the next layout.
    label->enableOutline(Color4B(0, 0, 0, 255), 1);
    endFrame();
    label->setOpacity(100);
    // Until the next layout the letter has no atlas to draw from.
    EXPECT_EQ(b->getTextureAtlas(), nullptr);

    fixture.drawFrame();
    // The frame's layout gives the letter the new atlas, and index 1 still returns the same
    // sprite.
    EXPECT_NE(b->getTextureAtlas(), nullptr);
    EXPECT_EQ(label->getLetter(1), b);
}

TEST_F(LabelGLTest, MovingALetterMovesItsGlyph)
{
    LabelProbe* label = LabelProbe::createTTF("ab c", 24);
    label->setAnchorPoint(Vec2::ZERO);
    scene->addChild(label);
    fixture.drawFrame();

    // Index 4 lies past "ab c" and -1 lies before it, so both give null.
    EXPECT_EQ(label->getLetter(4), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    Sprite* space = label->getLetter(2);
    ASSERT_NE(space, nullptr);
    // The blank has no glyph, so its sprite has no atlas.
    EXPECT_EQ(space->getTextureAtlas(), nullptr);

    Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(label->getLetter(1), b);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->getParent(), label);

    // Far to the right: the glyph leaves its place and shows at the edge.
    b->setPosition(Vec2(110.0f, b->getPositionY()));
    const std::vector<uint8_t> frame = fixture.drawFrame();
    int right = 0;
    // Counts pixels with red above 100 in the strip from x 100 to the window's edge.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 100; x < kWidth; ++x)
            right += at(frame, x, y)[0] > 100 ? 1 : 0;
    EXPECT_GT(right, 10);

    // Shorter text drops the letters beyond it.
    label->setString("a");
    label->getContentSize();
    // Index 1 is beyond "a", so the label lets go of that sprite.
    EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(LabelGLTest, PurgeOfAMultiPageAtlasKeepsItsLabelsWorking)
{
    std::u16string many = unitsWithGlyphs(kDejaVuSans, 400);
    std::string text;
    ASSERT_TRUE(StringUtils::UTF16ToUTF8(many, text));
    // The test relies on 400 units with glyphs at size 40 overflowing one page, which the ASSERT
    // below checks.
    LabelProbe* first = LabelProbe::createTTF(text, 40);
    // Retained so it outlives the frames drawn below, and released at the end of the test.
    first->retain();
    first->getContentSize();
    ASSERT_GT(first->pages(), 1u);
    Sprite* letter = first->getLetter(0);
    ASSERT_NE(letter, nullptr);

    LabelProbe* second = LabelProbe::createTTF("Hello", 40);
    second->setAnchorPoint(Vec2::ZERO);
    scene->addChild(second);
    // The same font file and size share one cached atlas.
    EXPECT_EQ(second->getFontAtlas(), first->getFontAtlas());
    fixture.drawFrame();

    // After the purge both labels must still share one atlas, the only one cached, and the first
    // label keeps its letter sprite.
    FontAtlasCache::purgeCachedData();
    ASSERT_NE(first->getFontAtlas(), nullptr);
    EXPECT_EQ(first->getFontAtlas(), second->getFontAtlas());
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u);
    EXPECT_EQ(first->getLetter(0), letter);

    const std::vector<uint8_t> frame = fixture.drawFrame();
    const LitArea lit = litPixels(frame, kWidth, kHeight, second->getBoundingBox());
    EXPECT_GT(lit.count, 50);
    EXPECT_EQ(first->getStringLength(), static_cast<int>(many.size()));
    first->release();
}

TEST_F(LabelGLTest, BitmapFontLabelDrawsItsFirstPageInOneCommand)
{
    TempDir dir;
    ASSERT_TRUE(writeWhitePng(dir.path() + "page.png", 64, 32));
    // One 64 x 32 page with a line height of 20. 'A' (65) is 10 wide with an advance of 12, and
    // the space (32) has no glyph and an advance of 6.
    const std::string fnt = dir.write("font.fnt", "info face=\"T\" size=16\n"
                                                  "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1\n"
                                                  "page id=0 file=\"page.png\"\n"
                                                  "chars count=2\n"
                                                  "char id=65 x=0 y=0 width=10 height=16 xoffset=0 yoffset=2 "
                                                  "xadvance=12 page=0\n"
                                                  "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 "
                                                  "xadvance=6 page=0\n");
    Label* label = Label::createWithSystemFont("", "Helvetica", 12);
    ASSERT_TRUE(label->setBMFontFilePath(fnt));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    label->setString("A A");
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(5.0f, 5.0f));
    scene->addChild(label);
    // The width of "A A" is 12 + 6 + 10 = 28, two advances plus the last glyph's width. The height
    // is the line height of 20.
    EXPECT_EQ(label->getContentSize(), Size(28.0f, 20.0f));

    uint64_t draws = 0;
    std::vector<uint8_t> frame = drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
    // Bitmap glyphs keep their own colour.
    EXPECT_EQ(at(frame, 8, 12), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(at(frame, 26, 12), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(at(frame, 20, 12)[0], 0);

    label->enableShadow(Color4B(0, 0, 255, 255), Size(4.0f, -4.0f));
    frame = drawCounting(&draws);
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(at(frame, 8, 12), (std::vector<uint8_t>{255, 255, 255, 255}));
    // Shifted by (4, -4), the shadow of the first A covers (16, 4), which lies right of and below
    // the glyph itself.
    EXPECT_EQ(at(frame, 16, 4)[2], 255);

    // Without the shadow the glyphs are back in their place, drawn once.
    label->disableEffect(LabelEffect::SHADOW);
    frame = drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
    EXPECT_EQ(at(frame, 8, 12), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(at(frame, 16, 4)[2], 0);

    // With the label gone and the frame ended, no label uses the bitmap font when its cache is
    // purged.
    scene->removeAllChildren();
    endFrame();
    FontFNT::purgeCachedData();
}

TEST_F(LabelGLTest, CharacterMapLabelTakesItsCellsFromTheImage)
{
    const std::vector<unsigned char> white(static_cast<size_t>(40 * 10 * 4), 255);
    auto* image = new Image;
    // A 40 x 10 white RGBA image: four 10 x 10 cells starting at '0'.
    ASSERT_TRUE(image->initWithRawData(white.data(), static_cast<ssize_t>(white.size()), 40, 10));
    Texture2D* texture = director->getTextureCache()->addImage(image, "cells", false);
    image->release();
    ASSERT_NE(texture, nullptr);

    Label* label = Label::createWithSystemFont("", "Helvetica", 12);
    ASSERT_TRUE(label->setCharMap(texture, 10, 10, '0'));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::CHARMAP);
    label->setString("0123");
    EXPECT_EQ(label->getContentSize(), Size(40.0f, 10.0f));
    label->setAnchorPoint(Vec2::ZERO);
    scene->addChild(label);
    uint64_t draws = 0;
    const std::vector<uint8_t> frame = drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
    // All 400 pixels of the four cells are lit.
    EXPECT_EQ(litPixels(frame, kWidth, kHeight, Rect(0, 0, 40, 10)).count, 400);

    // A null texture fails, turning the label back into a system-font label with empty text.
    EXPECT_FALSE(label->setCharMap(nullptr, 10, 10, '0'));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getString(), "");
}
