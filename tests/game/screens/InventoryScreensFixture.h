#pragma once

// The inventory screens in game: the player's items dragged with synthetic
// pointer events between the cargo, the equipment, an opened container and
// the world, every request read by the test server with its record.

#include "game/base/StartupValues.h"
#include "game/client/ChatMessages.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Item.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotItemData.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogTextField.h"
#include "game/client/Interface.h"
#include "tests/game/screens/InGameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace inventory_testing {

using game::testing::InGameTest;

// Server ids.
constexpr uint32_t kBlaster = 20;
constexpr uint32_t kRockets = 21;
constexpr uint32_t kOre = 22;
constexpr uint32_t kMoreOre = 23;
constexpr uint32_t kArmour = 24;
constexpr uint32_t kBook = 25;
constexpr uint32_t kBox = 40;
constexpr uint32_t kTownId = 60;
// Prototypes of the sample set besides the fixture's.
constexpr uint32_t kArmourPrototype = 752;
constexpr uint32_t kOrePrototype = 756;
constexpr uint32_t kBookPrototype = 757;
constexpr int32_t kKeyCtrl = 14;
constexpr int32_t kKeyLeft = 26;
// Item prototype flag: never dropped, never put into a location or an
// attachable container.
constexpr uint32_t kFlagBound = 0x1000;

// The sample set has no bound item: the prototype is made one while this
// lives.
class BoundPrototype {
public:
    explicit BoundPrototype(uint32_t id)
        : _prototype(const_cast<EntityPrototype*>(GetPrototypeById(id)))
    {
        if (_prototype)
            _prototype->SetFlags(_prototype->GetFlags() | kFlagBound);
    }
    ~BoundPrototype()
    {
        if (_prototype)
            _prototype->SetFlags(_prototype->GetFlags() & ~kFlagBound);
    }
    BoundPrototype(const BoundPrototype&) = delete;
    BoundPrototype& operator=(const BoundPrototype&) = delete;

private:
    EntityPrototype* _prototype;
};

// The dialog manager's numbering of the mouse buttons.
constexpr int32_t kRightButton = 1;

// The sample set has no item used by the right button: the prototype takes
// the item kind while this lives.
class UsedAsKind {
public:
    UsedAsKind(uint32_t id, int32_t kind)
        : _prototype(const_cast<ItemPrototype*>(dynamic_cast<const ItemPrototype*>(GetPrototypeById(id))))
    {
        if (_prototype) {
            _saved = _prototype->GetItemKind();
            _prototype->SetItemKind(kind);
        }
    }
    ~UsedAsKind()
    {
        if (_prototype)
            _prototype->SetItemKind(_saved);
    }
    UsedAsKind(const UsedAsKind&) = delete;
    UsedAsKind& operator=(const UsedAsKind&) = delete;

private:
    ItemPrototype* _prototype;
    int32_t _saved = 0;
};

class InventoryScreens : public InGameTest {
protected:
    // A window of the virtual screen's size, so that window pixels and UI
    // units agree.
    void SetUp() override
    {
        _savedSize = {WindowWidth, WindowHeight};
        WindowWidth = DialogManager::kUiWidth;
        WindowHeight = DialogManager::kUiHeight;
        InGameTest::SetUp();
    }
    void TearDown() override
    {
        InGameTest::TearDown();
        WindowWidth = _savedSize.first;
        WindowHeight = _savedSize.second;
    }

    // --- the screens
    std::vector<DialogItem*> Slots(const std::string& dialog)
    {
        std::vector<DialogItem*> slots;
        if (DialogItem* parent = ItemOf(dialog, {"MainPanel", "RootCargo"}))
            dialogs().GetChildren(parent->id, slots);
        return slots;
    }
    DialogItem* SlotOf(const std::string& dialog, size_t index)
    {
        const std::vector<DialogItem*> slots = Slots(dialog);
        return index < slots.size() ? slots[index] : nullptr;
    }
    // The server id of the item a slot shows; 0 empty.
    uint32_t Shown(const std::string& dialog, size_t index)
    {
        DialogItem* slot = SlotOf(dialog, index);
        const auto* data = slot ? static_cast<const SlotItemData*>(slot->userPointer) : nullptr;
        const Entity* item = data && data->item != 0 ? GetEntityByHandle(data->item) : nullptr;
        return item ? static_cast<uint32_t>(item->GetServerId()) : 0;
    }
    DialogItem* Local(const std::string& dialog, int32_t local)
    {
        return dialogs().FindItem(dialogs().GetDialogInfo(dialog)->id + local);
    }

    // --- the pointer, in UI units
    void PointAt(float x, float y)
    {
        const DialogRect window = dialogs().UiToScreen(x, y, 0.0f, 0.0f);
        dialogs().OnMouseMove(static_cast<int32_t>(std::lround(window.x)), static_cast<int32_t>(std::lround(window.y)));
    }
    void PointAt(const DialogItem* item)
    {
        ASSERT_NE(item, nullptr);
        PointAt(static_cast<float>(item->x) + static_cast<float>(item->w) / 2.0f,
                static_cast<float>(item->y) + static_cast<float>(item->h) / 2.0f);
    }
    void Press(bool down, int32_t button = 0) { dialogs().OnMouseButton(button, down); }
    void Click(const DialogItem* item)
    {
        PointAt(item);
        Press(true);
        Press(false);
    }
    void Drag(const DialogItem* from, const DialogItem* to)
    {
        PointAt(from);
        Press(true);
        PointAt(to);
        Press(false);
    }
    void DragToPoint(const DialogItem* from, float x, float y)
    {
        PointAt(from);
        Press(true);
        PointAt(x, y);
        Press(false);
    }
    // The main loop's step that runs the commands buttons queued.
    void RunCommands() { ExecuteCommandBuffer(); }
    // A keystroke, pressed and released: a key left down repeats once the
    // client's time passes the repeat delay, and a held Escape closes the
    // next dialog it finds.
    void Key(int32_t key)
    {
        Hold(key, true);
        Hold(key, false);
    }
    void Hold(int32_t key, bool down) { dialogs().OnKey(down ? kEventKeyDown : kEventKeyUp, key); }

    // --- the server's side
    size_t Count(uint8_t id) const { return server.MessagesWithId(id).size(); }
    // A chat line after everything the client sent so far: once it is in,
    // every earlier request is too.
    bool Fence()
    {
        const size_t before = Count(kMsgChatRequest);
        client().SendChatMessage("fence", 1, 0);
        return server.WaitForCount(kMsgChatRequest, before + 1);
    }
    // Nothing about items was asked since the counts were taken.
    void ExpectNoItemRequests(size_t replaces, size_t drops)
    {
        ASSERT_TRUE(Fence());
        EXPECT_EQ(Count(kMsgReplaceItem), replaces);
        EXPECT_EQ(Count(kMsgDropItem), drops);
    }
    // The server moves the item: 108 with its new place.
    void Move(uint32_t item, uint32_t holder, int32_t kind, int32_t slot)
    {
        EntityReplacedMessage moved;
        moved.entityId = item;
        moved.place.container = holder;
        moved.place.kind = kind;
        moved.place.slot = slot;
        Send(moved);
        ASSERT_TRUE(Settle());
    }
    void Delete(uint32_t id)
    {
        EntityDeletedMessage deleted;
        deleted.entityId = id;
        Send(deleted);
        ASSERT_TRUE(Settle());
    }
    void MoveResult(uint8_t code)
    {
        ReplaceItemResultMessage result;
        result.code = code;
        Send(result);
        ASSERT_TRUE(Settle());
    }
    static void ExpectMove(const ReplaceItemRequest& move, uint32_t container, uint8_t kind, int32_t index,
                           uint32_t item, uint32_t amount)
    {
        EXPECT_EQ(move.containerId, container);
        EXPECT_EQ(move.kind, kind);
        EXPECT_EQ(move.index, index);
        EXPECT_EQ(move.itemId, item);
        EXPECT_EQ(move.amount, amount);
    }

private:
    std::pair<int32_t, int32_t> _savedSize;
};

} // namespace inventory_testing
