/*
 * Runs the quick ammunition strip for weapon slots 8 and 9. openFor fills the five choice items
 * with ammunition prototype ids that fit the weapon. QuickSelect rotates those ids on repeated
 * presses. UpdateQuickSelect loads the middle choice once the strip has been idle long enough.
 * Each choice item keeps its prototype id in its user pointer, and showChoices turns the ids into
 * icons. The shared state is quickSelectSlot (kNoQuickSelect while closed) and quickSelectTime,
 * the game clock at the last press; apply moves items only by sending replace requests.
 */
#include "game/screens/HudAmmunition.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Item.h"
#include "game/model/ItemPlace.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/world/WorldManager.h"

#include <set>

using DlgWrk::MenuDataGameMain;

namespace {

// Idle time on the game clock before the strip closes and loads; the check uses <, so it fires
// once the gap reaches 1001.
constexpr int32_t kStripMs = 1001;
// Cap on distinct prototypes gathered, the loaded one included; with five choices, at least one
// choice is always left empty.
constexpr size_t kMostCandidates = 4;
// The ammunition slot of each weapon slot: 14 for 8, 15 for 9.
constexpr int32_t kHudAmmunitionSlotOffset = 6;
// The middle choice, the one loaded.
constexpr int kChosen = 2;
// The order the choices fill in from the loaded one.
constexpr int kFillOrder[MenuDataGameMain::kChoices] = {2, 3, 4, 0, 1};

int32_t nowHudAmmunition()
{
    return GlobalClient ? GlobalClient->gameClock : 0;
}

int32_t prototypeId(const Entity* entity)
{
    return entity && entity->GetPrototype() ? entity->GetPrototype()->GetId() : 0;
}

// A choice's prototype id is stored as an integer in the item's user pointer; a null item reads as
// 0, which means an empty choice.
int32_t choiceOf(const DialogItem* item)
{
    return item ? static_cast<int32_t>(reinterpret_cast<intptr_t>(item->userPointer)) : 0;
}

void setChoice(DialogItem* item, int32_t id)
{
    if (item)
        item->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

// An empty or unknown id falls back to the sprite of the selProt item, and without that item to
// shader 0.
void showChoices(MenuDataGameMain& s)
{
    const DialogImage* empty = s.items.selProt ? s.items.selProt->AsImage() : nullptr;
    for (DialogItem* item : s.items.choices) {
        DialogImage* image = item ? item->AsImage() : nullptr;
        if (!image)
            continue;
        const int32_t id = choiceOf(item);
        // Only active prototypes carry an icon, so an id naming any other kind of prototype is
        // shown as empty.
        const auto* prototype = id != 0 ? dynamic_cast<const ActivePrototype*>(GetPrototypeById(id)) : nullptr;
        if (prototype && GlobalClient)
            image->SetShader(static_cast<int32_t>(prototype->GetIcon()), &GlobalClient->resourceRegistry.GetShaders());
        else if (empty)
            image->SetSprite(empty->GetSpriteNames());
        else
            image->SetShader(0);
    }
}

// The first item of the robot's contents of the prototype; null for none.
const Item* firstOfPrototype(const Robot& robot, int32_t id, int32_t& index)
{
    // The index returned is the position in the content list, which apply uses as the contents
    // slot of the move.
    const std::vector<uint32_t>& contents = robot.GetContentList();
    for (size_t i = 0; i < contents.size(); ++i) {
        const Entity* entity = contents[i] != 0 ? GetEntityByHandle(contents[i]) : nullptr;
        if (entity && entity->IsItem() && prototypeId(entity) == id) {
            index = static_cast<int32_t>(i);
            return static_cast<const Item*>(entity);
        }
    }
    return nullptr;
}

// Unloads whatever sits in the ammunition slot into any contents slot, then loads one item of the
// middle choice from its exact contents index. Example: weapon slot 9 works on ammunition slot 15.
void apply(MenuDataGameMain& s)
{
    Robot* robot = PlayerRobot();
    const int32_t slot = s.quickSelectSlot;
    if (!robot || (slot != 8 && slot != 9))
        return;
    const int32_t ammunitionSlot = slot + kHudAmmunitionSlotOffset;
    ItemPlace inSlot;
    inSlot.kind = Robot::kPlaceSlots;
    inSlot.slot = ammunitionSlot;
    inSlot.container = robot->GetHandle();
    ItemPlace inContents;
    inContents.kind = ItemPlace::kContents;
    inContents.slot = ItemPlace::kAnySlot;
    inContents.container = robot->GetHandle();
    // The unload is sent even when the middle choice is empty, so committing an empty middle
    // leaves the slot unloaded.
    if (const Item* loaded = robot->GetSlotItem(ammunitionSlot))
        SendReplaceItem(loaded->GetHandle(), 1, inSlot, inContents);
    const int32_t chosen = choiceOf(s.items.choices[kChosen]);
    if (chosen == 0)
        return;
    int32_t index = 0;
    if (const Item* item = firstOfPrototype(*robot, chosen, index)) {
        inContents.slot = index;
        SendReplaceItem(item->GetHandle(), 1, inContents, inSlot);
    }
}

void hide(MenuDataGameMain& s)
{
    if (s.items.bulletsSelect)
        s.items.bulletsSelect->Hide();
    s.quickSelectSlot = MenuDataGameMain::kNoQuickSelect;
}

// Without a weapon prototype in the slot, or with no fitting ammunition at all, the strip stays
// closed and quickSelectSlot is left as it was.
void openFor(MenuDataGameMain& s, int32_t slot)
{
    Robot* robot = PlayerRobot();
    const Item* weapon = robot ? robot->GetSlotItem(slot) : nullptr;
    const ItemPrototype* weaponPrototype = weapon ? weapon->GetItemPrototype() : nullptr;
    if (!weaponPrototype)
        return;
    const Item* loaded = robot->GetSlotItem(slot + kHudAmmunitionSlotOffset);
    const int32_t loadedId = prototypeId(loaded);
    // The set drops duplicate prototypes and keeps the ids in ascending order, and that order
    // decides where each id lands on the strip.
    std::set<int32_t> candidates;
    if (loadedId != 0)
        candidates.insert(loadedId);
    for (uint32_t handle : robot->GetContentList()) {
        // The check runs before each item, so a fifth id is never added; a loaded id counts toward
        // the four.
        if (candidates.size() >= kMostCandidates)
            break;
        const Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
        if (!entity || !entity->IsItem())
            continue;
        const ItemPrototype* prototype = static_cast<const Item*>(entity)->GetItemPrototype();
        if (prototype && prototype->GetItemKind() == ItemPrototype::kAmmunition
            && prototype->GetWeaponType() == weaponPrototype->GetWeaponType())
            candidates.insert(prototype->GetId());
    }
    if (candidates.empty())
        return;
    for (DialogItem* item : s.items.choices)
        setChoice(item, 0);
    // From the loaded one to the end, then from the start up to it; with
    // nothing loaded the middle stays empty.
    int next = loadedId != 0 ? 0 : 1;
    // Example: candidates {3,7,9} with 7 loaded put 7 in choice 2, 9 in 3 and 3 in 4; with nothing
    // loaded they go to choices 3, 4 and 0.
    auto from = loadedId != 0 ? candidates.find(loadedId) : candidates.begin();
    for (auto it = from; it != candidates.end() && next < MenuDataGameMain::kChoices; ++it)
        setChoice(s.items.choices[kFillOrder[next++]], *it);
    for (auto it = candidates.begin(); it != from && next < MenuDataGameMain::kChoices; ++it)
        setChoice(s.items.choices[kFillOrder[next++]], *it);
    showChoices(s);
    if (s.items.bulletsSelect)
        s.items.bulletsSelect->Show();
    s.quickSelectSlot = slot;
    s.quickSelectTime = nowHudAmmunition();
}

} // namespace

// Clearing the time and hiding without apply closes any leftover strip without loading anything.
void OpenQuickSelect(MenuDataGameMain& s)
{
    s.quickSelectTime = 0;
    hide(s);
}

void QuickSelect(MenuDataGameMain& s, int32_t slot)
{
    // A different key while a strip is open commits and closes that strip first; the first press
    // of a slot only opens the strip.
    if (slot != s.quickSelectSlot) {
        if (s.quickSelectSlot != MenuDataGameMain::kNoQuickSelect) {
            apply(s);
            hide(s);
        }
        openFor(s, slot);
        return;
    }
    // A repeated press restarts the idle timer and shifts every choice one place up, so choice 1
    // moves into the middle.
    s.quickSelectTime = nowHudAmmunition();
    int32_t values[MenuDataGameMain::kChoices];
    for (int i = 0; i < MenuDataGameMain::kChoices; ++i)
        values[i] = choiceOf(s.items.choices[i]);
    // Example: choices {a,b,c,d,e} become {e,a,b,c,d}, with the last one wrapping to index 0.
    for (int i = 0; i < MenuDataGameMain::kChoices; ++i)
        setChoice(s.items.choices[(i + 1) % MenuDataGameMain::kChoices], values[i]);
    showChoices(s);
}

void UpdateQuickSelect(MenuDataGameMain& s)
{
    // Nothing happens while no strip is open, or until 1001 clock units have passed since the last
    // press.
    if (s.quickSelectSlot == MenuDataGameMain::kNoQuickSelect || nowHudAmmunition() - s.quickSelectTime < kStripMs)
        return;
    apply(s);
    hide(s);
}
