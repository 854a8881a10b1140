/*
 * Drives TextFieldTTF editing through the IME dispatcher without rendering: typing, control keys,
 * backspace, delegate answers, secure entry and malformed UTF-8. The fixture builds a system-font
 * field and turns its cursor on, so a field without a font file follows the cursor editing path.
 * The shown helper reads the label's displayed string rather than the field's text. Each test
 * calls attachWithIME before it sends input, because the dispatcher helpers reach only the
 * attached field. The recording and maximum-length delegates supply the answers and record the
 * text the field offers.
 */
#include "engine/2d/TextFieldTTF.h"

#include "engine/2d/TextFieldDelegate.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/PoolManager.h"
#include "tests/engine/2d/TextFieldTestDelegates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;
using KeyCode = EventKeyboard::KeyCode;

namespace {

// kBullet is what secure entry shows for each character; kEAcute is a single character of two
// bytes, used wherever character and byte counts differ.
constexpr const char* kBullet = "\xE2\x80\xA2";
constexpr const char* kEAcute = "\xC3\xA9";

// Editing does not need a font: a system-font field (no TrueType file by
// that name) with the cursor switched on edits as a TrueType one does.
class TextFieldTTFTest : public ::testing::Test {
protected:
    // The fields go while the director and its dispatcher still live.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // With cursor false the field keeps the system-font default of no cursor; the destruction test
    // relies on the current autorelease pool holding the returned field.
    TextFieldTTF* field(const std::string& placeholder = "Name", bool cursor = true)
    {
        TextFieldTTF* made = TextFieldTTF::textFieldWithPlaceHolder(placeholder, Size(200.0f, 30.0f),
                                                                    TextHAlignment::LEFT, "Tahoma", 20.0f);
        EXPECT_NE(made, nullptr);
        if (made && cursor)
            made->setCursorEnabled(true);
        return made;
    }

    // What the label shows: bullets, the cursor (byte 8 and '|') or the placeholder.
    static const std::string& shown(TextFieldTTF* field) { return field->Label::getString(); }

    static void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    // Goes through dispatchControlKey; backspace is sent separately, through
    // dispatchDeleteBackward.
    static void key(KeyCode code) { IMEDispatcher::sharedDispatcher()->dispatchControlKey(code); }
    static void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }

    // Builds the shown form of an attached cursor field: byte 8 and '|' between the text before
    // and after the cursor.
    static std::string withCursor(const std::string& before, const std::string& after)
    {
        return before + "\b|" + after;
    }
};

} // namespace

TEST_F(TextFieldTTFTest, ShowsThePlaceholderInGreyUntilTextIsTyped)
{
    TextFieldTTF* f = field();
    EXPECT_EQ(f->getPlaceHolder(), "Name");
    EXPECT_EQ(shown(f), "Name");
    EXPECT_EQ(f->getString(), "");
    // While the text is empty, getTextColor reports the placeholder colour.
    EXPECT_EQ(f->getTextColor(), Color4B(127, 127, 127, 255));
    EXPECT_EQ(f->getColorSpaceHolder(), Color4B(127, 127, 127, 255));
    EXPECT_EQ(f->getDimensions().width, 200.0f);
    EXPECT_EQ(f->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(f->getVerticalAlignment(), TextVAlignment::CENTER);

    // The text colour waits for text; the placeholder colour applies at once.
    f->setTextColor(Color4B(10, 20, 30, 255));
    // The new text colour is stored but not reported while the placeholder shows.
    EXPECT_EQ(f->getTextColor(), Color4B(127, 127, 127, 255));
    f->setColorSpaceHolder(Color3B(1, 2, 3));
    EXPECT_EQ(f->getTextColor(), Color4B(1, 2, 3, 255));

    // Once there is text, the stored text colour applies; emptying the text brings back the
    // placeholder and its changed colour.
    f->setString("hi");
    EXPECT_EQ(shown(f), "hi");
    EXPECT_EQ(f->getTextColor(), Color4B(10, 20, 30, 255));
    f->setString("");
    EXPECT_EQ(shown(f), "Name");
    EXPECT_EQ(f->getTextColor(), Color4B(1, 2, 3, 255));
}

TEST_F(TextFieldTTFTest, TypesAtTheCursor)
{
    TextFieldTTF* f = field();
    ASSERT_TRUE(f->attachWithIME());
    // An attached empty field shows only the cursor.
    EXPECT_EQ(shown(f), withCursor("", ""));

    type("a");
    type("b");
    // From the end (2) to 1, so 'c' goes between 'a' and 'b'.
    key(KeyCode::KEY_LEFT_ARROW);
    type("c");
    EXPECT_EQ(f->getString(), "acb");
    EXPECT_EQ(f->getContentText(), "acb");
    EXPECT_EQ(f->getCharCount(), 3);
    EXPECT_EQ(f->getCursorPosition(), 2);
    EXPECT_EQ(shown(f), withCursor("ac", "b"));

    // Several characters at once, two-byte ones among them.
    key(KeyCode::KEY_HOME);
    type(std::string(kEAcute) + "x");
    EXPECT_EQ(f->getString(), std::string(kEAcute) + "xacb");
    // Two characters typed at 0 leave the cursor at 2; the count is 5 characters although the text
    // is 6 bytes.
    EXPECT_EQ(f->getCursorPosition(), 2);
    EXPECT_EQ(f->getCharCount(), 5);

    // Detached, the cursor goes and the text stays.
    ASSERT_TRUE(f->detachWithIME());
    EXPECT_EQ(shown(f), std::string(kEAcute) + "xacb");
}

TEST_F(TextFieldTTFTest, WithoutCursorTypingAndBackspaceWorkAtTheEnd)
{
    RecordingTextFieldDelegate delegate;
    TextFieldTTF* f = field("Name", false);
    f->setDelegate(&delegate);
    ASSERT_TRUE(f->attachWithIME());
    // Without the cursor, an attached empty field still shows its placeholder.
    EXPECT_EQ(shown(f), "Name");
    type("ab");
    // appendString adds at the end, as typing does.
    f->appendString(kEAcute);
    EXPECT_EQ(f->getString(), std::string("ab") + kEAcute);
    EXPECT_EQ(shown(f), std::string("ab") + kEAcute);
    // Editing keys need the cursor.
    key(KeyCode::KEY_HOME);
    key(KeyCode::KEY_DELETE);
    EXPECT_EQ(f->getString(), std::string("ab") + kEAcute);

    // The delegate receives the whole removed character, both of its bytes.
    backspace();
    ASSERT_EQ(delegate.deleted.size(), 1u);
    EXPECT_EQ(delegate.deleted[0], kEAcute);
    EXPECT_EQ(f->getString(), "ab");
    backspace();
    backspace();
    EXPECT_EQ(f->getString(), "");
    EXPECT_EQ(f->getCharCount(), 0);
    EXPECT_EQ(shown(f), "Name");
    backspace();
    // Backspace on empty text does not ask the delegate, so three entries remain for three
    // deletions.
    EXPECT_EQ(delegate.deleted.size(), 3u);
}

TEST_F(TextFieldTTFTest, EditingKeysMoveTheCursorAndDelete)
{
    struct Case {
        const char* name;
        int cursorBefore;
        KeyCode key;
        const char* textAfter;
        int cursorAfter;
    };
    // Positions are character indices into "abc". KEY_BACKSPACE sent as a control key and KEY_A
    // change nothing.
    const std::vector<Case> cases = {
        {"home", 2, KeyCode::KEY_HOME, "abc", 0},
        {"keypad home", 3, KeyCode::KEY_KP_HOME, "abc", 0},
        {"end", 0, KeyCode::KEY_END, "abc", 3},
        {"left", 2, KeyCode::KEY_LEFT_ARROW, "abc", 1},
        {"left at the start", 0, KeyCode::KEY_LEFT_ARROW, "abc", 0},
        {"right", 1, KeyCode::KEY_RIGHT_ARROW, "abc", 2},
        {"right at the end", 3, KeyCode::KEY_RIGHT_ARROW, "abc", 3},
        {"delete at the start", 0, KeyCode::KEY_DELETE, "bc", 0},
        {"keypad delete inside", 1, KeyCode::KEY_KP_DELETE, "ac", 1},
        {"delete at the end", 3, KeyCode::KEY_DELETE, "abc", 3},
        {"a key without an edit", 1, KeyCode::KEY_A, "abc", 1},
        {"backspace code", 1, KeyCode::KEY_BACKSPACE, "abc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTextFieldDelegate delegate;
        TextFieldTTF* f = field();
        f->setDelegate(&delegate);
        ASSERT_TRUE(f->attachWithIME());
        type("abc");
        f->setCursorPosition(c.cursorBefore);
        // Refreshes the shown string for the new position before the key is sent.
        f->updateCursorDisplayText();
        key(c.key);
        EXPECT_EQ(f->getString(), c.textAfter);
        EXPECT_EQ(f->getCharCount(), static_cast<int>(std::string(c.textAfter).size()));
        EXPECT_EQ(f->getCursorPosition(), c.cursorAfter);
        // The text is ASCII, so splitting by bytes at cursorAfter matches the character split.
        EXPECT_EQ(shown(f), withCursor(std::string(c.textAfter, static_cast<size_t>(c.cursorAfter)),
                                       std::string(c.textAfter + c.cursorAfter)));
        // Delete does not ask the delegate.
        EXPECT_TRUE(delegate.deleted.empty());
        f->setDelegate(nullptr);
        // Detached so the next case's field can attach.
        f->detachWithIME();
    }
}

TEST_F(TextFieldTTFTest, EscapeDetaches)
{
    TextFieldTTF* f = field();
    ASSERT_TRUE(f->attachWithIME());
    type("ab");
    key(KeyCode::KEY_ESCAPE);
    // Escape detaches: the cursor marks leave the shown string and later typing is ignored.
    EXPECT_EQ(shown(f), "ab");
    type("c");
    EXPECT_EQ(f->getString(), "ab");
}

TEST_F(TextFieldTTFTest, BackspaceRemovesTheCharacterBeforeTheCursor)
{
    struct Case {
        const char* name;
        std::string text;
        int cursor;
        std::string shownToDelegate; // empty: not asked
        std::string textAfter;
        int cursorAfter;
    };
    const std::string e = kEAcute;
    const std::vector<Case> cases = {
        {"at the end", "ab" + e, 3, e, "ab", 2},
        {"inside", e + "ab", 1, e, "ab", 0},
        {"in the middle", "abc", 2, "b", "ac", 1},
        {"at the start of a longer text", "ab", 0, "", "ab", 0},
        {"at the start of one character", "a", 0, "", "a", 0},
        {"the only character", e, 1, e, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTextFieldDelegate delegate;
        TextFieldTTF* f = field();
        ASSERT_TRUE(f->attachWithIME());
        // Typed before the delegate is set, so only the backspace is recorded.
        type(c.text);
        f->setDelegate(&delegate);
        f->setCursorPosition(c.cursor);
        backspace();
        // At position 0 there is nothing before the cursor, and the delegate is not asked.
        if (c.shownToDelegate.empty()) {
            EXPECT_TRUE(delegate.deleted.empty());
        } else {
            ASSERT_EQ(delegate.deleted.size(), 1u);
            EXPECT_EQ(delegate.deleted[0], c.shownToDelegate);
        }
        EXPECT_EQ(f->getString(), c.textAfter);
        EXPECT_EQ(f->getCharCount(), static_cast<int>(Utf8Chars(c.textAfter).size()));
        EXPECT_EQ(f->getCursorPosition(), c.cursorAfter);
        f->setDelegate(nullptr);
        f->detachWithIME();
    }
}

TEST_F(TextFieldTTFTest, RefusalsLeaveTextCountAndCursorAlone)
{
    RecordingTextFieldDelegate delegate;
    TextFieldTTF* f = field();
    f->setDelegate(&delegate);
    ASSERT_TRUE(f->attachWithIME());
    type("abc");
    key(KeyCode::KEY_LEFT_ARROW);
    // The cursor is at 2, before 'c'.
    const std::string before = shown(f);

    delegate.refuseInsert = true;
    delegate.refuseDelete = true;
    type("x");
    // A refused text takes its line end with it.
    type("y\n");
    backspace();
    EXPECT_EQ(f->getString(), "abc");
    EXPECT_EQ(f->getCharCount(), 3);
    EXPECT_EQ(f->getCursorPosition(), 2);
    EXPECT_EQ(shown(f), before);
    // "abc" was offered whole, before refusal was switched on.
    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{"abc", "x", "y"}));
    // The refused backspace still names 'b', the character before position 2.
    EXPECT_EQ(delegate.deleted, (std::vector<std::string>{"b"}));

    // Still attached.
    delegate.refuseInsert = false;
    type("z");
    // Still attached with the cursor at 2, so 'z' goes before 'c'.
    EXPECT_EQ(f->getString(), "abzc");
}

TEST_F(TextFieldTTFTest, LineFeedInsertsWhatPrecedesItAndDetaches)
{
    RecordingTextFieldDelegate delegate;
    TextFieldTTF* f = field();
    f->setDelegate(&delegate);
    ASSERT_TRUE(f->attachWithIME());

    delegate.keepOnLineEnd = true;
    // The text before the line end is inserted and "\n" is offered alone; because the delegate
    // keeps the field attached, the rest, "cd", is dropped.
    type("ab\ncd");
    EXPECT_EQ(f->getString(), "ab");
    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{"ab", "\n"}));
    type("c");
    EXPECT_EQ(f->getString(), "abc");

    delegate.keepOnLineEnd = false;
    // With the line end not kept, the field detaches: the cursor leaves the shown string and 'd'
    // is ignored.
    type("\n");
    EXPECT_EQ(shown(f), "abc");
    type("d");
    EXPECT_EQ(f->getString(), "abc");

    // Without a delegate Enter detaches too.
    f->setDelegate(nullptr);
    ASSERT_TRUE(f->attachWithIME());
    type("\n");
    type("d");
    EXPECT_EQ(f->getString(), "abc");
}

TEST_F(TextFieldTTFTest, SecureEntryShowsBulletsAndKeepsTheTypedText)
{
    TextFieldTTF* f = field();
    // Tag 3 appears in the description checked below.
    f->setTag(3);
    f->setSecureTextEntry(true);
    EXPECT_TRUE(f->isSecureTextEntry());
    ASSERT_TRUE(f->attachWithIME());
    type("pa");
    type(kEAcute);
    type("s");
    // One bullet for each character, including the two-byte one.
    const std::string bullets = std::string(kBullet) + kBullet + kBullet + kBullet;
    EXPECT_EQ(f->getString(), std::string("pa") + kEAcute + "s");
    EXPECT_EQ(shown(f), withCursor(bullets, ""));
    // The description shows what the label shows, never the clear text.
    EXPECT_EQ(f->getDescription(), "<Label | Tag = 3, Label = >" + withCursor(bullets, ""));

    key(KeyCode::KEY_LEFT_ARROW);
    // The cursor moves among the bullets as it does among characters.
    EXPECT_EQ(shown(f), withCursor(std::string(kBullet) + kBullet + kBullet, kBullet));

    f->detachWithIME();
    EXPECT_EQ(shown(f), bullets);
    f->setSecureTextEntry(false);
    // Turning secure entry off shows the kept text again.
    EXPECT_EQ(shown(f), std::string("pa") + kEAcute + "s");
}

TEST_F(TextFieldTTFTest, SetStringMovesTheCursorOnlyWhenTheCountChanges)
{
    TextFieldTTF* f = field();
    ASSERT_TRUE(f->attachWithIME());
    // The count changes from 0 to 4, so the cursor goes to the end.
    f->setString("abcd");
    EXPECT_EQ(f->getCursorPosition(), 4);
    f->setCursorPosition(1);
    // The count is still 4, so the cursor stays at 1.
    f->setString("wxyz");
    EXPECT_EQ(f->getCursorPosition(), 1);
    EXPECT_EQ(shown(f), withCursor("w", "xyz"));
    // The count changes from 4 to 2, so the cursor moves to the end, 2.
    f->setString("pq");
    EXPECT_EQ(f->getCursorPosition(), 2);
    EXPECT_EQ(f->getCharCount(), 2);

    // Beyond the text the position is ignored.
    f->setCursorPosition(3);
    f->setCursorPosition(-1);
    EXPECT_EQ(f->getCursorPosition(), 2);
}

TEST_F(TextFieldTTFTest, IllFormedTextIsKeptWithReplacementCharacters)
{
    const std::string replacement = "\xEF\xBF\xBD";
    TextFieldTTF* f = field();
    ASSERT_TRUE(f->attachWithIME());

    // A byte that cannot start a character becomes one replacement character; the count is 3.
    f->setString("a\xFF" "b");
    EXPECT_EQ(f->getString(), "a" + replacement + "b");
    EXPECT_EQ(f->getCharCount(), 3);
    // The next edit keeps all of it.
    key(KeyCode::KEY_HOME);
    type("x");
    EXPECT_EQ(f->getString(), "xa" + replacement + "b");
    EXPECT_EQ(f->getCursorPosition(), 1);

    // Typed bytes are mended the same way; a zero byte ends the text.
    key(KeyCode::KEY_END);
    // A lead byte with no continuation becomes one replacement character.
    type(std::string("\xC3", 1));
    // The zero byte ends the typed text, so "d" is dropped.
    type(std::string("c\0d", 3));
    EXPECT_EQ(f->getString(), "xa" + replacement + "b" + replacement + "c");
    // x, a, replacement, b, replacement, c.
    EXPECT_EQ(f->getCharCount(), 6);
    EXPECT_EQ(f->getCursorPosition(), 6);
    // The two backspaces remove 'c' and then the second replacement character.
    backspace();
    backspace();
    EXPECT_EQ(f->getString(), "xa" + replacement + "b");
}

TEST_F(TextFieldTTFTest, MaximumLengthDelegateStopsTypingOneShortOfTheMaximum)
{
    // Refuses when the characters held plus the new ones reach 10.
    MaxLengthTextFieldDelegate delegate(10);
    TextFieldTTF* f = field();
    f->setDelegate(&delegate);
    ASSERT_TRUE(f->attachWithIME());

    // 9 + 1 = 10, so 'j', 'k' and 'l' are each refused and the text stops at 'i'.
    for (char c = 'a'; c <= 'l'; ++c)
        type(std::string(1, c));
    EXPECT_EQ(f->getString(), "abcdefghi");
    EXPECT_EQ(f->getCharCount(), 9);

    // Enter keeps the field attached.
    type("\n");
    backspace();
    EXPECT_EQ(f->getString(), "abcdefgh");

    // A paste that does not fit is dropped whole; characters, not bytes, count.
    f->setString("abcd");
    // 4 + 5 = 9 < 10: accepted.
    f->appendString("12345");
    EXPECT_EQ(f->getString(), "abcd12345");
    f->setString("abcde");
    // 5 + 5 = 10 reaches the maximum, so the whole paste is refused.
    f->appendString("12345");
    EXPECT_EQ(f->getString(), "abcde");
    // 5 + 4 = 9 characters fits, though 5 + 8 = 13 bytes would not.
    f->appendString(std::string(kEAcute) + kEAcute + kEAcute + kEAcute);
    EXPECT_EQ(f->getString(), std::string("abcde") + kEAcute + kEAcute + kEAcute + kEAcute);
}

TEST_F(TextFieldTTFTest, DelegateDecidesAttachingAndDetaching)
{
    RecordingTextFieldDelegate delegate;
    TextFieldTTF* first = field();
    TextFieldTTF* second = field("Other");
    first->setDelegate(&delegate);

    delegate.refuseAttach = true;
    // A delegate that returns true refuses the attach, and the placeholder stays.
    EXPECT_FALSE(first->attachWithIME());
    EXPECT_EQ(shown(first), "Name");
    delegate.refuseAttach = false;
    ASSERT_TRUE(first->attachWithIME());
    EXPECT_EQ(shown(first), withCursor("", ""));

    delegate.refuseDetach = true;
    // The first field cannot let go, so the second cannot attach and the typing still reaches the
    // first.
    EXPECT_FALSE(first->detachWithIME());
    EXPECT_FALSE(second->attachWithIME());
    type("a");
    EXPECT_EQ(first->getString(), "a");

    // Another field taking the keyboard detaches the first.
    delegate.refuseDetach = false;
    // A successful attach by the second field detaches the first, whose shown string loses the
    // cursor.
    ASSERT_TRUE(second->attachWithIME());
    EXPECT_EQ(shown(first), "a");
    EXPECT_EQ(shown(second), withCursor("", ""));
    type("b");
    EXPECT_EQ(second->getString(), "b");
    // The first field is no longer attached, so detaching it again fails.
    EXPECT_FALSE(first->detachWithIME());
}

TEST_F(TextFieldTTFTest, DestroyedAttachedFieldReceivesNothingMore)
{
    TextFieldTTF* f = field();
    // The retain keeps the field alive through the pool clear; the release then destroys it while
    // it is still attached.
    f->retain();
    ASSERT_TRUE(f->attachWithIME());
    PoolManager::getInstance()->getCurrentPool()->clear();
    f->release();
    // These inputs go to the dispatcher after the attached field is gone.
    type("a");
    backspace();
    key(KeyCode::KEY_LEFT_ARROW);
    TextFieldTTF* next = field();
    // A new field can still take the keyboard and receive text.
    EXPECT_TRUE(next->attachWithIME());
    type("b");
    EXPECT_EQ(next->getString(), "b");
}
