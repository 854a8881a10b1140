/*
 * Drives the game client against a scripted test server to check the city's service dialogs: the
 * insurance price list, the disconnect notice, the teleport destination list, and how truncated or
 * malformed destination and question messages are handled. The tests enter the game, open a dialog
 * from a city button or directly, and send server messages with Send or SendBytes. They then wait
 * with Until or Settle for the dialogs to show the result, and read back the client's requests
 * through server.WaitForRequest.
 */
#include "game/base/FormatChecked.h"
#include "game/client/ChatMessages.h"
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/model/Hero.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "tests/game/screens/ServiceBoxesFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::testing::ServiceBoxes;
using game::testing::kCity;

TEST_F(ServiceBoxes, InsurancePricesFollowTheHerosLevelTheThresholdsAndTheMark)
{
    ASSERT_TRUE(EnterGameInCity());
    ASSERT_NO_FATAL_FAILURE(LeftUp(ItemOf("Location", {"Insurance"})));
    ASSERT_TRUE(dialogs().IsOpen("LocInsurance"));
    // Opening the dialog from the city screen leaves that screen's Insurance button checked until
    // the dialog is closed the same way.
    EXPECT_EQ(ItemOf("Location", {"Insurance"})->AsButton()->GetState(), DialogButton::kChecked);
    auto* list = dynamic_cast<DialogList*>(ItemOf("LocInsurance", {"Levels"}));
    ASSERT_NE(list, nullptr);

    // The hero's level is read once and reused by every case's expected price, so it must not
    // change during the loop.
    const double level = Find(kHero)->GetParam(Hero::kLevel);
    // The sample settings: levels up to 80, 90 and 100.
    struct Case {
        // The current cover sent to the client, on the same scale as the thresholds 80, 90 and
        // 100.
        uint8_t insurance;
        uint8_t mark;
        // Base price of each of the three rows before scaling by the level factor; 0 for a row
        // whose threshold is at or below the current cover.
        int32_t prices[3];
        // One character per row, '+' for a row that can be chosen and '-' for one that cannot; in
        // the cases a row is choosable only while its threshold is above the insurance value.
        const char* selectable;
    };
    const Case cases[] = {
        {100, 0, {0, 0, 0}, "---"},
        {85, 0, {0, 20, 50}, "-++"},
        {70, 0, {10, 30, 60}, "+++"},
        // The mark raises the level by 100 (it shows with the next change).
        {75, 1, {10, 30, 60}, "+++"},
        {80, 0, {0, 20, 50}, "-++"},
        {90, 0, {0, 0, 30}, "--+"},
    };
    for (const Case& test : cases) {
        SendInsurance(test.insurance, test.mark);
        // The price multiplier grows by half per level above 1: level 1 without the mark gives (1
        // - 1) * 0.5 + 1 = 1, while level 1 with the mark gives (101 - 1) * 0.5 + 1 = 51, so a
        // base price of 10 is shown as 510.
        const double factor = ((level + (test.mark > 0 ? 100.0 : 0.0)) - 1.0) * 0.5 + 1.0;
        std::string expected;
        const char* keys[] = {"insurance_min", "insurance_mid", "insurance_max"};
        const int32_t thresholds[] = {80, 90, 100};
        // Each row is expected as the localized label filled with its threshold and scaled price,
        // then '+' or '-', then ';'.
        for (int i = 0; i < 3; ++i)
            expected += FormatChecked(Loc(keys[i]), thresholds[i], static_cast<int32_t>(test.prices[i] * factor))
                        + (test.selectable[i] == '+' ? "+" : "-") + ";";
        // The list is rebuilt after the message arrives, so the comparison is polled for up to
        // three seconds instead of checked once.
        EXPECT_TRUE(Until([&] { return Rows(list) == expected; }, std::chrono::seconds(3)))
            << int(test.insurance) << ": " << Rows(list) << " want " << expected;
        // The info line shows the raw insurance value, not a price.
        EXPECT_EQ(Text(ItemOf("LocInsurance", {"Info"})), FormatChecked(Loc("insurance_info"), int32_t{test.insurance}));
    }

    // Buy without a choice sends nothing; then the full cover.
    ClickLocal("LocInsurance", 5);
    // Row 2 is the 100 threshold row, the only one choosable in every case except the first.
    ASSERT_NO_FATAL_FAILURE(SelectRow(list, 2));
    ASSERT_EQ(list->GetSelected(), 2);
    ClickLocal("LocInsurance", 5);
    InsureRequest insure;
    ASSERT_TRUE(server.WaitForRequest(insure));
    // The request carries the chosen row index, not the threshold.
    EXPECT_EQ(insure.level, 2);

    // Closing by the city's button unchecks it again.
    ASSERT_NO_FATAL_FAILURE(LeftUp(ItemOf("Location", {"Insurance"})));
    EXPECT_FALSE(dialogs().IsOpen("LocInsurance"));
    EXPECT_NE(ItemOf("Location", {"Insurance"})->AsButton()->GetState(), DialogButton::kChecked);
}

TEST_F(ServiceBoxes, TheServersDisconnectShowsTheReasonAndLeavesTheGame)
{
    ASSERT_TRUE(EnterGame());
    // After EnterGame the connection state is 4; the server's close must bring it back to 0.
    ASSERT_EQ(client().connectionState, 4);
    // The close reason 0 is expected to produce the server-stop text in the Disconnect dialog.
    server.Close(address, 0);
    ASSERT_TRUE(Until([&] { return dialogs().IsOpen("Disconnect"); }));
    EXPECT_EQ(Text(ItemOf("Disconnect", {"Text"})), Loc("DISCONNECT_REASON_SERVER_STOP"));
    EXPECT_EQ(client().connectionState, 0);
    // Leaving the game also resets the interface to no view.
    EXPECT_EQ(client().interface.viewMode, Interface::kViewNone);
}

TEST_F(ServiceBoxes, TheDestinationListShowsPricesAgainstTheMoneyAndSendsTheChoice)
{
    ASSERT_TRUE(EnterGameInCity());
    ASSERT_NO_FATAL_FAILURE(LeftUp(ItemOf("Location", {"Teleport"})));
    ASSERT_TRUE(dialogs().IsOpen("LocTeleportBeforeLocation"));
    EXPECT_EQ(ItemOf("Location", {"Teleport"})->AsButton()->GetState(), DialogButton::kChecked);
    GetTeleportLocationsRequest ask;
    ASSERT_TRUE(server.WaitForRequest(ask));
    // Opened from the city button, the request names no teleport.
    EXPECT_FALSE(ask.hasTeleport);

    TeleportLocationsMessage destinations;
    // Each entry gives a name, a destination id, the money price and a second price; the names
    // carry format specifiers and control bytes that must reach the rows unchanged.
    destinations.destinations = {
        {"Avalon %s%n", -5, static_cast<int32_t>(kHeroMoney), 0},
        {"Closed\x01\x1b[0m", 3, 10, 0},
        {"Far", -7, static_cast<int32_t>(kHeroMoney) + 1, 0},
        {"Regls", -9, 0, 4},
    };
    Send(destinations);
    auto* list = dynamic_cast<DialogList*>(ItemOf("LocTeleportBeforeLocation", {"List"}));
    ASSERT_TRUE(Until([&] { return list->GetRowCount() == 4; }, std::chrono::seconds(3)));
    // Only the entry with a positive id is marked not choosable; the one costing one more than the
    // hero's money is still choosable.
    EXPECT_EQ(Rows(list), "Avalon %s%n+;Closed\x01\x1b[0m-;Far+;Regls+;");

    auto shown = [&](const char* name) {
        DialogItem* item = ItemOf("LocTeleportBeforeLocation", {name});
        // Hidden items read as "hidden", so each case checks visibility and text together.
        return item->IsVisible() ? item->AsText()->GetSourceText() : std::string("hidden");
    };
    const std::string label = Loc("teleport_price");
    const std::string label1 = Loc("teleport_price1");
    struct Case {
        int32_t row;
        std::string money, label, money1, label1;
    };
    // A price within the hero's money shows plain, one above it is wrapped in the red colour
    // markup, and an entry with no money price hides the first pair and shows the second price
    // instead.
    const Case cases[] = {
        {0, "1000", label, "hidden", "hidden"},
        {2, "\\c<245 100 100>1001\\b", label, "hidden", "hidden"},
        // No regls at all: the second price warns.
        {3, "hidden", "hidden", "\\c<245 100 100>4\\b", label1},
    };
    for (const Case& test : cases) {
        ASSERT_NO_FATAL_FAILURE(SelectRow(list, test.row));
        EXPECT_EQ(shown("NeedMoney"), test.money) << test.row;
        EXPECT_EQ(shown("NeedMoneyText"), test.label) << test.row;
        EXPECT_EQ(shown("NeedMoney1"), test.money1) << test.row;
        EXPECT_EQ(shown("NeedMoneyText1"), test.label1) << test.row;
    }
    // Row 3 is still selected from the last case, so this sends destination -9.
    ClickLocal("LocTeleportBeforeLocation", 8);
    TeleportToLocationRequest go;
    ASSERT_TRUE(server.WaitForRequest(go));
    EXPECT_EQ(go.destinationId, -9);
    EXPECT_FALSE(go.hasTeleport);

    // From the action button: the teleport is named.
    dialogs().CloseDialog("LocTeleportBeforeLocation");
    EXPECT_NE(ItemOf("Location", {"Teleport"})->AsButton()->GetState(), DialogButton::kChecked);
    // Passing the city's handle as the dialog parameter makes the next request name that teleport.
    ASSERT_TRUE(dialogs().OpenDialog("LocTeleportBeforeLocation", static_cast<intptr_t>(Find(kCity)->GetHandle())));
    ASSERT_TRUE(server.WaitForRequest(ask, 1));
    EXPECT_TRUE(ask.hasTeleport);
    EXPECT_EQ(ask.teleportId, kCity);
    Send(destinations);
    // Reopening the dialog builds new items, so the list pointer is looked up again.
    list = dynamic_cast<DialogList*>(ItemOf("LocTeleportBeforeLocation", {"List"}));
    ASSERT_TRUE(Until([&] { return list->GetRowCount() == 4; }, std::chrono::seconds(3)));
    // A destination that cannot be chosen sends nothing; then Far.
    ASSERT_NO_FATAL_FAILURE(SelectRow(list, 1));
    // Row 1 is the positive-id entry that cannot be chosen; the request waited for below must
    // carry Far's id, not this one.
    ClickLocal("LocTeleportBeforeLocation", 8);
    ASSERT_NO_FATAL_FAILURE(SelectRow(list, 2));
    ClickLocal("LocTeleportBeforeLocation", 8);
    ASSERT_TRUE(server.WaitForRequest(go, 1));
    EXPECT_EQ(go.destinationId, -7);
    EXPECT_TRUE(go.hasTeleport);
    EXPECT_EQ(go.teleportId, kCity);
}

TEST_F(ServiceBoxes, BrokenDestinationAndQuestionMessagesLeaveTheScreensUsable)
{
    ASSERT_TRUE(EnterGameInCity());
    ASSERT_NO_FATAL_FAILURE(LeftUp(ItemOf("Location", {"Teleport"})));
    auto* list = dynamic_cast<DialogList*>(ItemOf("LocTeleportBeforeLocation", {"List"}));
    ASSERT_NE(list, nullptr);

    // 255 announced, two in the body: the two are listed.
    TeleportLocationsMessage two;
    two.destinations = {{"One", -1, 5, 0}, {"Two", -2, 0, 5}};
    game::testing::MessageBytes bytes = game::testing::BytesOf(two);
    // Overwrites the announced entry count so it exceeds the two entries actually in the body.
    bytes[1] = 255;
    SendBytes(bytes);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Rows(list), "One+;Two+;");

    // Cut at every length: only whole entries are listed.
    TeleportLocationsMessage three;
    three.destinations = {{"%s%s%n", -1, 5, 0}, {"\x01\x02", -2, 0, 5}, {"Three", -3, 1, 1}};
    const game::testing::MessageBytes whole = game::testing::BytesOf(three);
    // Every prefix shorter than the whole message is sent on a freshly reopened dialog, so rows
    // from one attempt cannot carry over into the next.
    for (size_t length = 1; length < whole.size(); ++length) {
        dialogs().CloseDialog("LocTeleportBeforeLocation");
        ASSERT_TRUE(dialogs().OpenDialog("LocTeleportBeforeLocation"));
        list = dynamic_cast<DialogList*>(ItemOf("LocTeleportBeforeLocation", {"List"}));
        SendBytes(game::testing::MessageBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_TRUE(Settle()) << length;
        // Fewer than three rows means the cut-off third entry, and any partly read one, was never
        // added.
        EXPECT_LT(list->GetRowCount(), 3) << length;
    }

    ScriptQuestionMessage question;
    question.question = true;
    question.scriptId = 5;
    question.text = "%s%n\x01";
    question.title = "%n";
    const game::testing::MessageBytes asked = game::testing::BytesOf(question);
    // No prefix of the question may open the question box; only the complete message below does.
    for (size_t length = 1; length < asked.size(); ++length) {
        SendBytes(game::testing::MessageBytes(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_TRUE(Settle()) << length;
        EXPECT_FALSE(dialogs().IsOpen("QuestionMsgSmall")) << length;
    }
    Send(question);
    ASSERT_TRUE(Until([&] { return dialogs().IsOpen("QuestionMsgSmall"); }, std::chrono::seconds(3)));
    // The question box opens over the city screen without closing it.
    EXPECT_TRUE(dialogs().IsOpen("Location"));
}
