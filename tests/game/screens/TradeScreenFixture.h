#pragma once

// A trade in game: the player and a partner, each robot holding its trade
// container with an open contract, the partner offering a blaster; the
// server's trade messages and the screen's requests read by their records.

#include "game/client/ChatMessages.h"
#include "game/screens/TradeScreen.h"
#include "tests/game/screens/InventoryScreensFixture.h"

#include "engine/base/EventKeyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace trade_testing {

using namespace game::testing;
using inventory_testing::InventoryScreens;
using KeyCode = engine::EventKeyboard::KeyCode;

// Server ids.
constexpr uint32_t kPartnerRobot = 8;
constexpr uint32_t kCargoBlaster = 20;
constexpr uint32_t kSpareRobot = 30;
constexpr uint32_t kOwnBox = 90;
constexpr uint32_t kOwnContract = 91;
constexpr uint32_t kPartnerBox = 95;
constexpr uint32_t kPartnerContract = 92;
constexpr uint32_t kPartnerGoods = 96;
constexpr uint32_t kFirstBag = 97;
constexpr uint32_t kSecondBag = 98;
constexpr uint32_t kGoldBars = 99;
constexpr uint32_t kRegls = 100;
// Prototypes of the sample set.
constexpr uint32_t kTradeBox = 1100;
constexpr uint32_t kContract = 1101;
constexpr uint32_t kCoinBag = 1103;
constexpr uint32_t kGoldBar = 1104;
constexpr uint32_t kRegl = 1105;
// The contract's state bits, in its durability.
constexpr uint32_t kBlocked = 4;
constexpr uint32_t kConfirmed = 2;
// Entity change masks: durability, stack amount.
constexpr uint32_t kChangeDurability = 0x2;
constexpr uint32_t kChangeStack = 0x800000;

class TradeScreen : public InventoryScreens {
protected:
    // An item without a magazine, with its durability (a contract's state).
    static MessageBytes ItemCreated(uint32_t id, uint32_t prototype, const NewPlace& place,
                                                   uint32_t stack = 1, uint32_t durability = 100)
    {
        return Created(id, prototype, [&](netkit::BitStream& out) {
            WriteActiveState(out, "", place, durability);
            out.Write(false); // not destructed
            out.Write(false); // not bound
            out.WriteCompressed(stack);
            out.Write(uint8_t{0}); // modifiers
        });
    }

    // The player with a blaster in the cargo and a spare robot in store,
    // the partner's robot beside, each robot holding its trade container
    // with an open contract; the partner offers a blaster.
    void ScriptTrade()
    {
        ScriptPlayer();
        ScriptItem(kCargoBlaster, game::testing::kBlaster, In(kRobot, 0, 0));
        ScriptRobot(kSpareRobot, In(kHero, 4, 0), "Spare");
        ScriptRobot(kPartnerRobot, At(kRobotCellX + 2, kRobotCellY), "Bob");
        Script(Created(kOwnBox, kTradeBox, [](netkit::BitStream& out) { WriteActiveState(out, "", In(kRobot)); }));
        Script(Created(kPartnerBox, kTradeBox,
                       [](netkit::BitStream& out) { WriteActiveState(out, "", In(kPartnerRobot)); }));
        Script(ItemCreated(kOwnContract, kContract, In(kOwnBox), 1, 0));
        Script(ItemCreated(kPartnerContract, kContract, In(kPartnerBox), 1, 0));
        ScriptItem(kPartnerGoods, game::testing::kBlaster, In(kPartnerBox));
    }

    void Attach(uint32_t own, uint32_t partner, int32_t kind = 2)
    {
        TradeAttachedMessage trade;
        trade.firstId = own;
        trade.secondId = partner;
        trade.tradeKind = kind;
        Send(trade);
        ASSERT_TRUE(Settle());
    }

    // 128 has no fields.
    void Detach()
    {
        netkit::BitStream out;
        out.Write(static_cast<uint8_t>(kMsgDetachedTrade));
        server.Send(out, address);
        ASSERT_TRUE(Settle());
    }

    void ServerSends(const MessageBytes& bytes)
    {
        SendBytes(bytes);
        ASSERT_TRUE(Settle());
    }
    // 103 with one changed value.
    void Change(uint32_t id, uint32_t mask, uint32_t value)
    {
        EntityChangedMessage changed;
        changed.entityId = id;
        netkit::BitStream fields;
        fields.WriteCompressed(value);
        netkit::BitStream out;
        changed.Write(out, mask, 0, &fields);
        server.Send(out, address);
        ASSERT_TRUE(Settle());
    }

    DialogItem* TradeItem(int32_t local) { return Local("Trade", local); }
    std::string Text(const std::string& dialog, int32_t local)
    {
        DialogItem* item = Local(dialog, local);
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    int32_t Picture(int32_t local)
    {
        DialogItem* item = TradeItem(local);
        return item && item->AsButton() ? item->AsButton()->GetPictureEntry(DialogButton::kNormalPicture) : -1;
    }
    uint32_t ShownIn(int32_t local)
    {
        DialogItem* slot = TradeItem(local);
        const auto* data = slot ? static_cast<const SlotItemData*>(slot->userPointer) : nullptr;
        const Entity* item = data && data->item != 0 ? GetEntityByHandle(data->item) : nullptr;
        return item ? static_cast<uint32_t>(item->GetServerId()) : 0;
    }

    // The chat line the client sent after the given number of earlier ones.
    ChatRequest ChatLine(size_t skip)
    {
        ChatRequest line;
        EXPECT_TRUE(server.WaitForRequest(line, skip));
        return line;
    }
    static void ExpectTradeCommand(const ChatRequest& line, const char* text)
    {
        EXPECT_EQ(line.text, text);
        EXPECT_EQ(line.channel, 2);
        EXPECT_FALSE(line.speaks);
        EXPECT_EQ(line.unitId, 0u);
    }

    // Opens the offer box by its button in the trade and types the text.
    void TypeOffer(const char* box, int32_t button, const char* text)
    {
        if (!dialogs().IsOpen(box)) {
            Click(TradeItem(button));
            RunCommands();
            ASSERT_TRUE(dialogs().IsOpen(box));
            // The field takes the focus at the first tick.
            Frame();
            ASSERT_EQ(dialogs().focusedId, Local(box, 4)->id);
        }
        DialogItem* field = Local(box, 4);
        ASSERT_NE(field, nullptr);
        field->AsTextField()->SetText(text);
    }
    void ExpectOffer(size_t skip, uint32_t amount, bool second)
    {
        MoneyTradeRequest offer;
        ASSERT_TRUE(server.WaitForRequest(offer, skip));
        EXPECT_EQ(offer.amount, amount);
        EXPECT_EQ(offer.secondCurrency, second);
    }
};

} // namespace trade_testing
