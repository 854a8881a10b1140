#include "game/ui/CommandBuffer.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextRuns.h"
#include "tests/game/ui/WidgetGLFixture.h"

#include "engine/2d/Label.h"

#include <gtest/gtest.h>

using game::testing::PixelNear;
using game::testing::Received;
using game::testing::WidgetGLTest;

namespace {

constexpr int kPixels = 20;

std::string colorOf(const DialogTextRuns& runs, size_t index)
{
    const engine::Color4B color = runs.GetRunLabel(index)->getTextColor();
    return std::to_string(color.r) + " " + std::to_string(color.g) + " " + std::to_string(color.b) + " "
        + std::to_string(color.a);
}

// Every run's text, "|" between them.
std::string runTexts(const DialogTextRuns& runs)
{
    std::string texts;
    for (size_t i = 0; i < runs.GetRunCount(); ++i)
        texts += (i ? "|" : "") + runs.GetRunText(i);
    return texts;
}

// The width a piece measures in the sample font, as the wrapping counts it.
int32_t widthOf(const std::string& piece)
{
    engine::Label* label = engine::Label::createWithTTF(piece, "fonts/DejaVuSans.ttf", kPixels);
    return label ? static_cast<int32_t>(label->getContentSize().width) : -1;
}

class DialogTextGL : public WidgetGLTest {
protected:
    // A text "T" of the given attributes (size 20 unless they give one).
    DialogText* OpenText(const std::string& attributes)
    {
        const std::string size = attributes.find("Size=") == std::string::npos ? "Size=\"20\" " : "";
        if (!OpenBox("<Text Name=\"T\" " + size + attributes + "/>"))
            return nullptr;
        DialogItem* item = Child("T");
        return item ? item->AsText() : nullptr;
    }
};

} // namespace

TEST_F(DialogTextGL, AnEmptyTextHasNoRunsAndNoExtent)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="200" H="40")");
    ASSERT_NE(text, nullptr);
    text->Relayout();
    EXPECT_EQ(text->GetRuns().GetRunCount(), 0u);
    EXPECT_EQ(text->GetTextExtent().width, 0.0f);
    EXPECT_EQ(text->GetTextExtent().height, 0.0f);
}

TEST_F(DialogTextGL, WrappingBreaksBeforeTheFirstPieceThatNoLongerFits)
{
    // Room for "Hello," and its blank, not for "world".
    const int32_t width = widthOf("Hello,") + widthOf(" ") + 1;
    ASSERT_GT(widthOf("world"), 1);
    DialogText* text = OpenText(R"(X="10" Y="10" W=")" + std::to_string(width) + R"(" H="100" WordWrap="1" Align="LEFT" VAlign="TOP")");
    ASSERT_NE(text, nullptr);
    text->SetText("Hello, world");
    text->Relayout();
    EXPECT_EQ(text->GetSourceText(), "Hello, \\nworld");
    ASSERT_EQ(runTexts(text->GetRuns()), "Hello, |world");
    EXPECT_EQ(text->GetRuns().GetRunOffset(1).y, static_cast<float>(kPixels));
    EXPECT_EQ(text->GetRuns().GetRunOffset(1).x, 0.0f);
    // Line breaks are markup: the shown count holds only the letters.
    EXPECT_EQ(text->GetCharCount(false), 12);

    // A word wider than the box stays whole, on a line of its own.
    text->w = 10;
    text->SetText("Extraordinary");
    EXPECT_EQ(text->GetSourceText(), "Extraordinary");
    text->SetText("a Extraordinary");
    EXPECT_EQ(text->GetSourceText(), "a \\nExtraordinary");
}

// With BreakWords a piece wider than the box goes in as heads that fit
// their lines, every letter kept in order; a link stays whole, since a cut
// one would open another address.
TEST_F(DialogTextGL, BreakWordsBreaksAWordWiderThanTheBoxBetweenLettersButNotALink)
{
    const int32_t width = 100;
    DialogText* text = OpenText(R"(X="10" Y="10" W="100" H="400" WordWrap="1" BreakWords="1" Align="LEFT" VAlign="TOP")");
    ASSERT_NE(text, nullptr);
    for (const std::string& shown : {std::string("Extraordinarily_unbroken_words_of_a_long_talk"),
                                     std::string("a Extraordinarily_unbroken_words_of_a_long_talk, and more")}) {
        SCOPED_TRACE(shown);
        text->SetReadyText(shown);
        text->Relayout();
        const DialogTextRuns& runs = text->GetRuns();
        EXPECT_GE(runs.GetRunCount(), 3u);
        std::string joined;
        for (size_t line = 0; line < runs.GetRunCount(); ++line) {
            joined += runs.GetRunText(line);
            EXPECT_LE(runs.GetRunLabel(line)->getContentSize().width, static_cast<float>(width))
                << runs.GetRunText(line);
        }
        EXPECT_EQ(joined, shown);
    }
    const std::string link = "http://korvant.example/a/long/path/that/goes/on";
    ASSERT_GT(widthOf(link), width);
    text->SetReadyText(link);
    text->Relayout();
    EXPECT_EQ(runTexts(text->GetRuns()), link);
}

// A wrapped line is one label: what that label draws must fit the box, and
// the line must not have had room for the next line's first word. Counting
// a piece by where its letters end left out every blank, so lines came out
// wider than the box by a blank per word.
TEST_F(DialogTextGL, WrappedLinesAreAsWideAsTheirLabelsDraw)
{
    const std::string words = "The robot keeps its shield up, and its pilot: the odds are low; still a "
                              "win is a win! Go on, it's late in the day.";
    DialogText* text = OpenText(R"(X="10" Y="10" W="90" H="400" WordWrap="1" Align="LEFT" VAlign="TOP")");
    ASSERT_NE(text, nullptr);
    for (const int32_t width : {90, 157, 240, 333}) {
        SCOPED_TRACE(width);
        text->w = width;
        text->SetReadyText(words);
        text->Relayout();
        const DialogTextRuns& runs = text->GetRuns();
        ASSERT_GT(runs.GetRunCount(), 1u);
        for (size_t line = 0; line < runs.GetRunCount(); ++line) {
            const std::string shown = runs.GetRunText(line);
            EXPECT_LE(runs.GetRunLabel(line)->getContentSize().width, static_cast<float>(width)) << shown;
            if (line + 1 == runs.GetRunCount())
                continue;
            const std::string next = runs.GetRunText(line + 1);
            const std::string firstWord = next.substr(0, next.find_first_of(" ,.;:!?'\"") + 1);
            EXPECT_GT(widthOf(shown + firstWord), width) << "\"" << firstWord << "\" had room after \"" << shown
                                                         << "\"";
        }
    }
}

// A run that ends in a blank keeps it: the next run begins where the blank
// ends, as in one label of the whole line.
TEST_F(DialogTextGL, ARunEndingInABlankKeepsItsBlankBeforeTheNextRun)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40" Align="LEFT")");
    ASSERT_NE(text, nullptr);
    text->SetText("Money: \\c<250 80 80>500");
    text->Relayout();
    ASSERT_EQ(runTexts(text->GetRuns()), "Money: |500");
    engine::Label* whole = engine::Label::createWithTTF("Money: 500", "fonts/DejaVuSans.ttf", kPixels);
    engine::Label* number = engine::Label::createWithTTF("500", "fonts/DejaVuSans.ttf", kPixels);
    ASSERT_TRUE(whole && number);
    // Where "500" begins in the whole line: its width less the number's.
    const float expected = whole->getContentSize().width - number->getContentSize().width;
    EXPECT_NEAR(text->GetRuns().GetRunOffset(1).x, expected, 0.5f);
    EXPECT_GT(text->GetRuns().GetRunOffset(1).x, static_cast<float>(widthOf("Money:")) + 2.0f);
}

TEST_F(DialogTextGL, ColourEscapesPushAndPopOnAStackOfSixtyFour)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40" Align="LEFT")");
    ASSERT_NE(text, nullptr);
    text->SetColor(engine::Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    text->SetText("\\c<250 80 80>red\\bwhite");
    text->Relayout();
    ASSERT_EQ(runTexts(text->GetRuns()), "red|white");
    EXPECT_EQ(colorOf(text->GetRuns(), 0), "250 80 80 255");
    EXPECT_EQ(colorOf(text->GetRuns(), 1), "255 255 255 255");

    // A pop with nothing pushed keeps the base colour.
    text->SetColor(engine::Color4F(0.0f, 1.0f, 0.0f, 1.0f));
    text->SetText("\\bgreen");
    text->Relayout();
    ASSERT_EQ(runTexts(text->GetRuns()), "green");
    EXPECT_EQ(colorOf(text->GetRuns(), 0), "0 255 0 255");

    // The 65th push takes the 64th's place: a pop then shows the 63rd.
    std::string pushes;
    for (int i = 1; i <= 65; ++i)
        pushes += "\\c<" + std::to_string(i) + " 0 0>";
    text->SetText(pushes + "x\\by");
    text->Relayout();
    ASSERT_EQ(runTexts(text->GetRuns()), "x|y");
    EXPECT_EQ(colorOf(text->GetRuns(), 0), "65 0 0 255");
    EXPECT_EQ(colorOf(text->GetRuns(), 1), "63 0 0 255");

    // Fewer than three numbers: the missing ones are 0; a fourth is ignored.
    text->SetText("\\c<200>a\\c<1 2 3 4>b");
    text->Relayout();
    EXPECT_EQ(colorOf(text->GetRuns(), 0), "200 0 0 255");
    EXPECT_EQ(colorOf(text->GetRuns(), 1), "1 2 3 255");
}

TEST_F(DialogTextGL, ALinkIsARunOfItsOwnInTheLinkColour)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="600" H="40" Align="LEFT")");
    ASSERT_NE(text, nullptr);
    text->SetReadyText("see http://example.com/a now");
    text->Relayout();
    ASSERT_EQ(runTexts(text->GetRuns()), "see |http://example.com/a| now");
    EXPECT_EQ(colorOf(text->GetRuns(), 0), "255 255 255 255");
    EXPECT_EQ(colorOf(text->GetRuns(), 1), "65 105 225 255");
    EXPECT_EQ(colorOf(text->GetRuns(), 2), "255 255 255 255");
    // Runs follow each other along the line.
    EXPECT_GT(text->GetRuns().GetRunOffset(1).x, 0.0f);
    EXPECT_GT(text->GetRuns().GetRunOffset(2).x, text->GetRuns().GetRunOffset(1).x);
}

TEST_F(DialogTextGL, MaskingAndReplacingChangeOnlyWhatIsShown)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40" Pass="1")");
    ASSERT_NE(text, nullptr);
    // Three two-byte letters: one asterisk per byte.
    text->SetReadyText("\xD0\xB6\xD0\xB6\xD0\xB6");
    text->Relayout();
    EXPECT_EQ(text->GetShownText(), "******");
    EXPECT_EQ(runTexts(text->GetRuns()), "******");
    EXPECT_EQ(text->GetSourceText(), "\xD0\xB6\xD0\xB6\xD0\xB6");

    // A character changed by one entry is changed again by a later one.
    text->pass = false;
    text->SetReplace(TextReplace("ab", "ba"));
    text->SetReadyText("abc");
    text->Relayout();
    EXPECT_EQ(text->GetShownText(), "aac");
    text->SetReplace(TextReplace("", "x"));
    EXPECT_FALSE(text->replaceEnabled);
}

TEST_F(DialogTextGL, SetTextOfFortySevenCharactersBeginningXmlBuildsAMenu)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40")");
    ASSERT_NE(text, nullptr);
    const std::string shown = R"(<?xml version="1.0"?><Item Name="DynamicMen"/>)";
    const std::string menu = R"(<?xml version="1.0"?><Item Name="DynamicMenu"/>)";
    ASSERT_EQ(shown.size(), 46u);
    ASSERT_EQ(menu.size(), 47u);

    text->SetText(shown);
    EXPECT_EQ(text->GetSourceText(), shown);
    EXPECT_EQ(ui->Item(1000)->FindChild("DynamicMenu"), nullptr);

    text->SetText(menu);
    EXPECT_EQ(text->GetSourceText(), "");
    EXPECT_NE(ui->Item(1000)->FindChild("DynamicMenu"), nullptr);

    // The menu's Text becomes the asking text's, formatted as SetText does;
    // a fetched one is shown as it stands.
    const std::string titled = R"(<?xml version="1.0"?><Item Name="DynamicMenu" Text="Pick: 5%%%%"/>)";
    text->SetText(titled);
    EXPECT_EQ(text->GetSourceText(), "Pick: 5%");
    ui->manager.BuildDynamicMenu(text, R"(<Item Name="DynamicMenu" Text="%s of 5%%"/>)",
                                 DialogManager::MenuSource::Fetched);
    EXPECT_EQ(text->GetSourceText(), "%s of 5%");
    // Also for a text no longer live, which gets no menu.
    ui->manager.DestroyItem(text);
    EXPECT_FALSE(ui->manager.BuildDynamicMenu(text, R"(<Item Name="DynamicMenu" Text="Gone"/>)"));
    EXPECT_EQ(text->GetSourceText(), "Gone");
}

TEST_F(DialogTextGL, FormatsAreCheckedAndReadyTextsAreNeverFormats)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="600" H="40")");
    ASSERT_NE(text, nullptr);
    // The first formatting leaves "%%", the copy after it shows one.
    text->SetText("%d(%.2f%%%%)", 12, 3.5);
    EXPECT_EQ(text->GetSourceText(), "12(3.50%)");
    // A template that does not fit its arguments shows both as they are.
    text->SetText("%s", 12);
    EXPECT_EQ(text->GetSourceText(), "%s [12]");
    text->SetText("Nothing %d here");
    EXPECT_EQ(text->GetSourceText(), "Nothing %d here");
    // Appending formats once: "%%" shows one sign, "%%%%" two.
    text->ClearText();
    text->AppendText("%d%% ", 50);
    text->AppendText("%%%%");
    EXPECT_EQ(text->GetSourceText(), "50% %%");

    TakeCommandText();
    const std::string menu = R"(<?xml version="1.0"?><Item Name="DynamicMenu" Command="q1"/>)";
    ASSERT_EQ(menu.size(), 60u);
    for (const std::string& ready : {std::string("100% %s %n %x"), std::string("%99999999d"), menu}) {
        text->SetReadyText(ready);
        EXPECT_EQ(text->GetSourceText(), ready);
    }
    EXPECT_EQ(ui->Item(1000)->FindChild("DynamicMenu"), nullptr);
    EXPECT_EQ(TakeCommandText(), "");
    text->AppendReadyText(" 50%%");
    EXPECT_EQ(text->GetSourceText(), menu + " 50%");

    // Longer texts are cut, never inside a letter.
    std::string longText(2045, 'a');
    longText += "\xD0\xB6\xD0\xB6";
    text->SetReadyText(longText);
    EXPECT_EQ(text->GetSourceText(), std::string(2045, 'a'));
}

TEST_F(DialogTextGL, CountsLeaveMarkupOutOfTheShownBytes)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40")");
    ASSERT_NE(text, nullptr);
    text->AppendColor(engine::Color4F(1.0f, 0.0f, 0.0f, 1.0f));
    text->AppendText("ab");
    EXPECT_EQ(text->GetSourceText(), "\\c<255 0 0>ab");
    EXPECT_EQ(text->GetCharCount(false), 2);
    EXPECT_EQ(text->GetCharCount(true), 13);
    text->AppendNewLine();
    EXPECT_EQ(text->GetCharCount(false), 2);
    EXPECT_EQ(text->GetCharCount(true), 15);
    text->ClearText();
    EXPECT_EQ(text->GetCharCount(true), 0);
}

TEST_F(DialogTextGL, ACentredTextWiderThanItsBoxIsRightAlignedOnlyWhenClipped)
{
    DialogText* text = OpenText(R"(X="100" Y="10" W="40" H="40" InnerBorderW="2" Align="CENTER")");
    ASSERT_NE(text, nullptr);
    text->SetText("A rather long line of text");
    text->Relayout();
    const int32_t textW = static_cast<int32_t>(text->GetTextExtent().width);
    ASSERT_GT(textW, 36);
    EXPECT_EQ(text->GetOrigin().x, static_cast<float>(100 + 40 / 2 - textW / 2));

    text->SetViewport(DialogRect{100.0f, 10.0f, 40.0f, 40.0f});
    text->Relayout();
    EXPECT_EQ(text->GetOrigin().x, static_cast<float>(100 + 2 + (36 - textW)));
}

TEST_F(DialogTextGL, UnterminatedEscapesEndAtTheEndOfTheText)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40")");
    ASSERT_NE(text, nullptr);
    for (const std::string& source : {std::string("ab\\c<12 3"), std::string("ab\\c"), std::string("ab\\")}) {
        text->SetReadyText(source);
        text->Relayout();
        EXPECT_EQ(text->GetSourceText(), source);
        EXPECT_EQ(runTexts(text->GetRuns()), "ab") << source;
        EXPECT_EQ(text->GetCharCount(true), static_cast<int32_t>(source.size())) << source;
    }
    // A backslash hides itself; a second one begins an escape of its own.
    text->SetReadyText("a\\xb\\\\nc");
    text->Relayout();
    EXPECT_EQ(runTexts(text->GetRuns()), "axb|c");
}

TEST_F(DialogTextGL, DeleteCharAndDeleteLineEditTheSourceAndRedoTheCounts)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40")");
    ASSERT_NE(text, nullptr);
    text->SetReadyText("a\xD0\xB6" "b");
    text->DeleteChar(1);
    EXPECT_EQ(text->GetSourceText(), "ab");
    EXPECT_EQ(text->GetCharCount(false), 2);
    text->DeleteChar(2);
    EXPECT_EQ(text->GetSourceText(), "ab");
    // Not UTF-8: nothing changes.
    text->SetReadyText("a\xFF");
    text->DeleteChar(0);
    EXPECT_EQ(text->GetSourceText(), "a\xFF");

    text->SetReadyText("one\\ntwo\\nthree\\n");
    EXPECT_EQ(text->GetLineCount(), 4u);
    text->DeleteLine(1);
    EXPECT_EQ(text->GetSourceText(), "one\\nthree\\n");
    // The last two lines: the empty one after the last break, then "three".
    text->DeleteLine(text->GetLineCount() - 1);
    text->DeleteLine(text->GetLineCount() - 1);
    EXPECT_EQ(text->GetSourceText(), "one");
    text->DeleteLine(5);
    EXPECT_EQ(text->GetSourceText(), "one");
    text->DeleteLine(0);
    EXPECT_EQ(text->GetLineCount(), 0u);
}

TEST_F(DialogTextGL, ARelayoutInTheSameSizeMakesNoLabelAndANewSizeRebuilds)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40")");
    ASSERT_NE(text, nullptr);
    text->SetText("one \\c<255 0 0>two");
    text->Relayout();
    const uint64_t made = DialogTextRuns::LabelsCreated();
    text->Relayout();
    text->SetText("three \\c<0 255 0>four");
    text->Relayout();
    EXPECT_EQ(DialogTextRuns::LabelsCreated(), made);
    EXPECT_EQ(runTexts(text->GetRuns()), "three |four");

    text->SetFont(0, 30);
    text->Relayout();
    EXPECT_EQ(DialogTextRuns::LabelsCreated(), made + 2);
    EXPECT_EQ(text->GetRuns().GetRunLabel(0)->getTTFConfig().fontSize, 30);
}

TEST_F(DialogTextGL, AFontIndexOutsideTheListUsesTheFirstFont)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40" Font="99")");
    ASSERT_NE(text, nullptr);
    text->SetText("word");
    text->Relayout();
    ASSERT_EQ(text->GetRuns().GetRunCount(), 1u);
    EXPECT_EQ(text->GetLabelFont().file, ui->manager.GetFonts()[0].name);
}

TEST_F(DialogTextGL, LoadReadsTheFontAlignmentTextAndColour)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="40" FontSet="Big" Font="3" Align="RIGHT" VAlign="BOTTOM" Text="no_such_key" ColorARGB="1 0.5 0 1" ReplaceSrc="^" ReplaceDst="%")");
    ASSERT_NE(text, nullptr);
    // An 800 by 600 window takes the set's sd pair; Font is not read then.
    EXPECT_EQ(text->fontIndex, 1);
    EXPECT_EQ(text->size, 16);
    EXPECT_EQ(text->align, DialogText::kAlignRight);
    EXPECT_EQ(text->vAlign, DialogText::kVAlignBottom);
    EXPECT_EQ(text->GetSourceText(), "no_such_key");
    EXPECT_TRUE(text->replaceEnabled);
    ASSERT_EQ(text->GetRuns().GetRunCount(), 1u);
    // Opened: laid out in the colour read after the text.
    EXPECT_EQ(colorOf(text->GetRuns(), 0), "127 0 255 255");
}

TEST_F(DialogTextGL, DropLinesToFitKeepsTheNewestLines)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="50")");
    ASSERT_NE(text, nullptr);
    text->SetText("1\\n2\\n3\\n4");
    text->Relayout();
    text->DropLinesToFit();
    EXPECT_EQ(text->GetSourceText(), "3\\n4");
    EXPECT_LE(text->GetTextExtent().height, 50.0f);
}

// Dropping the oldest lines changes nothing of those kept: the last line
// shows the same runs in the same colours, whatever colours the dropped
// lines left pushed.
TEST_F(DialogTextGL, DroppedLinesLeaveTheColoursOfTheKeptLines)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="30" Align="LEFT" VAlign="TOP")");
    ASSERT_NE(text, nullptr);
    std::string overflow;
    for (int i = 1; i <= 65; ++i)
        overflow += "\\c<" + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + ">";
    const std::string cases[] = {
        // A message wrapped over lines, its colour set on the first.
        "\\c<250 80 80>red and wrapped\\nstill red\\b",
        // Nested colours, the inner one popped on the kept line.
        "\\c<250 80 80>a\\c<80 250 80>b\\nc\\b d\\b",
        // Popped before the break.
        "\\c<250 80 80>a\\b\\nplain",
        // Over two dropped lines.
        "\\c<250 80 80>a\\n\\c<80 250 80>b\\nc\\b d",
        // A backslash before the escape's backslash hides only itself.
        "\\\\c<250 80 80>x\\ny",
        // The sixty-fifth push replaces the top, the pop shows the 63rd.
        overflow + "\\bx\\ny",
    };
    for (const std::string& source : cases) {
        SCOPED_TRACE(source);
        text->SetReadyText(source);
        text->Relayout();
        const DialogTextRuns& runs = text->GetRuns();
        const float lastLine = runs.GetRunOffset(runs.GetRunCount() - 1).y;
        std::vector<std::string> before;
        for (size_t run = 0; run < runs.GetRunCount(); ++run) {
            if (runs.GetRunOffset(run).y == lastLine)
                before.push_back(runs.GetRunText(run) + ": " + colorOf(runs, run));
        }
        text->DropLinesToFit();
        ASSERT_EQ(text->GetLineCount(), 1u) << text->GetSourceText();
        std::vector<std::string> after;
        for (size_t run = 0; run < runs.GetRunCount(); ++run)
            after.push_back(runs.GetRunText(run) + ": " + colorOf(runs, run));
        EXPECT_EQ(after, before);
    }
}

// The chat display's round at every line: appended, laid out, the oldest
// dropped until the rest fits. A label made lives until the end of the
// frame whatever happens to it, so a burst of lines in one frame may not
// make labels in proportion to the lines.
TEST_F(DialogTextGL, ALineAddedAndTheOldestDroppedAtEveryLayoutMakeNoLabelPerLine)
{
    DialogText* text = OpenText(R"(X="10" Y="10" W="400" H="70" Align="LEFT" VAlign="TOP")");
    ASSERT_NE(text, nullptr);
    const auto add = [&](int n) {
        if (text->GetCharCount(true) > 0)
            text->AppendNewLine();
        text->AppendReadyText("\\c<255 200 0>Ann: \\bline " + std::to_string(n));
        text->Relayout();
        text->DropLinesToFit();
    };
    for (int n = 0; n < 10; ++n)
        add(n);
    const uint64_t made = DialogTextRuns::LabelsCreated();
    for (int n = 10; n < 1000; ++n)
        add(n);
    EXPECT_LE(DialogTextRuns::LabelsCreated() - made, 16u);
    // The newest lines, each piece in its colour on its own line.
    const DialogTextRuns& runs = text->GetRuns();
    EXPECT_EQ(runTexts(runs), "Ann: |line 997|Ann: |line 998|Ann: |line 999");
    for (size_t run = 0; run < runs.GetRunCount(); ++run) {
        EXPECT_EQ(colorOf(runs, run), run % 2 == 0 ? "255 200 0 255" : "255 255 255 255") << run;
        EXPECT_EQ(runs.GetRunOffset(run).y, static_cast<float>(kPixels * static_cast<int>(run / 2))) << run;
    }
}

TEST_F(DialogTextGL, TheMarkupsColoursReachTheScreen)
{
    DialogText* text = OpenText(R"(X="100" Y="100" W="600" H="100" Size="40" Align="LEFT")");
    ASSERT_NE(text, nullptr);
    text->SetText("\\c<250 80 80>RED\\bWHITE");
    text->Relayout();
    const std::vector<uint8_t> frame = DrawFrame();
    ASSERT_EQ(text->GetRuns().GetRunCount(), 2u);

    // Each run's box (window pixels from the bottom) holds pixels of its
    // colour and none of the other's.
    auto holds = [&](size_t run, int r, int g, int b) {
        const engine::Rect box = text->GetRuns().GetRunLabel(run)->getBoundingBox();
        for (int y = static_cast<int>(box.origin.y); y < static_cast<int>(box.origin.y + box.size.height); ++y) {
            for (int x = static_cast<int>(box.origin.x); x < static_cast<int>(box.origin.x + box.size.width); ++x) {
                if (PixelNear(gl->pixelAt(frame, x, y), r, g, b, 12))
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(holds(0, 250, 80, 80));
    EXPECT_FALSE(holds(0, 255, 255, 255));
    EXPECT_TRUE(holds(1, 255, 255, 255));
    EXPECT_FALSE(holds(1, 250, 80, 80));
}

TEST_F(DialogTextGL, ALongPressOnARunOpensTheChatOptionsWhichCloseWithoutCommands)
{
    ui->Declare("ChatOption", 2000, R"(<ChatOption Id="2000" Worker="Recorder"/>)");
    DialogText* text = OpenText(R"(X="100" Y="100" W="400" H="40" Align="LEFT")");
    ASSERT_NE(text, nullptr);
    text->SetText("hello");
    text->Relayout();
    const engine::Rect box = text->GetRuns().GetRunLabel(0)->getBoundingBox();
    const int x = static_cast<int>(box.origin.x + box.size.width / 2);
    const int y = kHeight - static_cast<int>(box.origin.y + box.size.height / 2);

    ui->manager.OnMouseMove(x, y);
    ui->manager.OnMouseButton(0, true);
    Received().clear();
    ui->host.clock += 400;
    ui->manager.Update();
    EXPECT_FALSE(ui->manager.IsOpen("ChatOption"));
    const std::vector<std::string>& seen = Received();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "2000 1 0"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "2000 3 0"), seen.end());

    // Off the runs nothing opens.
    ui->manager.OnMouseButton(0, false);
    ui->manager.OnMouseMove(x + 300, y);
    ui->manager.OnMouseButton(0, true);
    Received().clear();
    ui->host.clock += 400;
    ui->manager.Update();
    for (const std::string& line : Received())
        EXPECT_EQ(line.rfind("2000", 0), std::string::npos) << line;
}
