/*
 * Renders TrueType text fields through the GL label fixture and checks pixels, cursor blink timing
 * and where a click puts the cursor. The fixture class adds a field at a fixed place in the
 * running scene. It counts non-background pixels of a drawn RGBA frame, and it sends text through
 * the IME dispatcher, so the text reaches whichever field is attached. Each test creates a field,
 * draws at least one frame, then calls attachWithIME before it types or clicks, and detaches at
 * the end. The blink tests advance a FakeClock by a fixed step before each drawFrame, so time
 * moves only when the test says.
 */
#include "engine/2d/TextFieldTTF.h"

#include "engine/2d/Sprite.h"
#include "engine/base/IMEDispatcher.h"
#include "tests/engine/2d/LabelGLFixture.h"
#include "tests/engine/2d/TextFieldTestDelegates.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

class TextFieldTTFGLTest : public LabelGLTest {
protected:
    // A TrueType field at (4, 12) in the running scene, bottom left anchored.
    TextFieldTTF* addField(const std::string& placeholder)
    {
        // A 40-high box placed at y 12 has its top edge at window y 52, which the click test uses
        // to choose a point above the field.
        TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder(placeholder, Size(120.0f, 40.0f),
                                                                     TextHAlignment::LEFT, kDejaVuSans, 24.0f);
        // This is EXPECT rather than ASSERT because gtest's fatal assertions only work in
        // functions returning void; callers ASSERT on the pointer themselves.
        EXPECT_NE(field, nullptr);
        if (field) {
            // A zero anchor makes the position the field's bottom-left corner.
            field->setAnchorPoint(Vec2::ZERO);
            field->setPosition(4.0f, 12.0f);
            scene->addChild(field);
        }
        return field;
    }

    // Pixels that are not background, and whether all of them are grey no
    // brighter than the given level.
    static int litPixels(const std::vector<uint8_t>& frame, int maxLevel = 255, bool* grey = nullptr)
    {
        int lit = 0;
        if (grey)
            *grey = true;
        // Steps over RGBA quadruples; the i + 3 bound drops a trailing partial pixel.
        for (size_t i = 0; i + 3 < frame.size(); i += 4) {
            const uint8_t r = frame[i];
            const uint8_t g = frame[i + 1];
            const uint8_t b = frame[i + 2];
            // A pixel counts as background only when all three channels are below 16.
            if (r < 16 && g < 16 && b < 16)
                continue;
            ++lit;
            // One coloured or over-bright pixel clears the flag for the whole frame; with maxLevel
            // 127 the placeholder grey passes, but a pixel at 200 would fail.
            if (grey && (r != g || g != b || r > maxLevel))
                *grey = false;
        }
        return lit;
    }

    static void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
};

} // namespace

TEST_F(TextFieldTTFGLTest, TrueTypeFieldShowsItsPlaceholderInGreyAndSwitchesItsCursorOn)
{
    TextFieldTTF* field = addField("Name");
    ASSERT_NE(field, nullptr);
    // A font that loads from disk gives a TTF label, and with it the cursor is on from creation at
    // position 0.
    EXPECT_EQ(field->getLabelType(), Label::LabelType::TTF);
    EXPECT_TRUE(field->isCursorEnabled());
    EXPECT_EQ(field->getCursorPosition(), 0);

    bool grey = false;
    // The limit of 127 is the placeholder grey that the editing tests expect, so every lit pixel
    // must be grey at or below it.
    const int lit = litPixels(fixture.drawFrame(), 127, &grey);
    EXPECT_GT(lit, 20);
    EXPECT_TRUE(grey);

    // A delegate that answers true to the visit hides the field completely.
    RecordingTextFieldDelegate delegate;
    delegate.hide = true;
    field->setDelegate(&delegate);
    // When the delegate's onVisit returns true, nothing is drawn, yet the visit is still counted.
    EXPECT_EQ(litPixels(fixture.drawFrame()), 0);
    EXPECT_GE(delegate.visits, 1);
    delegate.hide = false;
    // The lit count must come back to exactly the first frame's count once the delegate stops
    // hiding.
    EXPECT_EQ(litPixels(fixture.drawFrame()), lit);
    // Cleared before the stack delegate goes out of scope, so the field no longer points at it.
    field->setDelegate(nullptr);
}

TEST_F(TextFieldTTFGLTest, FontThatIsNoFileOrNoFontGivesASystemFontFieldInItsBox)
{
    TempDir dir;
    // The file exists but holds only text, so loading it as TrueType fails.
    const std::string notAFont = dir.write("broken.ttf", "this is no font");
    for (const std::string& name : {std::string("Tahoma"), notAFont}) {
        SCOPED_TRACE(name);
        TextFieldTTF* field =
            TextFieldTTF::textFieldWithPlaceHolder("Name", Size(90.0f, 30.0f), TextHAlignment::RIGHT, name, 18.0f);
        ASSERT_NE(field, nullptr);
        // A name that is not a font file and a file that is not a font both give a system-font
        // label without a cursor, keeping the requested name, size, box and horizontal alignment.
        EXPECT_EQ(field->getLabelType(), Label::LabelType::STRING_TEXTURE);
        EXPECT_FALSE(field->isCursorEnabled());
        EXPECT_EQ(field->getSystemFontName(), name);
        EXPECT_EQ(field->getSystemFontSize(), 18.0f);
        EXPECT_EQ(field->getDimensions().width, 90.0f);
        EXPECT_EQ(field->getDimensions().height, 30.0f);
        EXPECT_EQ(field->getHorizontalAlignment(), TextHAlignment::RIGHT);
        EXPECT_EQ(field->getVerticalAlignment(), TextVAlignment::CENTER);
        EXPECT_EQ(field->Label::getString(), "Name");
    }
}

TEST_F(TextFieldTTFGLTest, CursorShowsForASecondThenBlinksEveryHalfSecond)
{
    TextFieldTTF* field = addField("Name");
    ASSERT_NE(field, nullptr);
    FakeClock clock;
    fixture.drawFrame();

    // Attaching happens at time 0 of the blink schedule that runUntil measures.
    ASSERT_TRUE(field->attachWithIME());
    // Frames of 1/64 s; sampled in the middle of each phase.
    std::vector<uint8_t> frame;
    double now = 0.0;
    auto runUntil = [&](double seconds) {
        // Draws frames until now reaches the target; the epsilon keeps rounding from adding one
        // extra frame.
        while (now + 1e-9 < seconds) {
            // The same step as the 1/64 s added to now, so now tracks the fake clock.
            clock.advance(156250);
            now += 1.0 / 64.0;
            frame = fixture.drawFrame();
        }
    };
    // The empty attached field shows nothing but its cursor.
    struct Sample {
        double time;
        bool visible;
    };
    // The field is empty, so any lit pixel is the cursor. It stays on for the first second, then
    // alternates half a second off and half a second on: 0.98 is still in the first second, 1.25
    // falls in 1.0–1.5 (off) and 1.75 in 1.5–2.0 (on).
    for (const Sample& sample : {Sample{0.5, true}, Sample{0.98, true}, Sample{1.25, false}, Sample{1.75, true},
                                 Sample{2.25, false}, Sample{2.75, true}}) {
        SCOPED_TRACE(sample.time);
        runUntil(sample.time);
        if (sample.visible)
            EXPECT_GT(litPixels(frame), 0);
        else
            EXPECT_EQ(litPixels(frame), 0);
    }

    // An edit shows the cursor for a full second again.
    auto cursorOpacity = [&] {
        // In the shown string the byte 8 and '|' sit at the cursor, so for one-letter characters
        // '|' is letter position + 1; -1 means there is no such letter.
        Sprite* cursor = field->getLetter(field->getCursorPosition() + 1);
        return cursor ? cursor->getOpacity() : -1;
    };
    // 3.25 falls in the off phase from 3.0 to 3.5.
    runUntil(3.25);
    EXPECT_EQ(cursorOpacity(), 0);
    // The edit at 3.25 restarts the one-second visible period, so the cursor is still shown at
    // 4.2, where the old pattern would have it off (4.0–4.5).
    type("a");
    runUntil(4.2);
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(cursorOpacity(), 255);
    // 4.45 is 1.2 s after the edit, inside the first off half-second.
    runUntil(4.45);
    EXPECT_EQ(cursorOpacity(), 0);

    // Detached, the cursor and its blink are gone.
    ASSERT_TRUE(field->detachWithIME());
    EXPECT_EQ(field->Label::getString(), "a");
    frame = fixture.drawFrame();
    // The typed letter is still drawn after detaching.
    EXPECT_GT(litPixels(frame), 0);
}

TEST_F(TextFieldTTFGLTest, ClickPlacesTheCursorAtTheLetterUnderThePoint)
{
    TextFieldTTF* field = addField("Name");
    ASSERT_NE(field, nullptr);
    // Set before attaching; attaching then puts the cursor at the end, position 3.
    field->setString("abc");
    fixture.drawFrame();

    // Window points of the letters' centres (one unit per pixel, origin bottom left).
    std::vector<Vec2> centres;
    for (int i = 0; i < 3; ++i) {
        Sprite* letter = field->getLetter(i);
        ASSERT_NE(letter, nullptr);
        const Size& size = letter->getContentSize();
        Vec3 centre(size.width / 2.0f, size.height / 2.0f, 0.0f);
        // Maps each letter's local centre to window points; with one unit per pixel these are the
        // points to click.
        letter->getNodeToWorldTransform().transformPoint(&centre);
        centres.emplace_back(centre.x, centre.y);
    }
    // A point on the same line, past the last letter.
    const Vec2 afterText(centres[2].x + 30.0f, centres[2].y);
    // y 60 lies above the field's top edge at 52.
    const Vec2 outside(centres[0].x, 60.0f);

    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(field->getCursorPosition(), 3);
    Camera* camera = scene->getDefaultCamera();
    // A point on letter i puts the cursor before that letter, at position i.
    field->setCursorFromPoint(centres[0], camera);
    EXPECT_EQ(field->getCursorPosition(), 0);
    field->setCursorFromPoint(centres[2], camera);
    EXPECT_EQ(field->getCursorPosition(), 2);
    // Still attached: the cursor is shown at its new place.
    EXPECT_EQ(field->Label::getString(), "ab\b|c");
    field->setCursorFromPoint(centres[1], camera);
    EXPECT_EQ(field->getCursorPosition(), 1);
    field->setCursorFromPoint(afterText, camera);
    EXPECT_EQ(field->getCursorPosition(), 3);
    field->setCursorFromPoint(centres[1], camera);
    // A point outside the field leaves the position from the previous click, 1.
    field->setCursorFromPoint(outside, camera);
    EXPECT_EQ(field->getCursorPosition(), 1);
    EXPECT_EQ(field->Label::getString(), "a\b|bc");
    field->detachWithIME();
}

TEST_F(TextFieldTTFGLTest, CharactersBeyondTheFirstPlaneKeepTheCursorOnItsLetter)
{
    // U+1F600 is two of the label's letters, one character of the field.
    TextFieldTTF* field = addField("Name");
    ASSERT_NE(field, nullptr);
    // Three characters of the field and four letters of the label.
    field->setString("\xF0\x9F\x98\x80" "ab");
    FakeClock clock;
    fixture.drawFrame();

    // Letter 3 is 'b', because the first character takes letters 0 and 1.
    Sprite* b = field->getLetter(3);
    ASSERT_NE(b, nullptr);
    Vec3 centre(b->getContentSize().width / 2.0f, b->getContentSize().height / 2.0f, 0.0f);
    b->getNodeToWorldTransform().transformPoint(&centre);

    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(field->getCursorPosition(), 3);
    field->setCursorFromPoint(Vec2(centre.x, centre.y), scene->getDefaultCamera());
    // The cursor position counts field characters, so the letter at index 3 gives position 2.
    EXPECT_EQ(field->getCursorPosition(), 2);
    EXPECT_EQ(field->Label::getString(), "\xF0\x9F\x98\x80" "a\b|b");

    // The cursor '|' is letter 4 and blinks off after its first second.
    for (int frame = 0; frame < 80; ++frame) {
        clock.advance(156250);
        fixture.drawFrame();
    }
    Sprite* cursor = field->getLetter(4);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getOpacity(), 0);
    field->detachWithIME();
}
