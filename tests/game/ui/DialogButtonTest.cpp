/*
 * Exercises DialogButton inside dialogs built by UiFixture: check buttons, radio groups, flashing,
 * queued commands, state pictures and saved attributes. A click is simulated by sending a left-up
 * event straight to the button, or by feeding the manager pointer and key input. Commands a button
 * issues are read back with TakeCommandText. The root's Clicks worker adds each click its children
 * report to the shared Received list, so tests compare both the command text and the report order.
 */
#include "game/base/KeyNames.h"
#include "game/ui/CommandBuffer.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

using game::testing::Received;
using game::testing::UiFixture;

namespace {

// Records the clicks its children report: "28 <child's name>".
int32_t clickWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Only button-click reports are logged, and the reporting child's id arrives in p. Every event
    // still goes on to the default worker, so normal handling continues.
    if (event == kEventReport && a == kReportButtonClicked) {
        DialogItem* child = item->manager->FindItem(static_cast<int32_t>(p));
        Received().push_back("28 " + (child ? child->name : std::string("?")));
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// Hook calls logged as item name and argument, emptied in SetUp.
std::vector<std::string> s_hooks;

void recordHook(DialogItem* item, intptr_t argument)
{
    s_hooks.push_back(item->name + " " + std::to_string(argument));
}

class DialogButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.manager.GetWorkers().Add("Clicks", clickWorker);
        // Draining the command text discards anything queued before this test.
        TakeCommandText();
        s_hooks.clear();
    }

    bool Open(const std::string& children)
    {
        // The root uses the Clicks worker, so reports from its buttons reach clickWorker. Other is
        // declared so a create_menu command has a dialog to name.
        ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All" Worker="Clicks">)" + children + "</Box>");
        ui.Declare("Other", 2000, R"(<Other Id="2000"/>)");
        return ui.Load() && ui.manager.OpenDialog("Box");
    }
    DialogButton* Button(const std::string& buttonName, DialogItem* parent = nullptr)
    {
        // Searches the direct children of the parent, or of root 1000 by default. Returns null
        // when the name is absent or the item is not a button.
        DialogItem* item = (parent ? parent : ui.Item(1000))->FindChild(buttonName);
        return item ? item->AsButton() : nullptr;
    }
    void Click(DialogButton* button)
    {
        PointerEvent pointer;
        // A default PointerEvent is enough: only the left-up event is sent, with no press before
        // it.
        button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer), 0);
    }

    UiFixture ui;
};

} // namespace

TEST_F(DialogButtonTest, ACheckButtonTogglesByClickAndStaysCheckedByItsHotKey)
{
    ASSERT_TRUE(Open(R"(<Button Name="Lamp" X="10" Y="10" W="100" H="30" Check="6" Command="on" CommandUnPress="off" Key="f1"/>
<Button Name="Plain" X="10" Y="50" W="100" H="30" Check="6" Command="only"/>)"));
    DialogButton* lamp = Button("Lamp");
    ASSERT_NE(lamp, nullptr);
    // The Check attribute makes Lamp a check button.
    ASSERT_TRUE(lamp->IsCheck());

    // Trace: a click checks it and runs on, the next returns it to Active and runs off, and a
    // third checks it and runs on again. The f1 key then leaves it Checked but runs on once more.
    Click(lamp);
    EXPECT_EQ(lamp->GetState(), DialogButton::kChecked);
    Click(lamp);
    EXPECT_EQ(lamp->GetState(), DialogButton::kActive);
    Click(lamp);
    // The hot key reaches the button through its dialog, which has the focus.
    ui.manager.OnKey(kEventKeyDown, GetKeyCodeByName("f1"));
    EXPECT_EQ(lamp->GetState(), DialogButton::kChecked);
    EXPECT_EQ(TakeCommandText(), "on\noff\non\non\n");

    // Without an unpress command the command runs both ways.
    DialogButton* plain = Button("Plain");
    Click(plain);
    Click(plain);
    // Two clicks check and then uncheck it. With no CommandUnPress given, both run the same
    // command.
    EXPECT_EQ(plain->GetState(), DialogButton::kActive);
    EXPECT_EQ(TakeCommandText(), "only\nonly\n");
    // Each click and the hot key produce one report: four for Lamp and two for Plain.
    EXPECT_EQ(Received(), (std::vector<std::string>{"28 Lamp", "28 Lamp", "28 Lamp", "28 Lamp", "28 Plain",
                                                    "28 Plain"}));
}

TEST_F(DialogButtonTest, InARadioGroupTheOldMemberClicksItselfOutFirst)
{
    ASSERT_TRUE(Open(R"(<Item Name="Group" X="0" Y="0" W="400" H="100" RadioGroup="1">
<Button Name="A" X="10" Y="10" W="100" H="30" Check="6" Command="a_on" CommandUnPress="a_off"/>
<Button Name="B" X="120" Y="10" W="100" H="30" Check="6" Command="b_on" CommandUnPress="b_off"/>
<Button Name="C" X="230" Y="10" W="100" H="30" Command="c"/></Item>)"));
    DialogItem* group = ui.Item(1000)->FindChild("Group");
    ASSERT_NE(group, nullptr);
    DialogButton* a = Button("A", group);
    DialogButton* b = Button("B", group);
    // A is checked first so that the later click on B has a member to release. Its output is then
    // discarded.
    Click(a);
    TakeCommandText();
    Received().clear();

    Click(b);
    // A's report and a_off come before B's, so the old member is unchecked before the new one is
    // checked.
    EXPECT_EQ(Received(), (std::vector<std::string>{"28 A", "28 B"}));
    EXPECT_EQ(TakeCommandText(), "a_off\nb_on\n");
    EXPECT_EQ(a->GetState(), DialogButton::kNormal);
    EXPECT_EQ(b->GetState(), DialogButton::kChecked);

    // A plain button of the group leaves the checked member alone.
    Click(Button("C", group));
    EXPECT_EQ(b->GetState(), DialogButton::kChecked);
}

TEST_F(DialogButtonTest, FlashingShowsTwentyNineTimesAndEndsAfterTwoHundredNinetyFiveTicks)
{
    ASSERT_TRUE(Open(R"(<Button Name="Quests" X="10" Y="10" W="100" H="30" UseHooks="1"/>
<Button Name="Stays" X="10" Y="50" W="100" H="30" FlashEndStateOn="1" TimeToFlash="2" CountFlash="3"/>)"));
    DialogButton* quests = Button("Quests");
    DialogButton* stays = Button("Stays");
    // Quests has UseHooks set, so the hook is stored and is called when its flashing ends.
    quests->SetHook(DialogButton::kHookFlashEnded, recordHook);
    quests->StartFlash();
    stays->StartFlash();

    int shown = 0;
    int endTick = 0;
    bool wasOn = false;
    // Counts each off-to-on change of IsFlashOn as one showing and notes the first tick on which
    // flashing has stopped. 320 ticks leave room past the end at 295.
    for (int tick = 1; tick <= 320; ++tick) {
        if (tick == 100)
            quests->StartFlash(); // no restart while flashing
        // The flashing moves on only through the manager's Update here.
        ui.manager.Update();
        if (quests->IsFlashOn() && !wasOn)
            ++shown;
        wasOn = quests->IsFlashOn();
        if (endTick == 0 && !quests->IsFlashing())
            endTick = tick;
    }
    EXPECT_EQ(shown, 29);
    EXPECT_EQ(endTick, 295);
    EXPECT_FALSE(quests->IsFlashOn());
    // The end hook fires once, with argument 0, despite the second StartFlash at tick 100.
    EXPECT_EQ(s_hooks, (std::vector<std::string>{"Quests 0"}));
    EXPECT_FALSE(stays->IsFlashing());
    // With FlashEndStateOn, the flash stays on after flashing ends.
    EXPECT_TRUE(stays->IsFlashOn());

    // A click ends the flashing.
    quests->StartFlash();
    Click(quests);
    EXPECT_FALSE(quests->IsFlashing());
}

TEST_F(DialogButtonTest, ACommandOpensItsMenuWithTheNextFramesCommandsNotAtOnce)
{
    ASSERT_TRUE(Open(R"(<Button Name="Go" X="10" Y="10" W="100" H="30" Command="create_menu Other"/>
<Button Name="Mute" X="10" Y="50" W="100" H="30"/>)"));
    Click(Button("Go"));
    // The click only queues the command, so the dialog is not open yet.
    EXPECT_FALSE(ui.manager.IsOpen("Other"));
    EXPECT_EQ(TakeCommandText(), "create_menu Other\n");
    // No command: nothing queued, the click is still reported.
    Received().clear();
    Click(Button("Mute"));
    EXPECT_EQ(TakeCommandText(), "");
    EXPECT_EQ(Received(), (std::vector<std::string>{"28 Mute"}));
}

TEST_F(DialogButtonTest, TheStatePictureFollowsThePointerAndTheCheck)
{
    ASSERT_TRUE(Open(R"(<Button Name="Lamp" X="100" Y="100" W="100" H="30" Normal="4" Active="5" Check="6"/>
<Button Name="NoCheckPicture" X="100" Y="200" W="100" H="30" Normal="4" Active="5" Check="0"/>)"));
    DialogButton* lamp = Button("Lamp");
    // GetStatePicture returns the address of one of the button's own pictures, so the test
    // compares pointers.
    EXPECT_EQ(lamp->GetStatePicture(), &lamp->GetPicture(DialogButton::kNormalPicture));
    // (150, 115) lies inside Lamp's rectangle, x 100 to 200 and y 100 to 130, so Lamp becomes
    // Active.
    ui.manager.OnMouseMove(150, 115);
    EXPECT_EQ(lamp->GetState(), DialogButton::kActive);
    EXPECT_EQ(lamp->GetStatePicture(), &lamp->GetPicture(DialogButton::kActivePicture));
    // Pressing and releasing button 0 over Lamp checks it.
    ui.manager.OnMouseButton(0, true);
    ui.manager.OnMouseButton(0, false);
    // Checked with the pointer still over it: the Active picture.
    EXPECT_EQ(lamp->GetState(), DialogButton::kChecked);
    EXPECT_EQ(lamp->GetStatePicture(), &lamp->GetPicture(DialogButton::kActivePicture));
    // (500, 500) is outside every button, so the Check picture shows.
    ui.manager.OnMouseMove(500, 500);
    EXPECT_EQ(lamp->GetState(), DialogButton::kChecked);
    EXPECT_EQ(lamp->GetStatePicture(), &lamp->GetPicture(DialogButton::kCheckPicture));

    // A check button without a Check entry shows Active when checked.
    DialogButton* other = Button("NoCheckPicture");
    // Check="0" still makes a check button. Only the Check picture is missing, so Active stands in
    // for it.
    ASSERT_TRUE(other->IsCheck());
    other->SetChecked();
    EXPECT_EQ(other->GetStatePicture(), &other->GetPicture(DialogButton::kActivePicture));
    other->ClearChecked();
    // Clearing the check returns the button to Normal.
    EXPECT_EQ(other->GetState(), DialogButton::kNormal);
}

TEST_F(DialogButtonTest, LoadAndSaveReadTheButtonsOwnAttributes)
{
    ASSERT_TRUE(Open(R"(<Button Name="Full" X="1" Y="2" W="100" H="30" TextureW="50" TextureH="20" ActiveColorARGB="1 0 1 0" Worker="NoSuchWorker"/>
<Button Name="Half" X="1" Y="40" W="100" H="30" TextureW="50"/>)"));
    DialogButton* full = Button("Full");
    // An unregistered worker name leaves the plain default worker.
    EXPECT_EQ(full->worker, DialogItemDefaultWorker);
    // useHooks is 1 here although Full has no UseHooks attribute.
    EXPECT_EQ(full->useHooks, 1);
    // ActiveColorARGB lists alpha, red, green and blue, so '1 0 1 0' reads back as red 0 and green
    // 1 once the button is Active.
    EXPECT_EQ(full->GetColor().g, 1.0f);
    full->SetState(DialogButton::kActive);
    EXPECT_EQ(full->GetColor().r, 0.0f);
    EXPECT_EQ(full->GetColor().g, 1.0f);

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* saved = document.NewElement("Button");
    // Save writes both texture sizes that were loaded.
    full->Save(saved);
    EXPECT_EQ(saved->IntAttribute("TextureW"), 50);
    EXPECT_EQ(saved->IntAttribute("TextureH"), 20);
    saved->SetAttribute("TextureW", 7);
    saved->SetAttribute("TextureH", 7);
    // Saving Half onto the same element removes both texture attributes, including the 7s set just
    // before, because Half lacks TextureH.
    Button("Half")->Save(saved);
    EXPECT_EQ(saved->Attribute("TextureW"), nullptr);
    EXPECT_EQ(saved->Attribute("TextureH"), nullptr);
}
