// The city's shops and storehouses in game: the services open from the city
// screen, attach to the server's service locations and show what it sends;
// every request is read by the test server with its record.

#include "game/client/ChatMessages.h"
#include "game/client/EntityMessages.h"
#include "game/model/ItemPlace.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogText.h"
#include "tests/game/screens/InventoryScreensFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace inventory_testing;

namespace {

// Server ids of the city, its service locations, the items and the robots used in the scripted
// world.
constexpr uint32_t kShopScreensCity = 60;
constexpr uint32_t kShop = 61;
constexpr uint32_t kHullYard = 62;
constexpr uint32_t kKnife = 30;
constexpr uint32_t kNeedles = 31;
constexpr uint32_t kCell = 32;
constexpr uint32_t kOwnStored = 33;
constexpr uint32_t kCommonStored = 34;
constexpr uint32_t kScoutHull = 70;
constexpr uint32_t kHaulerHull = 71;
constexpr uint32_t kStoredRobot = 80;
// Prototypes of the sample set.
constexpr uint32_t kShopScreensMarketPrototype = 501;
// Prototypes the scripted items are created with; knife and needles also get an extra field in
// ItemCreated.
constexpr uint32_t kKnifePrototype = 1000;
constexpr uint32_t kNeedlePrototype = 1001;
constexpr uint32_t kCellPrototype = 1002;
constexpr uint32_t kHullYardPrototype = 1010;
constexpr uint32_t kStallPrototype = 1011;
constexpr uint32_t kHaulerPrototype = 741;
// The city's services bits.
constexpr uint32_t kServiceShop = 0x2;
constexpr uint32_t kServiceHulls = 0x4;
constexpr uint32_t kServiceStoreHouse = 0x20;
constexpr uint32_t kServiceRobotStore = 0x40;
constexpr uint32_t kServiceOwnStoreHouse = 0x8000;
// Local ids.
constexpr int32_t kShopNext = 31;
// Local ids of items inside the service dialogs, looked up with Local.
constexpr int32_t kRobotCounter = 8;
constexpr int32_t kModelView = 9;
constexpr int32_t kRobotName = 20;
constexpr int32_t kRobotClass = 47;
constexpr int32_t kRobotPrevious = 10;
constexpr int32_t kRobotNext = 11;
// Shared by the hull shop, where it buys the shown hull, and the robot storehouse, where it uses
// the shown robot.
constexpr int32_t kBuyOrUse = 12;
constexpr int32_t kSell = 13;
// The confirm button of both RobotBuyConfirm and RobotSellConfirm.
constexpr int32_t kConfirm = 4;

// Fixture on top of InventoryScreens that scripts a city with chosen service bits, its service
// locations and items, and wraps the city screen's buttons and the dialogs' slots for the tests
// below.
class ShopScreens : public InventoryScreens {
protected:
    // The city's server id.
    uint32_t city = kShopScreensCity;

    // Writes the city's created message in the order the client reads it: active state, welcome
    // text, two zero fields and finally the services mask that the tests vary.
    void ScriptCity(uint32_t services)
    {
        Script(game::testing::Created(city, game::testing::kTown, [&](netkit::BitStream& out) {
            game::testing::WriteActiveState(out, "Avalon", At(20, 20));
            BitStreamWriteString(out, "Welcome");
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(services);
        }));
    }
    // A service location inside the city.
    void ScriptService(uint32_t id, uint32_t prototype, const std::string& name)
    {
        // The location is placed inside the fixture's current city, so city must be set before
        // this is called.
        Script(game::testing::Created(id, prototype, [&](netkit::BitStream& out) {
            game::testing::WriteLocationState(out, name, In(city), false);
        }));
    }
    // 101 for an item held by the holder's list of the kind and the list
    // selector (a storehouse's city).
    static game::testing::MessageBytes ItemCreated(uint32_t id, uint32_t prototype, uint32_t holder, int32_t kind,
                                                   int32_t slot, uint32_t stack = 1, int32_t selector = 0)
    {
        // The fields are written in the client's read order, and only the knife and needle
        // prototypes add a 16-bit value, so the byte length differs by prototype.
        return game::testing::Created(id, prototype, [&](netkit::BitStream& out) {
            BitStreamWriteString(out, "");
            out.Write(false);
            out.WriteCompressed(uint32_t{1});
            out.WriteCompressed(uint32_t{100});
            ItemPlace place;
            place.container = holder;
            place.kind = kind;
            place.slot = slot;
            // Carries the selector; storehouse items use it to tie an item to one city's own list,
            // and 0 leaves it in the common list.
            place.extra = selector;
            place.Write(out);
            out.Write(false); // no variables
            out.Write(false);
            out.Write(false);
            out.WriteCompressed(stack);
            if (prototype == kKnifePrototype || prototype == kNeedlePrototype)
                out.WriteCompressed(uint16_t{50});
            out.Write(uint8_t{0});
        });
    }

    // Uses the city member, so a changed city id is entered as well.
    bool EnterCity() { return InGameTest::EnterCity(city); }
    DialogButton* ServiceButton(const char* name)
    {
        DialogItem* item = ItemOf("Location", {name});
        // Null when the city screen has no such item, which ServiceChecked treats as unchecked.
        return item ? item->AsButton() : nullptr;
    }
    bool ServiceChecked(const char* name)
    {
        DialogButton* button = ServiceButton(name);
        return button && button->GetState() == DialogButton::kChecked;
    }
    void ClickService(const char* name)
    {
        DialogButton* button = ServiceButton(name);
        ASSERT_NE(button, nullptr) << name;
        Click(button);
    }
    std::string TextOf(const std::string& dialog, int32_t local)
    {
        DialogItem* item = Local(dialog, local);
        // Returns "(none)" for a missing, dead or non-text item so that a comparison fails with a
        // readable value instead of dereferencing null.
        return item && item->IsLive() && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    // The server ids the first slots show, "-" for an empty one.
    std::string ShownList(const std::string& dialog, size_t count)
    {
        // Joins the ids with spaces and writes "-" for a slot showing id 0; slots holding 30 and
        // 31 followed by an empty one give "30 31 -".
        std::string shown;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t id = Shown(dialog, i);
            shown += (i ? " " : "") + (id ? std::to_string(id) : std::string("-"));
        }
        return shown;
    }
    int32_t SlotIndex(const std::string& dialog, size_t index)
    {
        DialogItem* slot = SlotOf(dialog, index);
        const auto* data = slot ? static_cast<const SlotItemData*>(slot->userPointer) : nullptr;
        // -100 marks a missing slot or missing slot data, apart from the -1 the shop gives an
        // empty slot.
        return data ? data->slotIndex : -100;
    }
    void ChooseKind(int32_t row)
    {
        auto* list = dynamic_cast<DialogList*>(ItemOf("LocShop", {"MainPanel", "Kinds"}));
        ASSERT_NE(list, nullptr);
        // The kinds list is expected to have ten rows, the last one showing everything.
        ASSERT_EQ(list->GetRowCount(), 10);
        // Without a window the rows' texts have no height to point at.
        DialogButton* button = list->GetRowButton(row);
        ASSERT_NE(button, nullptr);
        PointerEvent pointer;
        // The row button's handler is called directly with a default pointer event, without going
        // through hit testing.
        button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
    void Attached(uint32_t id)
    {
        ContainerAttachedMessage attached;
        attached.entityId = id;
        // Does not settle; callers wait themselves, while Detached waits for the message to be
        // handled.
        Send(attached);
    }
    void Detached(uint32_t id)
    {
        ContainerDetachedMessage detached;
        detached.entityId = id;
        Send(detached);
        ASSERT_TRUE(Settle());
    }
    // 101 for a robot, now.
    void ScriptRobotNow(uint32_t id, uint32_t prototype, const std::string& name,
                        const game::testing::NewPlace& place = In(kHullYard))
    {
        // Sent straight away with SendBytes, for robots that appear after entering the game;
        // Script is used for what exists before it.
        SendBytes(game::testing::Created(id, prototype, [&](netkit::BitStream& out) {
            game::testing::WriteRobotState(out, name, place);
        }));
    }
    // The message cut short at every length.
    void SendEveryTruncation(const game::testing::MessageBytes& whole)
    {
        // Sends every proper prefix, never the whole message: a 10-byte message gives nine sends
        // of 1 to 9 bytes.
        for (size_t length = 1; length < whole.size(); ++length)
            SendBytes(game::testing::MessageBytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    }
    // Frames past the first refresh, a second after the opening.
    void PastFirstRefresh() { Frames(30); }
    // Runs the whole storehouse scenario for one services mask and the server id expected in the
    // first slot.
    void CheckStoreHouse(uint32_t services, uint32_t expected);
};

} // namespace

TEST_F(ShopScreens, TheShopAttachesListsWhatTheServerSendsByKindAndPriceAndBuysOnADrop)
{
    ScriptCity(kServiceShop);
    ScriptService(kShop, kShopScreensMarketPrototype, "Market");
    ScriptPlayer();
    ScriptItem(inventory_testing::kBlaster, game::testing::kBlaster, In(kRobot, 0, 0));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());

    ClickService("Shop");
    ASSERT_TRUE(dialogs().IsOpen("LocShop"));
    EXPECT_TRUE(ServiceChecked("Shop"));
    AttachContainerRequest attach;
    ASSERT_TRUE(server.WaitForRequest(attach));
    EXPECT_EQ(attach.containerId, kShop);
    // The shop attaches without the flag; storehouses set it.
    EXPECT_FALSE(attach.flag);

    // The goods arrive after the attachment, cheapest weapons last on the
    // wire and the energy cell first.
    Attached(kShop);
    // The wire slots are 0, 1 and 2 in the order cell, needles, knife, so the sort below has to
    // reverse them.
    SendBytes(ItemCreated(kCell, kCellPrototype, kShop, 0, 0));
    SendBytes(ItemCreated(kNeedles, kNeedlePrototype, kShop, 0, 1, 3));
    SendBytes(ItemCreated(kKnife, kKnifePrototype, kShop, 0, 2));
    ASSERT_TRUE(Settle());
    PastFirstRefresh();
    // Weapons by price times amount (20, then 3 x 10), then energy.
    EXPECT_EQ(ShownList("LocShop", 4), "30 31 32 -");
    // Each shown slot keeps the item's wire slot: the knife from wire slot 2 comes first and the
    // empty fourth slot has -1.
    EXPECT_EQ(SlotIndex("LocShop", 0), 2);
    EXPECT_EQ(SlotIndex("LocShop", 1), 1);
    EXPECT_EQ(SlotIndex("LocShop", 2), 0);
    EXPECT_EQ(SlotIndex("LocShop", 3), -1);
    // Three goods fit on one page, so the shop's Next button stays hidden.
    EXPECT_FALSE(Local("LocShop", kShopNext)->IsVisible());

    ChooseKind(0); // weapons
    EXPECT_EQ(ShownList("LocShop", 3), "30 31 -");
    ChooseKind(1); // energy
    EXPECT_EQ(ShownList("LocShop", 2), "32 -");
    // With every kind shown, the order is again weapons first, then energy.
    ChooseKind(9); // everything, by kind first
    EXPECT_EQ(ShownList("LocShop", 4), "30 31 32 -");

    // A drop on the shop's background sells to the shop: no position (-1,
    // 0 on the wire).
    DialogItem* panel = ItemOf("LocShop", {"MainPanel"});
    ASSERT_NE(panel, nullptr);
    // The drop point is 100 right of the panel's left edge and 12 above its bottom, on the
    // background rather than on a slot.
    DragToPoint(SlotOf("InvCargo", 0), static_cast<float>(panel->x + 100), static_cast<float>(panel->y + panel->h - 12));
    ReplaceItemRequest sale;
    ASSERT_TRUE(server.WaitForRequest(sale));
    // A sale moves the blaster into the shop's list 0 at position -1.
    ExpectMove(sale, kShop, 0, -1, inventory_testing::kBlaster, 1);
    // A purchase is a drag from the shop into the cargo.
    Drag(SlotOf("LocShop", 0), SlotOf("InvCargo", 3));
    ReplaceItemRequest purchase;
    ASSERT_TRUE(server.WaitForRequest(purchase, 1));
    // The knife shown first goes to the robot's cargo list 0, slot 3, the slot it was dropped on.
    ExpectMove(purchase, kRobot, 0, 3, kKnife, 1);

    // Closing detaches.
    ClickService("Shop");
    EXPECT_FALSE(dialogs().IsOpen("LocShop"));
    EXPECT_FALSE(ServiceChecked("Shop"));
    DetachContainerRequest detach;
    ASSERT_TRUE(server.WaitForRequest(detach));
    EXPECT_EQ(detach.containerId, kShop);
    EXPECT_FALSE(detach.flag);
    // The detach is confirmed and settled before reopening, so the next attach starts from a
    // detached container.
    Detached(kShop);

    // Opened again, the server's refusal (111) closes it.
    ClickService("Shop");
    ASSERT_TRUE(server.WaitForRequest(attach, 1));
    Send(AttachRejectMessage());
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("LocShop"); }));
    EXPECT_FALSE(ServiceChecked("Shop"));
    ASSERT_TRUE(Fence());
    // Only the detach from the earlier close was sent; the refusal closes the shop without sending
    // another.
    EXPECT_EQ(Count(kMsgDetachContainer), 1u);
}

TEST_F(ShopScreens, AShopThatTakesNoAttachmentOrABusyContainerClosesTheShopAtOnce)
{
    ScriptCity(kServiceShop);
    // The stall prototype gets no attachment, so the shop closes on the next frame.
    ScriptService(kShop, kStallPrototype, "Stall");
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());

    ClickService("Shop");
    Frame();
    EXPECT_FALSE(dialogs().IsOpen("LocShop"));
    EXPECT_FALSE(ServiceChecked("Shop"));

    // The container busy with a box: the shop neither attaches nor stays.
    client().interface.GetContainer().SetState(Container::kAttached);
    ClickService("Shop");
    Frame();
    EXPECT_FALSE(dialogs().IsOpen("LocShop"));
    client().interface.GetContainer().SetState(Container::kNone);
    ASSERT_TRUE(Fence());
    // Neither attempt sent an attach request.
    EXPECT_EQ(Count(kMsgAttachContainer), 0u);
}

TEST_F(ShopScreens, BrokenOrUnknownAttachmentsAndGoodsLeaveTheShopWaitingAndUsable)
{
    ScriptCity(kServiceShop);
    ScriptService(kShop, kShopScreensMarketPrototype, "Market");
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());
    ClickService("Shop");
    AttachContainerRequest attach;
    ASSERT_TRUE(server.WaitForRequest(attach));

    ContainerAttachedMessage attached;
    attached.entityId = kShop;
    // Every truncated attach message, an attach for an unknown id and every truncated item must be
    // ignored without closing the shop or filling a slot.
    SendEveryTruncation(game::testing::BytesOf(attached));
    Attached(999);
    const game::testing::MessageBytes item = ItemCreated(kKnife, kKnifePrototype, kShop, 0, 0);
    SendEveryTruncation(item);
    // An item held by an unknown container 998 must not show in the shop either.
    SendBytes(ItemCreated(kNeedles, kNeedlePrototype, 998, 0, 0));
    ASSERT_TRUE(Settle());
    PastFirstRefresh();
    EXPECT_TRUE(dialogs().IsOpen("LocShop"));
    // The container is still waiting for the attachment the broken messages never completed.
    EXPECT_EQ(client().interface.GetContainer().GetState(), Container::kRequested);
    EXPECT_EQ(ShownList("LocShop", 2), "- -");

    Attached(kShop);
    SendBytes(item);
    // The complete item sent earlier in pieces now shows once the real attachment arrives.
    ASSERT_TRUE(FramesUntil([&] { return Shown("LocShop", 0) == kKnife; }));
    EXPECT_EQ(client().interface.GetContainer().GetState(), Container::kAttached);
}

// The storehouse of a city with the services: the slot 0 shows the expected
// item both before and after the attachment, a drop on the background
// stores, and closing detaches.
void ShopScreens::CheckStoreHouse(uint32_t services, uint32_t expected)
{
    // Both storehouse items are held by the hero in list 3; the own one carries the city as
    // selector and a stack of 2, the common one has selector 0.
    ScriptCity(services);
    ScriptPlayer();
    ScriptItem(inventory_testing::kBlaster, game::testing::kBlaster, In(kRobot, 0, 0));
    Script(ItemCreated(kOwnStored, kOrePrototype, kHero, 3, 0, 2, static_cast<int32_t>(city)));
    Script(ItemCreated(kCommonStored, kBookPrototype, kHero, 3, 0));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());

    ClickService("StoreHouse");
    ASSERT_TRUE(dialogs().IsOpen("LocStoreHouse"));
    EXPECT_TRUE(ServiceChecked("StoreHouse"));
    AttachContainerRequest attach;
    ASSERT_TRUE(server.WaitForRequest(attach));
    // The storehouse attaches to the city itself, with the flag set.
    EXPECT_EQ(attach.containerId, city);
    EXPECT_TRUE(attach.flag);
    // The expected item shows before the attachment arrives and still shows after it.
    EXPECT_EQ(ShownList("LocStoreHouse", 2), std::to_string(expected) + " -");
    Attached(city);
    ASSERT_TRUE(Settle());
    PastFirstRefresh();
    EXPECT_EQ(ShownList("LocStoreHouse", 2), std::to_string(expected) + " -");

    DialogItem* panel = ItemOf("LocStoreHouse", {"MainPanel"});
    ASSERT_NE(panel, nullptr);
    // Dropped 10 below the panel's top edge, on the background.
    DragToPoint(SlotOf("InvCargo", 0), static_cast<float>(panel->x + 100), static_cast<float>(panel->y + 10));
    ReplaceItemRequest store;
    ASSERT_TRUE(server.WaitForRequest(store));
    // Storing puts the blaster into the hero's list 3 at position -1.
    ExpectMove(store, kHero, 3, -1, inventory_testing::kBlaster, 1);

    ClickService("StoreHouse");
    EXPECT_FALSE(dialogs().IsOpen("LocStoreHouse"));
    EXPECT_FALSE(ServiceChecked("StoreHouse"));
    DetachContainerRequest detach;
    ASSERT_TRUE(server.WaitForRequest(detach));
    EXPECT_EQ(detach.containerId, city);
    EXPECT_TRUE(detach.flag);
}

TEST_F(ShopScreens, TheStorehouseOfACityWithItsOwnShowsThatCitysList)
{
    // With the own-storehouse bit the list shows the item whose selector is this city.
    CheckStoreHouse(kServiceStoreHouse | kServiceOwnStoreHouse, kOwnStored);
}

TEST_F(ShopScreens, TheStorehouseOfACityNumberedPastAThousandShowsThatCitysList)
{
    // A city id above 1000 must still match the stored item's selector.
    city = 1500;
    CheckStoreHouse(kServiceStoreHouse | kServiceOwnStoreHouse, kOwnStored);
}

TEST_F(ShopScreens, TheStorehouseOfAnotherCityShowsTheCommonList)
{
    // Without the own-storehouse bit the item with selector 0 is shown.
    CheckStoreHouse(kServiceStoreHouse, kCommonStored);
}

// Two more stored items than the storehouse's twenty slots: "Next" shows the
// last two and stops there, "Prev" goes back and stops at the first page.
TEST_F(ShopScreens, TheStorehousePagesForwardAndBackWithinItsItems)
{
    constexpr uint32_t kFirstStored = 200;
    constexpr int32_t kStored = 22;
    constexpr int32_t kStorePrev = 5;
    constexpr int32_t kStoreNext = 6;
    ScriptCity(kServiceStoreHouse);
    ScriptPlayer();
    for (int32_t i = 0; i < kStored; ++i)
        Script(ItemCreated(kFirstStored + static_cast<uint32_t>(i), kOrePrototype, kHero, 3, i));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());
    ClickService("StoreHouse");
    ASSERT_TRUE(dialogs().IsOpen("LocStoreHouse"));
    Attached(city);
    ASSERT_TRUE(Settle());
    PastFirstRefresh();
    ASSERT_EQ(Slots("LocStoreHouse").size(), 20u);
    EXPECT_EQ(ShownList("LocStoreHouse", 2), "200 201");

    const struct {
        int32_t button;
        const char* shown;
    } steps[] = {
        {kStoreNext, "220 221 -"}, {kStoreNext, "220 221 -"}, {kStorePrev, "200 201 202"}, {kStorePrev, "200 201 202"},
    };
    for (const auto& step : steps) {
        Click(Local("LocStoreHouse", step.button));
        EXPECT_EQ(ShownList("LocStoreHouse", 3), step.shown) << (step.button == kStoreNext ? "Next" : "Prev");
    }
}

TEST_F(ShopScreens, TheHullShopStepsThroughItsHullsAndBuysTheOneShownAfterTheConfirmation)
{
    ScriptCity(kServiceHulls | kServiceRobotStore);
    ScriptService(kHullYard, kHullYardPrototype, "HullYard");
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());

    ClickService("ShopRobot");
    ASSERT_TRUE(dialogs().IsOpen("LocShopBody"));
    EXPECT_TRUE(ServiceChecked("ShopRobot"));
    AttachContainerRequest attach;
    ASSERT_TRUE(server.WaitForRequest(attach));
    EXPECT_EQ(attach.containerId, kHullYard);
    EXPECT_FALSE(attach.flag);
    // Before the attachment the counter shows "-", the name is empty and no model is set.
    EXPECT_EQ(TextOf("LocShopBody", kRobotCounter), "-");
    EXPECT_EQ(TextOf("LocShopBody", kRobotName), "");
    EXPECT_EQ(static_cast<DialogModel*>(Local("LocShopBody", kModelView))->model, 0);

    Attached(kHullYard);
    ScriptRobotNow(kScoutHull, game::testing::kScout, "Scout hull");
    ScriptRobotNow(kHaulerHull, kHaulerPrototype, "Hauler hull");
    // The shown name comes from the prototype, not from the scripted robot name.
    ASSERT_TRUE(FramesUntil([&] { return TextOf("LocShopBody", kRobotName) == "Hawk"; }));
    // The scout's price and class, and its model turning in the view.
    EXPECT_EQ(TextOf("LocShopBody", kRobotCounter), "5000");
    EXPECT_EQ(TextOf("LocShopBody", kRobotClass), "Scout");
    auto* view = dynamic_cast<DialogModel*>(Local("LocShopBody", kModelView));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model, 1);
    // The scout's model is drawn with size factor 8 in the first axis.
    EXPECT_EQ(view->sizeFactors[0], 8.0f);
    const float facing = view->axes[0][0];
    Frames(10);
    // Ten frames later the first axis component has decreased, showing the model turns on its own.
    EXPECT_LT(view->axes[0][0], facing);

    Click(Local("LocShopBody", kRobotNext));
    EXPECT_EQ(TextOf("LocShopBody", kRobotName), "Hauler");
    EXPECT_EQ(TextOf("LocShopBody", kRobotClass), "Trader");
    // Next on the last hull keeps it.
    Click(Local("LocShopBody", kRobotNext));
    EXPECT_EQ(TextOf("LocShopBody", kRobotName), "Hauler");
    Click(Local("LocShopBody", kRobotPrevious));
    Click(Local("LocShopBody", kRobotPrevious));
    EXPECT_EQ(TextOf("LocShopBody", kRobotName), "Hawk");

    // Buying asks first; its button sends the hull shown.
    Click(Local("LocShopBody", kBuyOrUse));
    ASSERT_TRUE(dialogs().IsOpen("RobotBuyConfirm"));
    ASSERT_TRUE(Fence());
    // Opening the confirmation alone sends no purchase.
    EXPECT_EQ(Count(kMsgBuyBody), 0u);
    Click(Local("RobotBuyConfirm", kConfirm));
    BuyBodyRequest buy;
    ASSERT_TRUE(server.WaitForRequest(buy));
    EXPECT_EQ(buy.entityId, kScoutHull);
    // The confirm dialog closes only once the queued commands are run.
    RunCommands();
    EXPECT_FALSE(dialogs().IsOpen("RobotBuyConfirm"));

    ClickService("ShopRobot");
    EXPECT_FALSE(dialogs().IsOpen("LocShopBody"));
    EXPECT_FALSE(ServiceChecked("ShopRobot"));
    DetachContainerRequest detach;
    ASSERT_TRUE(server.WaitForRequest(detach));
    EXPECT_EQ(detach.containerId, kHullYard);
}

TEST_F(ShopScreens, TheRobotStorehouseDoesNothingWithoutRobotsAndUsesOrSellsTheOneShown)
{
    ScriptCity(kServiceHulls | kServiceRobotStore);
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());

    ClickService("StoreRobots");
    ASSERT_TRUE(dialogs().IsOpen("LocRobotStoreHouse"));
    EXPECT_TRUE(ServiceChecked("StoreRobots"));
    EXPECT_EQ(TextOf("LocRobotStoreHouse", kRobotCounter), "-");
    // With no robot stored, use and sell send nothing and open no confirmation.
    Click(Local("LocRobotStoreHouse", kBuyOrUse));
    Click(Local("LocRobotStoreHouse", kSell));
    EXPECT_FALSE(dialogs().IsOpen("RobotSellConfirm"));
    ASSERT_TRUE(Fence());
    EXPECT_EQ(Count(kMsgChangeBody), 0u);
    EXPECT_EQ(Count(kMsgSellRobot), 0u);
    // The robot storehouse never asked to attach a container.
    EXPECT_EQ(Count(kMsgAttachContainer), 0u);

    // A robot is put into the storehouse.
    ScriptRobotNow(kStoredRobot, kHaulerPrototype, "Old", In(kHero, 4, 0));
    // A robot in the hero's list 4 appears in the storehouse, and the counter reads one of one.
    ASSERT_TRUE(FramesUntil([&] { return TextOf("LocRobotStoreHouse", kRobotCounter) == "1/1"; }));
    EXPECT_EQ(TextOf("LocRobotStoreHouse", kRobotName), "Hauler");

    // Use sends the request at once, unlike sell, which asks first.
    Click(Local("LocRobotStoreHouse", kBuyOrUse));
    ChangeBodyRequest use;
    ASSERT_TRUE(server.WaitForRequest(use));
    EXPECT_EQ(use.entityId, kStoredRobot);

    Click(Local("LocRobotStoreHouse", kSell));
    ASSERT_TRUE(dialogs().IsOpen("RobotSellConfirm"));
    Click(Local("RobotSellConfirm", kConfirm));
    SellRobotRequest sale;
    ASSERT_TRUE(server.WaitForRequest(sale));
    EXPECT_EQ(sale.entityId, kStoredRobot);
    RunCommands();
    EXPECT_FALSE(dialogs().IsOpen("RobotSellConfirm"));

    ClickService("StoreRobots");
    EXPECT_FALSE(dialogs().IsOpen("LocRobotStoreHouse"));
    EXPECT_FALSE(ServiceChecked("StoreRobots"));
}

TEST_F(ShopScreens, AServiceLocationTheServerDeletesClosesItsScreen)
{
    ScriptCity(kServiceShop | kServiceHulls);
    ScriptService(kShop, kShopScreensMarketPrototype, "Market");
    ScriptService(kHullYard, kHullYardPrototype, "HullYard");
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(EnterCity());

    ClickService("Shop");
    Attached(kShop);
    SendBytes(ItemCreated(kKnife, kKnifePrototype, kShop, 0, 0));
    ASSERT_TRUE(FramesUntil([&] { return Shown("LocShop", 0) == kKnife; }));
    // Deleting the attached shop location closes its dialog and unchecks the button.
    Delete(kShop);
    EXPECT_FALSE(dialogs().IsOpen("LocShop"));
    EXPECT_FALSE(ServiceChecked("Shop"));

    ClickService("ShopRobot");
    ASSERT_TRUE(dialogs().IsOpen("LocShopBody"));
    Attached(kHullYard);
    ScriptRobotNow(kScoutHull, game::testing::kScout, "Scout hull");
    ASSERT_TRUE(FramesUntil([&] { return TextOf("LocShopBody", kRobotName) == "Hawk"; }));
    Delete(kScoutHull);
    // Deleting the only hull shown returns the counter to "-" while the dialog stays open.
    EXPECT_EQ(TextOf("LocShopBody", kRobotCounter), "-");
    Delete(kHullYard);
    // Deleting the hull yard itself closes the dialog.
    EXPECT_FALSE(dialogs().IsOpen("LocShopBody"));
    EXPECT_FALSE(ServiceChecked("ShopRobot"));
}
