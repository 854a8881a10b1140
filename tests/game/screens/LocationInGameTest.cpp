/*
 * Drives the location (city) screen through scripted server messages inside a running game.
 * ScriptCity creates a town with a name, a greeting and a services mask. Replaced builds
 * entity-replaced messages that move the player's robot or other heroes into or out of a holder.
 * The readers turn the Location dialog's items into plain strings, so each test compares text. The
 * tests cover which service buttons appear, how service dialogs take turns, how the hero list
 * follows arrivals and departures, what closes the screen, and that broken or unknown messages
 * leave the screen as it was.
 */
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/model/ItemPlace.h"
#include "game/screens/LocationScreen.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "tests/game/screens/InGameFixture.h"

#include <gtest/gtest.h>

#include <string>

using game::testing::InGameTest;

namespace {

constexpr uint32_t kLocationCity = 60;
constexpr uint32_t kMarket = 61;
constexpr uint32_t kMarketPrototype = 501;
constexpr uint32_t kOtherRobot = 8;
constexpr uint32_t kOtherHero = 1008;
// These bits map to the Shop and Research buttons in the services table.
constexpr uint32_t kShopAndResearch = 0x2 | 0x1000;
// A greeting that would do harm as a format.
const char* const kGreeting = "Welcome, %s%n%x 100%";

// The player in game beside a city that offers the given services; the
// robot enters it with EnterCity.
class LocationInGame : public InGameTest {
protected:
    // The default place is cell 20,20. The lambda writes the active state with the city's name and
    // place, then the greeting, two zero values and the services mask. The order must match what
    // the client reads for a town.
    void ScriptCity(uint32_t services, const game::testing::NewPlace& place = At(20, 20))
    {
        Script(game::testing::Created(kLocationCity, game::testing::kTown, [&](netkit::BitStream& out) {
            game::testing::WriteActiveState(out, "Avalon", place);
            BitStreamWriteString(out, kGreeting);
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(services);
        }));
    }

    // 108: the entity moves into the holder's contents (0: into the world).
    static game::testing::MessageBytes Replaced(uint32_t entity, uint32_t holder)
    {
        EntityReplacedMessage replaced;
        replaced.entityId = entity;
        replaced.place.container = holder;
        // Holder kind 0 and slot -1 are written for every move; only the entity and the holder
        // change between calls.
        replaced.place.kind = 0;
        replaced.place.slot = -1;
        return game::testing::BytesOf(replaced);
    }

    // Moves the player's robot into the city. Returns false if the Location dialog never opens
    // within FramesUntil's limit, or if Settle fails.
    bool EnterCity()
    {
        SendBytes(Replaced(kRobot, kLocationCity));
        return FramesUntil([&] { return dialogs().IsOpen("Location"); }) && Settle();
    }

    DialogItem* Item(const char* name) { return ItemOf("Location", {name}); }
    DialogButton* Button(const char* name)
    {
        DialogItem* item = Item(name);
        // Null when the item is missing or is not a button, so callers can test for it.
        return item ? item->AsButton() : nullptr;
    }
    std::string Shown(const char* name)
    {
        DialogItem* item = Item(name);
        // "(none)" stands for a missing item or a non-text item, so a comparison with it fails and
        // the failure shows why.
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    std::string Heroes()
    {
        // dynamic_cast gives null for an item that is not a list; that case reads as "(none)".
        auto* list = dynamic_cast<DialogList*>(Item("HeroList"));
        if (!list)
            return "(none)";
        std::string rows;
        for (int32_t i = 0; i < list->GetRowCount(); ++i)
            rows += list->GetRowText(i) + ";";
        return rows;
    }
    // The buttons in view, each with "*" when checked.
    std::string Buttons()
    {
        std::string shown;
        const LocationService* services = GetLocationServices();
        // Walks the services table in its own order, so the string follows the screen's order.
        // Buttons that are hidden or disabled are left out.
        for (int i = 0; i < LocationServiceCount(); ++i) {
            DialogButton* button = Button(services[i].button);
            if (button && button->IsVisible() && button->IsEnabled())
                shown += std::string(shown.empty() ? "" : " ") + services[i].button
                         + (button->GetState() == DialogButton::kChecked ? "*" : "");
        }
        return shown;
    }
    // Everything the screen shows, and which dialogs are open.
    std::string Screen()
    {
        std::string open;
        // The open dialogs come first, each followed by a space, then the shown fields joined by "
        // | ", ending with the view mode as a number.
        for (const char* dialog : {"Location", "InvCargo", "LocShop", "LocResearch", "ConvertMoney1"})
            open += dialogs().IsOpen(dialog) ? std::string(dialog) + " " : "";
        return open + "| " + Shown("NameCity") + " | " + Shown("Salutation") + " | " + Shown("Money") + " | "
               + Heroes() + " | " + Buttons() + " | view " + std::to_string(client().interface.viewMode);
    }
    void Click(const char* name)
    {
        DialogButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        // A default pointer event is passed by address through Call as an intptr_t, with the
        // left-button-up event, the way a real release would reach the button.
        PointerEvent pointer;
        button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
};

} // namespace

TEST_F(LocationInGame, EnteringACityShowsItAndOnlyTheServicesItOffers)
{
    ScriptCity(kShopAndResearch);
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    // The player in the game but not in the city: the screen stays closed.
    EXPECT_FALSE(dialogs().IsOpen("Location"));

    ASSERT_TRUE(EnterCity());
    // Entering the city also opens the cargo dialog beside the screen.
    EXPECT_TRUE(dialogs().IsOpen("InvCargo"));
    EXPECT_EQ(client().interface.viewMode, Interface::kViewLocation);
    EXPECT_EQ(Shown("NameCity"), "Avalon");
    // The greeting is shown exactly as the server sent it, with its % sequences left untouched.
    EXPECT_EQ(Shown("Salutation"), kGreeting);
    EXPECT_EQ(Shown("Money"), std::to_string(kHeroMoney));
    EXPECT_EQ(Heroes(), "");
    // A mask of 0x2|0x1000 gives Shop and Research; ChangeMoney1 appears for every mask, as
    // LocationServices' cases show.
    EXPECT_EQ(Buttons(), "Shop Research ChangeMoney1");

    // The money follows every tick, though the screen hears nothing of it.
    EntityChangedMessage changed;
    changed.entityId = kHero;
    netkit::BitStream fields;
    fields.WriteCompressed(uint32_t{750});
    netkit::BitStream out;
    // An entity-changed message for the hero, carrying 750 in its field data, is sent straight
    // from the server, with no message to the screen.
    changed.Write(out, 0x400, 0, &fields);
    server.Send(out, address);
    // Polls over frames, since the message is processed during a later frame.
    EXPECT_TRUE(FramesUntil([&] { return Shown("Money") == "750"; }));
}

TEST_F(LocationInGame, OneServiceIsOpenAtATimeAndItsButtonClosesIt)
{
    ScriptCity(kShopAndResearch);
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());

    Click("Shop");
    EXPECT_TRUE(dialogs().IsOpen("LocShop"));
    EXPECT_EQ(Buttons(), "Shop* Research ChangeMoney1");

    // Another service takes the shop's place.
    Click("Research");
    EXPECT_FALSE(dialogs().IsOpen("LocShop"));
    EXPECT_TRUE(dialogs().IsOpen("LocResearch"));
    EXPECT_EQ(Buttons(), "Shop Research* ChangeMoney1");

    Click("Shop");
    EXPECT_TRUE(dialogs().IsOpen("LocShop"));
    EXPECT_FALSE(dialogs().IsOpen("LocResearch"));
    Click("Shop");
    EXPECT_FALSE(dialogs().IsOpen("LocShop"));
    EXPECT_EQ(Buttons(), "Shop Research ChangeMoney1");

    // The money conversion opens beside whatever is open and stays.
    Click("Research");
    Click("ChangeMoney1");
    Click("ChangeMoney1");
    EXPECT_TRUE(dialogs().IsOpen("ConvertMoney1"));
    EXPECT_TRUE(dialogs().IsOpen("LocResearch"));
    EXPECT_EQ(Buttons(), "Shop Research* ChangeMoney1");
}

TEST_F(LocationInGame, HeroesComeAndGoAndOnlyThePlayersRobotLeavingClosesTheScreen)
{
    ScriptCity(kShopAndResearch);
    ScriptPlayer();
    // The other robot starts inside the city; its hero starts inside that robot, so it is not yet
    // in the city's list.
    ScriptRobot(kOtherRobot, In(kLocationCity), "Other");
    ScriptHero(kOtherHero, In(kOtherRobot));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());
    EXPECT_EQ(Heroes(), "");

    // The hero moves straight into the city's contents, and the list picks it up by its name.
    SendBytes(Replaced(kOtherHero, kLocationCity));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heroes(), "Pilot;");

    // Another robot leaving for the world keeps the screen open and leaves the hero already listed
    // where it is.
    SendBytes(Replaced(kOtherRobot, 0));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(dialogs().IsOpen("Location"));
    EXPECT_EQ(Heroes(), "Pilot;");

    SendBytes(Replaced(kOtherHero, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heroes(), "");

    // A service and the conversion are opened first, so the check below shows that they close
    // along with the screen.
    Click("Shop");
    Click("ChangeMoney1");
    ASSERT_TRUE(dialogs().IsOpen("LocShop"));
    SendBytes(Replaced(kRobot, 0));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(dialogs().IsOpen("Location"));
    EXPECT_FALSE(dialogs().IsOpen("LocShop"));
    // The cargo the screen opened goes with it.
    EXPECT_FALSE(dialogs().IsOpen("InvCargo"));
    // Leaving puts the view back on the world, with the Game dialog open.
    EXPECT_EQ(client().interface.viewMode, Interface::kViewWorld);
    EXPECT_TRUE(dialogs().IsOpen("Game"));
}

TEST_F(LocationInGame, TruncatedOrUnknownReplacementsChangeNothingShown)
{
    ScriptCity(kShopAndResearch);
    // The shop stays open while it waits for its attachment.
    Script(game::testing::Created(kMarket, kMarketPrototype, [](netkit::BitStream& out) {
        game::testing::WriteLocationState(out, "Market", In(kLocationCity), false);
    }));
    ScriptPlayer();
    // A second hero is placed directly in the city, so it is listed from the start.
    ScriptHero(kOtherHero, In(kLocationCity));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());
    Click("Shop");
    // Snapshot of everything shown, taken with the shop open, to compare against after the bad
    // messages.
    const std::string before = Screen();
    EXPECT_EQ(Heroes(), "Pilot;");

    // Each would take someone out of the city if it were whole.
    for (uint32_t leaving : {kRobot, kOtherHero}) {
        const game::testing::MessageBytes whole = Replaced(leaving, 0);
        // Every prefix shorter than the whole message, from 1 byte up to size-1, is sent on its
        // own.
        for (size_t length = 1; length < whole.size(); ++length)
            SendBytes(game::testing::MessageBytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    }
    // 999 names no known entity: first as the mover, then as the holder for the robot and for the
    // hero.
    SendBytes(Replaced(999, kLocationCity));
    SendBytes(Replaced(kRobot, 999));
    SendBytes(Replaced(kOtherHero, 999));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Screen(), before);

    // Still in working order.
    SendBytes(Replaced(kOtherHero, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heroes(), "");
    Click("Shop");
    EXPECT_FALSE(dialogs().IsOpen("LocShop"));
}
