/*
 * Tests for how DialogStyles reads button, image, text and text-field styles and how ApplyStyle
 * dresses items with them. Each test appends a Styles section to the fixture's index, declares a
 * Box of children, and loads and opens it. The test then checks the parsed style tables from
 * GetStyles() and the items' pictures, colours, font sets and sprites. Other checks cover picture
 * choice by closest size, entries dropped for falling outside the shaders list, and styles given
 * to items of other kinds.
 */
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogStyles.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

using game::testing::UiFixture;

namespace {

// A slider as far as styles see it: a button of another kind code.
class SliderLike : public DialogButton {
public:
    using DialogButton::DialogButton;
    // Keeps every button member but reports the slider kind, so the test shows ApplyStyle deciding
    // by GetType rather than by class.
    uint32_t GetType() const override { return kKindSlider; }
};

class DialogStylesTest : public ::testing::Test {
protected:
    // The fixture's interface with these styles and a Box of these children.
    bool Open(const std::string& styles, const std::string& children)
    {
        // Appends to the fixture's index rather than replacing it, so its other sections stay.
        ui.index += "<Styles>" + styles + "</Styles>";
        ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All">)" + children + "</Box>");
        // The && skips opening when the load fails.
        return ui.Load() && ui.manager.OpenDialog("Box");
    }
    DialogItem* Child(const std::string& childName) const { return ui.Item(1000)->FindChild(childName); }

    UiFixture ui;
};

} // namespace

TEST_F(DialogStylesTest, TheClosestPictureWinsAndTheFirstOfEqualsStays)
{
    // 1440 by 1080: scale 1.8, so a 100 by 30 button is 180 by 54 pixels.
    ui.host.width = 1440;
    ui.host.height = 1080;
    ui.index += R"(<Styles><Buttons><Style Name="three" Normal="1 2 3"/><Style Name="two" Normal="1 2"/></Buttons></Styles>)";
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All"><Button Name="Three" W="100" H="30" Style="three"/><Button Name="Two" W="100" H="30" Style="two"/></Box>)");
    ASSERT_TRUE(ui.Load());
    // Sizes as if measured: 160 by 48, 200 by 60, 180 by 54.
    DialogStyles& styles = ui.manager.GetStyles();
    // Indexed by entry - 1: entry 3 matches the 180 by 54 target exactly, while entries 1 and 2
    // are each off by 20 by 6.
    const float sizes[3][2] = {{160.0f, 48.0f}, {200.0f, 60.0f}, {180.0f, 54.0f}};
    for (const char* styleName : {"three", "two"}) {
        // Overwrites each choice's measured size, so the pick depends only on these numbers.
        for (StyleImageChoice& choice : styles.buttons[styleName].normal) {
            choice.w = sizes[choice.entry - 1][0];
            choice.h = sizes[choice.entry - 1][1];
        }
    }
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // Three takes the exact match, entry 3; Two's entries tie, and the first listed, entry 1,
    // stays.
    EXPECT_EQ(Child("Three")->AsButton()->GetPictureEntry(DialogButton::kNormalPicture), 3);
    EXPECT_EQ(Child("Two")->AsButton()->GetPictureEntry(DialogButton::kNormalPicture), 1);

    StyleImageList empty;
    // An empty list gives entry 0.
    EXPECT_EQ(PickClosestImage(engine::Size(10.0f, 10.0f), empty, ui.manager.GetShaders()), 0);
}

TEST_F(DialogStylesTest, EntriesOutsideTheShadersListAreDroppedWhenRead)
{
    std::string shaders = "<Shaders>";
    for (int i = 0; i < 50; ++i)
        shaders += R"(<Resource Name="ui/panel"/>)";
    ui.index = R"(<Dialogs RootDir="ui/d/"></Dialogs>)" + shaders + "</Shaders>";
    ui.index += R"(<Styles><Images><Style Name="one" Sprite="3 999"/><Style Name="mixed" Sprite="0 -1 x 50 51"/><Style Sprite="1"/></Images></Styles>)";
    // 'one' keeps 3 and drops 999; 'mixed' drops 0, -1, the non-number and 51, keeping only 50.
    ASSERT_TRUE(ui.Load());
    DialogStyles& styles = ui.manager.GetStyles();
    ASSERT_EQ(styles.images["one"].sprite.size(), 1u);
    EXPECT_EQ(styles.images["one"].sprite[0].entry, 3);
    ASSERT_EQ(styles.images["mixed"].sprite.size(), 1u);
    EXPECT_EQ(styles.images["mixed"].sprite[0].entry, 50);
    // A style without a name is ignored.
    EXPECT_EQ(styles.images.size(), 2u);
}

TEST_F(DialogStylesTest, AStyleDefinedTwiceGrowsItsListsAndTakesTheLaterValues)
{
    // Three definitions of x: their Normal entries add up to two, the second's active colour
    // survives the third, and the third's green replaces the first's red.
    ASSERT_TRUE(Open(R"(<Buttons><Style Name="x" Normal="1" ColorARGB="255 255 0 0"/><Style Name="x" Normal="2" ActiveColorARGB="255 0 0 255"/><Style Name="x" ColorARGB="255 0 255 0"/></Buttons>)",
                     R"(<Button Name="B" W="100" H="30" Style="x" ColorARGB="1 1 1 1"/>)"));
    ButtonStyle& style = ui.manager.GetStyles().buttons["x"];
    EXPECT_EQ(style.normal.size(), 2u);
    EXPECT_TRUE(style.hasActiveColor);
    ASSERT_TRUE(style.hasColor);
    EXPECT_EQ(style.color.g, 1.0f);
    EXPECT_EQ(style.color.r, 0.0f);

    // The style wins over the element's own colour.
    DialogButton* button = Child("B")->AsButton();
    EXPECT_EQ(button->GetColor().g, 1.0f);
    EXPECT_EQ(button->GetColor().r, 0.0f);
    // The active state switches to the style's active colour, blue.
    button->SetState(DialogButton::kActive);
    EXPECT_EQ(button->GetColor().b, 1.0f);
}

TEST_F(DialogStylesTest, OnlyTheExactClassesTakeStyles)
{
    ASSERT_TRUE(Open(R"(<Buttons><Style Name="b" Normal="1" Active="2" ColorARGB="255 255 0 0" FontSet="Big"/></Buttons>)", ""));
    // Built by hand and styled directly, outside any dialog.
    SliderLike slider(ui.manager);
    slider.w = 100;
    slider.h = 30;
    ApplyStyle(ui.manager.GetStyles(), &slider, "b");
    // Entry 0, a green of 1 and the default size show the slider kind took nothing from style b.
    EXPECT_EQ(slider.GetPictureEntry(DialogButton::kNormalPicture), 0);
    EXPECT_EQ(slider.GetColor().g, 1.0f);
    EXPECT_EQ(slider.size, DialogText::kDefaultSize);

    DialogItem plain(ui.manager);
    ApplyStyle(ui.manager.GetStyles(), &plain, "b");
    // A plain item is left as a plain item.
    EXPECT_EQ(plain.GetType(), DialogItem::kKindItem);
}

TEST_F(DialogStylesTest, TextAndImageStylesDressTheirItems)
{
    // Big has a single sd pair, font 1 at size 16.
    ui.dir.write("ui/fonts.xml", R"(<FontSet><Set Name="Big"><sd Font="1" Size="16"/></Set></FontSet>)");
    // No style called nothing is defined in either group.
    ASSERT_TRUE(Open(R"(<Texts><Style Name="label" ColorARGB="255 255 0 0" FontSet="Big" PlaceHolder="3"/></Texts><Images><Style Name="panel" Sprite="3"/></Images>)",
                     R"(<Text Name="T" W="100" H="30" Size="9" Style="label"/><Text Name="Plain" W="100" H="30" Size="9" Style="nothing"/>
<Image Name="Styled" W="64" H="64" Shader="1" Style="panel"/><Image Name="Undefined" W="64" H="64" Shader="1" Style="nothing"/>)"));
    DialogText* text = Child("T")->AsText();
    EXPECT_EQ(text->GetColor().r, 1.0f);
    EXPECT_EQ(text->GetColor().g, 0.0f);
    // The set's pair for a window 600 high.
    EXPECT_EQ(text->fontIndex, 1);
    EXPECT_EQ(text->size, 16);
    // An undefined style leaves a text's looks alone...
    EXPECT_EQ(Child("Plain")->AsText()->size, 9);
    EXPECT_EQ(Child("Plain")->AsText()->GetColor().g, 1.0f);

    // ...and clears an image.
    EXPECT_EQ(Child("Styled")->AsImage()->GetSpriteNames(), "ui/panel");
    // The style's sprite entry becomes the image's shader index and decides its sprite name.
    EXPECT_EQ(Child("Styled")->AsImage()->shader, 3);
    EXPECT_EQ(Child("Undefined")->AsImage()->GetSpriteNames(), "");
}

TEST_F(DialogStylesTest, TextFieldStylesSetTheColoursAndFontSetAlways)
{
    // holder has only a placeholder colour; full has a text colour, a FontSet and a PlaceHolder
    // entry.
    ASSERT_TRUE(Open(R"(<TextFields><Style Name="holder" ColorHolderARGB="255 10 20 30"/><Style Name="full" ColorARGB="128 1 2 3" FontSet="Default" PlaceHolder="3"/></TextFields>)",
                     R"(<TextField Name="Holder" W="100" H="30" FontSet="Small" Style="holder"/>
<TextField Name="Full" W="100" H="30" Style="full"/><TextField Name="Undefined" W="100" H="30" FontSet="Small" Sprite="ui/icon" Style="nothing"/>)"));
    DialogTextField* holder = Child("Holder")->AsTextField();
    // No ColorARGB: the text is transparent.
    EXPECT_EQ(holder->textColor.a, 0);
    EXPECT_EQ(holder->placeHolderColor.r, 10);
    EXPECT_EQ(holder->placeHolderColor.b, 30);
    EXPECT_EQ(holder->placeHolderColor.a, 255);
    // The style's FontSet is set even when it has none, clearing the element's Small.
    EXPECT_EQ(holder->fontSet, "");

    DialogTextField* full = Child("Full")->AsTextField();
    EXPECT_EQ(full->textColor.r, 1);
    EXPECT_EQ(full->textColor.a, 128);
    EXPECT_EQ(full->fontSet, "Default");
    // PlaceHolder 3 sets the field's sprite to the name that entry gives.
    EXPECT_EQ(full->sprite, "ui/panel");

    DialogTextField* undefined = Child("Undefined")->AsTextField();
    // An undefined style still clears the font set but keeps the element's own Sprite.
    EXPECT_EQ(undefined->fontSet, "");
    EXPECT_EQ(undefined->sprite, "ui/icon");
}
