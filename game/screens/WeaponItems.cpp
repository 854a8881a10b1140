#include "game/client/Client.h"
#include "game/model/Entity.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotPages.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"

#include <memory>
#include <vector>

// The HUD's two weapon items: each shows the weapon of its equipment slot (8
// for the first, 9 for the second) in its first child picture, follows the
// robot for the weapon going in and out, and selects its weapon for firing
// when clicked.

namespace {

constexpr int32_t kFirstWeaponSlot = 8;
constexpr int32_t kSelectFirstWeapon = 77;
constexpr int32_t kSelectSecondWeapon = 78;

// Lives with the open item, in its user pointer.
struct WeaponItemState {
    // 0 for slot 8, 1 for slot 9.
    int32_t index = 0;
    std::unique_ptr<ObserverDialog> observer;
};

WeaponItemState* stateOfWeaponItems(const DialogItem& item)
{
    return static_cast<WeaponItemState*>(item.userPointer);
}

Interface* gameViewWeaponItems()
{
    Client* client = GlobalClient;
    return client && client->interface.viewMode != Interface::kViewNone ? &client->interface : nullptr;
}

Robot* playerRobotWeaponItems()
{
    Interface* view = gameViewWeaponItems();
    Entity* robot = view ? view->GetRobot() : nullptr;
    return robot && robot->IsRobot() ? static_cast<Robot*>(robot) : nullptr;
}

Item* slotWeapon(const WeaponItemState& s)
{
    Robot* robot = playerRobotWeaponItems();
    return robot ? robot->GetSlotItem(kFirstWeaponSlot + s.index) : nullptr;
}

DialogImage* firstPicture(const DialogItem& item)
{
    std::vector<DialogItem*> children;
    item.manager->GetChildren(item.id, children);
    return children.empty() ? nullptr : children.front()->AsImage();
}

void bindRobot(DialogItem& item, WeaponItemState& s)
{
    if (s.observer)
        return;
    if (Robot* robot = playerRobotWeaponItems(); robot && !robot->IsReleased())
        s.observer = std::make_unique<ObserverDialog>(robot, item.id);
}

// An empty slot draws nothing, so it leaves the pointer to the world under
// it; a slot that holds a weapon takes it, and a click selects the weapon.
void takePointerWhileFilled(DialogItem& item, bool filled)
{
    std::vector<DialogItem*> parts;
    item.manager->GetChildren(item.id, parts);
    parts.push_back(&item);
    for (DialogItem* part : parts)
        part->flags = filled ? part->flags | DialogItem::kFlagEnabled : part->flags & ~DialogItem::kFlagEnabled;
}

void showWeapon(DialogItem& item, const WeaponItemState& s, int code)
{
    Item* weapon = slotWeapon(s);
    takePointerWhileFilled(item, weapon != nullptr);
    DialogImage* picture = firstPicture(item);
    if (!picture)
        return;
    if (code == kActiveContentLeft) {
        if (gameViewWeaponItems() && !weapon) {
            picture->userPointer = nullptr;
            picture->SetShader(0);
        }
        return;
    }
    const ItemPrototype* prototype = weapon ? weapon->GetItemPrototype() : nullptr;
    if (!prototype || prototype->GetItemKind() != ItemPrototype::kWeapon)
        return;
    const uint32_t handle = weapon->GetHandle();
    picture->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
    picture->SetShader(GetItemImageIndex(handle), GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr);
}

int32_t observedWeaponItems(DialogItem& item, WeaponItemState& s, intptr_t code, intptr_t p)
{
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    switch (code) {
    case kSubjectDestroyed: {
        if (record && record->observer != s.observer.get())
            return kHandled;
        s.observer.reset();
        // The robot still reads as the player's while it tells of its end:
        // the next one is bound when the HUD refreshes.
        Robot* robot = playerRobotWeaponItems();
        if (gameViewWeaponItems() && (!record || reinterpret_cast<const Entity*>(record->a) != robot))
            item.manager->CallItem(item.id, kEventRefresh);
        return kHandled;
    }
    case kActiveContentLeft:
    case kActiveContentEntered:
        showWeapon(item, s, static_cast<int>(code));
        return kHandled;
    default:
        return kNotHandled;
    }
}

} // namespace

int32_t Item_Weapon(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    WeaponItemState* s = stateOfWeaponItems(*item);
    switch (event) {
    case kEventOpened:
        delete s;
        s = new WeaponItemState;
        item->userPointer = s;
        if (gameViewWeaponItems()) {
            // Any other index would name a slot that holds no weapon.
            s->index = a == 1 ? 1 : 0;
            bindRobot(*item, *s);
        }
        takePointerWhileFilled(*item, slotWeapon(*s) != nullptr);
        break;
    case kEventRefresh:
        if (s)
            bindRobot(*item, *s);
        return kHandled;
    case kEventClosing:
        delete s;
        item->userPointer = nullptr;
        break;
    case kEventLeftUp:
        if (Interface* view = gameViewWeaponItems(); view && s)
            view->OnKey(kEventKeyDown, s->index == 0 ? kSelectFirstWeapon : kSelectSecondWeapon);
        break;
    case kEventTooltipQuery: {
        Item* weapon = s ? slotWeapon(*s) : nullptr;
        if (!weapon || a == 0)
            return 0;
        weapon->HandleEvent(kEntityDescribe, DescriptionArgument(a), 0);
        return kHandled;
    }
    case kEventObservedChange:
        if (s) {
            const int32_t answer = observedWeaponItems(*item, *s, a, p);
            if (answer != kNotHandled)
                return answer;
        }
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Item_WeaponImg(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // The weapon item above describes the weapon.
    if (event == kEventTooltipQuery) {
        DialogItem* parent = item->manager->FindItem(item->parentId);
        if (parent && parent->IsLive())
            parent->Call(kEventTooltipQuery, a, parent->id);
        return kHandled;
    }
    return DialogImageWorker(item, event, a, p);
}
