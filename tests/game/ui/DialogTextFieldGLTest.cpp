/*
 * GL-backed tests for DialogTextField: length limits on typing and pasting, secure fields, keys
 * that give up the focus, and defaults with no style. Each test opens a Box of text fields through
 * WidgetGLTest. It feeds characters through the window view's onChar and Ctrl chords through the
 * dialog manager's OnKey. It then checks the field's text, its engine::TextFieldTTF input, the
 * clipboard and the report lines in Received().
 */
#include "game/ui/DialogTextField.h"
#include "tests/game/ui/WidgetGLFixture.h"

#include "engine/2d/TextFieldTTF.h"
#include "engine/base/EventKeyboard.h"
#include "engine/platform/GLViewImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using game::testing::Received;
using game::testing::WidgetGLTest;

namespace {

using KeyCode = engine::EventKeyboard::KeyCode;

// The int form of an engine key code, as OnKey takes it.
int32_t code(KeyCode key)
{
    return static_cast<int32_t>(key);
}

// Counts countEnter calls; the Enter test resets it after setting the hook.
int s_enterHooks = 0;

void countEnter(DialogItem*, intptr_t)
{
    ++s_enterHooks;
}

class DialogTextFieldGL : public WidgetGLTest {
protected:
    DialogTextField* Field(const std::string& fieldName) const
    {
        DialogItem* item = Child(fieldName);
        return item ? item->AsTextField() : nullptr;
    }
    // Types the text as the window would: one character event each.
    void Type(const char* text)
    {
        // One onChar per byte, cast through unsigned char so bytes above 127 stay positive.
        for (const char* c = text; *c; ++c)
            gl->view()->onChar(static_cast<unsigned char>(*c));
    }
    // A key with Ctrl held, through the dialog manager.
    void CtrlKey(KeyCode key)
    {
        // Ctrl goes down before the key and comes up after it, so the key is seen with Ctrl held.
        ui->manager.OnKey(kEventKeyDown, code(KeyCode::KEY_LEFT_CTRL));
        ui->manager.OnKey(kEventKeyDown, code(key));
        ui->manager.OnKey(kEventKeyUp, code(key));
        ui->manager.OnKey(kEventKeyUp, code(KeyCode::KEY_LEFT_CTRL));
    }
    std::string Clipboard() const
    {
        const char* text = engine::GetClipboardString();
        // A null clipboard reads as empty so comparisons stay on std::string.
        return text ? text : "";
    }
};

} // namespace

TEST_F(DialogTextFieldGL, TypingAndPastingStopBelowMaxLength)
{
    ASSERT_TRUE(OpenBox(R"(<TextField Name="Name" X="100" Y="100" W="300" H="30" FontSet="Default" MaxLength="10"/>
<TextField Name="One" X="100" Y="200" W="300" H="30" FontSet="Default" MaxLength="0"/>)"));
    DialogTextField* field = Field("Name");
    ASSERT_NE(field, nullptr);
    engine::TextFieldTTF* input = field->GetInput();
    ASSERT_NE(input, nullptr);

    // Typed into the window while the field holds the focus.
    ui->manager.SetFocus(field->id);
    Type("abcdefghij");
    // Only nine of the ten letters stay: the length must remain below MaxLength.
    EXPECT_EQ(field->GetText(), "abcdefghi");
    // A line feed is refused; the field stays attached.
    EXPECT_TRUE(field->onTextFieldInsertText(input, "\n", 1));
    Type("\n");
    Type("\b");
    EXPECT_EQ(field->GetText(), "abcdefghi");

    // 4 + 5 bytes fit under 10; 5 + 5 do not.
    engine::SetClipboardString("12345");
    field->SetText("abcd");
    // A paste is taken whole or not at all: 4 + 5 = 9 goes in, 5 + 5 = 10 leaves the text
    // unchanged.
    CtrlKey(KeyCode::KEY_V);
    EXPECT_EQ(field->GetText().size(), 9u);
    EXPECT_NE(field->GetText().find("12345"), std::string::npos);
    field->SetText("abcde");
    CtrlKey(KeyCode::KEY_V);
    EXPECT_EQ(field->GetText(), "abcde");

    // Characters, not bytes, count while typing.
    field->SetText("\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6");
    // Eight two-byte letters are 16 bytes but 8 characters, below 10, so x is accepted and the
    // result is false.
    EXPECT_FALSE(field->onTextFieldInsertText(input, "x", 1));

    DialogTextField* one = Field("One");
    // MaxLength 0 is read as 1, and since the length must stay below it, even one character is
    // refused.
    EXPECT_EQ(one->maxLength, 1);
    EXPECT_TRUE(one->onTextFieldInsertText(one->GetInput(), "x", 1));
}

TEST_F(DialogTextFieldGL, ASecureFieldShowsAMaskAndNeverReachesTheClipboard)
{
    ASSERT_TRUE(OpenBox(R"(<TextField Name="Password" X="100" Y="100" W="300" H="30" FontSet="Default" Secure="true"/>
<TextField Name="Login" X="100" Y="200" W="300" H="30" FontSet="Default" Secure="0"/>)"));
    DialogTextField* password = Field("Password");
    ASSERT_NE(password, nullptr);
    password->SetText("hunter2");
    EXPECT_EQ(password->GetText(), "hunter2");
    const std::string& shown = password->GetInput()->engine::Label::getString();
    // GetText gives the real text while the label shows a non-empty mask without it.
    EXPECT_EQ(shown.find("hunter2"), std::string::npos);
    EXPECT_FALSE(shown.empty());

    engine::SetClipboardString("before");
    ui->manager.SetFocus(password->id);
    // Copying from the secure field leaves the clipboard as it was.
    CtrlKey(KeyCode::KEY_C);
    EXPECT_EQ(Clipboard(), "before");
    // Pasting into it stays.
    CtrlKey(KeyCode::KEY_V);
    EXPECT_EQ(password->GetText(), "hunter2before");

    DialogTextField* login = Field("Login");
    login->SetText("player1");
    ui->manager.SetFocus(login->id);
    // Secure 0 reads as off, so copying works.
    CtrlKey(KeyCode::KEY_C);
    EXPECT_EQ(Clipboard(), "player1");
}

TEST_F(DialogTextFieldGL, EnterEscapeAndTabGiveTheFocusUpAndTellTheParent)
{
    ASSERT_TRUE(OpenBox(R"(<TextField Name="Chat" X="100" Y="100" W="300" H="30" FontSet="Default" UseHooks="1"/>)"));
    DialogTextField* field = Field("Chat");
    ASSERT_NE(field, nullptr);
    field->SetHook(DialogTextField::kHookEnter, countEnter);
    s_enterHooks = 0;
    const struct {
        KeyCode key;
        std::string report;
        int hooks;
    } cases[] = {
        {KeyCode::KEY_ENTER, "1000 22 24", 1},
        {KeyCode::KEY_KP_ENTER, "1000 22 24", 2},
        {KeyCode::KEY_ESCAPE, "1000 22 25", 2},
        {KeyCode::KEY_TAB, "1000 22 26", 2},
    };
    for (const auto& c : cases) {
        // Each key took the focus away, so it is given back before the next case.
        ui->manager.SetFocus(field->id);
        // Cleared so the search below sees only this key's reports.
        Received().clear();
        ui->manager.OnKey(kEventKeyDown, code(c.key));
        EXPECT_EQ(ui->manager.focusedId, 0) << c.report;
        const std::vector<std::string>& seen = Received();
        EXPECT_NE(std::find(seen.begin(), seen.end(), c.report), seen.end()) << c.report;
        EXPECT_EQ(s_enterHooks, c.hooks) << c.report;
    }
}

TEST_F(DialogTextFieldGL, WithoutAStyleTheTextIsTransparentAndTheInputSitsOnTheItem)
{
    ASSERT_TRUE(OpenBox(R"(<TextField Name="Plain" X="100" Y="150" W="300" H="30" FontSet="Default" PlaceHolderKey="enter_name" Align="LEFT" VAlign="TOP"/>
<TextField Name="NoFont" X="100" Y="300" W="300" H="30"/>)"));
    DialogTextField* field = Field("Plain");
    ASSERT_NE(field, nullptr);
    engine::TextFieldTTF* input = field->GetInput();
    ASSERT_NE(input, nullptr);
    // With no style neither colour is set, so both alphas stay 0.
    EXPECT_EQ(input->getTextColor().a, 0);
    EXPECT_EQ(input->getColorSpaceHolder().a, 0);
    EXPECT_EQ(input->getPlaceHolder(), "enter_name");
    EXPECT_EQ(input->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_EQ(input->getVerticalAlignment(), engine::TextVAlignment::TOP);
    EXPECT_FLOAT_EQ(input->getPosition().x, 100.0f);
    // The engine counts y from the window's bottom, so item Y 150 becomes kHeight - 150.
    EXPECT_FLOAT_EQ(input->getPosition().y, static_cast<float>(kHeight - 150));

    // No font set: no input, and the text operations do nothing.
    DialogTextField* noFont = Field("NoFont");
    EXPECT_EQ(noFont->GetInput(), nullptr);
    noFont->SetText("x");
    EXPECT_EQ(noFont->GetText(), "");

    // The input goes with the dialog.
    ui->manager.CloseDialog("Box");
    // Closing the dialog drops the input, and GetInput then returns nullptr.
    EXPECT_EQ(field->GetInput(), nullptr);
}
