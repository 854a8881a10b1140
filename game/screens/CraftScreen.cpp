/*
 * Runs the craft screen: the player drops an inventory item on the design slot, which keeps a
 * pointer to the item and an observer on it. A design (an item of skill-book kind) asks the server
 * for its component list, and the answer comes back through CraftShowRecipe; an item with an
 * upgrade prototype shows its upgrade's requirements at once. Both paths clear the panel first,
 * test each requirement and tint the result frame green when all are met, red otherwise. The Craft
 * button sends a craft or upgrade request for whatever the slot holds at that moment. All state
 * lives in the shared MenuDataCraftMain instance, and only events for the root it is bound to
 * change it.
 */
#include "game/screens/CraftScreen.h"
#include "game/screens/ScreenLinks.h"

#include "game/client/Client.h"
#include "game/client/DataMessages.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/MenuDataCraftMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/ui/WidgetWorkers.h"
#include "game/world/WorldManager.h"

#include <memory>

using DlgWrk::MenuDataCraftMain;

namespace {

// The upgrade request's value for an item upgraded at the workshop.
constexpr uint32_t kWorkshopUpgrade = 31;

MenuDataCraftMain* openScreenCraft()
{
    // Null while there is no instance or its bound root is not live, so recipes and clicks that
    // arrive after the screen has closed are dropped.
    MenuDataCraftMain* s = DlgWrk::MenuDataCraftMainInstance;
    return s && s->items.root && s->items.root->IsLive() ? s : nullptr;
}

Entity* playerHeroCraft()
{
    return GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
}

bool havePlayer()
{
    // A player counts only when the hero also has a robot; without one no requirement rows are
    // shown.
    Entity* hero = playerHeroCraft();
    return hero && GlobalClient->interface.GetRobot(hero);
}

const ResourceList* itemPictures()
{
    return GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr;
}

void showPictureCraft(DialogImage* picture, const ItemPrototype& prototype)
{
    if (picture)
        picture->SetShader(static_cast<int32_t>(prototype.GetIcon()), itemPictures());
}

// The item in the design slot, null when it is empty.
Item* designItemCraft(const MenuDataCraftMain& s)
{
    // The slot's user pointer holds the dropped entity. It is set only by dropCraft and cleared on
    // opening and when the observed item is destroyed.
    auto* entity = s.designPicture ? static_cast<Entity*>(s.designPicture->userPointer) : nullptr;
    return entity && entity->IsItem() ? static_cast<Item*>(entity) : nullptr;
}

bool isDesign(const ItemPrototype& prototype)
{
    return prototype.GetItemKind() == ItemPrototype::kSkillBook;
}

DialogButton* locationCraftButton(DialogManager& manager)
{
    // The Location dialog's Craft button mirrors whether this screen is open; null when Location
    // has no live root or no such child.
    DialogInfo* location = manager.GetDialogInfo("Location");
    DialogItem* root = location ? location->openRoot : nullptr;
    DialogItem* button = root && root->IsLive() ? root->FindChild("Craft") : nullptr;
    return button ? button->AsButton() : nullptr;
}

void resetCraft(MenuDataCraftMain& s)
{
    // Empties the requirement rows, blanks the result frame, hides the amount and destroys the
    // result picture's display entity, so each show starts from a bare panel.
    s.items.Reset();
    CopyPattern(s.result.frame, s.items.patterns.empty);
    if (s.result.amount) {
        ClearRequirementText(s.result.amount);
        SetItemVisible(s.result.amount, false);
    }
    CopyPattern(s.designPicture, s.items.patterns.empty);
    SetItemVisible(s.result.picture, false);
    DestroyDisplayItem(s.result.picture);
}

// The result picture shows a display instance of the prototype, at full
// durability; a copy of the item it previews when there is one.
void showResult(MenuDataCraftMain& s, const ItemPrototype& prototype, const Item* copyOf)
{
    // The picture gets its own entity of the prototype; when none can be attached, nothing is
    // shown.
    Entity* instance = AttachDisplayItem(s.result.picture, prototype);
    if (!instance)
        return;
    // For an upgrade, the existing item's state is copied first and the prototype is then set back
    // to the upgrade, so the preview keeps the item's values under the new kind.
    if (copyOf) {
        copyOf->CopyTo(*instance);
        instance->SetPrototype(&prototype);
    }
    // Durability is set to the max-durability modifier applied to 0.0, so the preview is full
    // whatever wear the copied item had.
    prototype.ApplyTo(*instance, 0);
    instance->SetParam(Active::kParamDurability, instance->ApplyModifiers(Active::kModMaxDurability, 0.0, 1), false);
    showPictureCraft(s.result.picture, prototype);
    SetItemVisible(s.result.picture, true);
}

void showRecipe(MenuDataCraftMain& s, const LocCraftMessage& recipe)
{
    resetCraft(s);
    if (!havePlayer())
        return;
    // met starts true and each shown requirement is ANDed into it; a single unmet row turns the
    // frame red.
    bool met = true;
    if (recipe.money > 0)
        met &= ShowHeroRequirement(s.items.needMoney, recipe.money, Hero::kMoney);
    if (recipe.money1 >= 1)
        met &= ShowHeroRequirement(s.items.needMoney1, recipe.money1, Hero::kSecondMoney);
    // Components beyond the panel's rows are neither shown nor counted: with 5 components and 4
    // rows, the fifth is skipped.
    for (size_t i = 0; i < recipe.components.size() && i < s.items.rows.size(); ++i)
        met &= s.items.ShowItem(i, recipe.components[i].first, recipe.components[i].second);
    const ItemPrototype* design = GetPrototypeAs<ItemPrototype>(recipe.design);
    // Without a skill-book design the panel keeps only the money and component rows, and the frame
    // stays at the empty pattern set by resetCraft.
    if (!design || !isDesign(*design))
        return;
    met &= ShowHeroRequirement(s.items.needEngineering, design->GetDesignEngineering(), Hero::kEngineering);
    showPictureCraft(s.designPicture, *design);
    const ItemPrototype* made = GetPrototypeAs<ItemPrototype>(design->GetDesignResult());
    // A design with no result prototype shows no result picture and gives the frame no colour.
    if (!made)
        return;
    showResult(s, *made, nullptr);
    const int32_t resultAmount = design->GetDesignResultAmount();
    // The amount is shown only for 1 or more; a design that yields 3 items shows "3".
    if (resultAmount >= 1 && s.result.amount) {
        s.result.amount->SetText("%d", resultAmount);
        s.result.amount->Relayout();
        SetItemVisible(s.result.amount, true);
    }
    CopyPattern(s.result.frame, met ? s.items.patterns.green : s.items.patterns.red);
}

void showUpgrade(MenuDataCraftMain& s, const Item& item)
{
    resetCraft(s);
    const ItemPrototype* own = item.GetItemPrototype();
    if (!own || !havePlayer())
        return;
    // Id 0 names no upgrade here, not the default prototype.
    const int32_t upgradeId = own->GetUpgradePrototype();
    const ItemPrototype* upgradeItem = upgradeId != 0 ? GetPrototypeAs<ItemPrototype>(upgradeId) : nullptr;
    GroupRequirements group;
    // The upgrade's requirements come from its requirements group; when the group cannot be read,
    // the panel stays reset.
    if (!upgradeItem || !ReadGroupRequirements(upgradeItem->GetRequirementsGroup(), group))
        return;
    // Money rows appear only for amounts of 1 or more, while the engineering row is always shown
    // and always counted.
    bool met = s.items.ShowItems(group.items);
    if (group.money >= 1)
        met &= ShowHeroRequirement(s.items.needMoney, group.money, Hero::kMoney);
    if (group.money1 >= 1)
        met &= ShowHeroRequirement(s.items.needMoney1, group.money1, Hero::kSecondMoney);
    met &= ShowHeroRequirement(s.items.needEngineering, group.engineering, Hero::kEngineering);
    // The slot shows the item's own prototype, and the result shows the upgrade prototype laid
    // over a copy of the item.
    showPictureCraft(s.designPicture, *own);
    showResult(s, *upgradeItem, &item);
    CopyPattern(s.result.frame, met ? s.items.patterns.green : s.items.patterns.red);
}

void onCraftClicked(DialogItem*, intptr_t)
{
    MenuDataCraftMain* s = openScreenCraft();
    const Item* item = s ? designItemCraft(*s) : nullptr;
    const ItemPrototype* prototype = item ? item->GetItemPrototype() : nullptr;
    if (!prototype)
        return;
    // A design is checked first, so a design that also has an upgrade prototype is crafted, not
    // upgraded.
    if (isDesign(*prototype))
        SendCraft(item->GetHandle());
    else if (prototype->GetUpgradePrototype() != 0)
        SendUpgradeItem(item->GetHandle(), kWorkshopUpgrade, 0);
}

void openCraft(MenuDataCraftMain& s, DialogItem* root)
{
    // Bind attaches the shared state to this root before the data reads the layout through its
    // manager.
    s.Bind(root);
    s.data.Init(*s.items.manager);
    if (s.craft)
        s.craft->SetHook(DialogButton::kHookClicked, onCraftClicked);
    // An empty slot starts with a red frame; dropCraft turns it green.
    CopyPattern(s.designFrame, s.items.patterns.red);
    s.items.manager->PlaySound(kDialogSoundOpen);
    // A fresh opening holds no design.
    s.designObserver.reset();
    if (s.designPicture)
        s.designPicture->userPointer = nullptr;
    // Checks Location's Craft button while this screen is open; closeCraft clears it again.
    if (DialogButton* button = locationCraftButton(*s.items.manager)) {
        button->SetChecked();
        button->Relayout();
    }
}

void closeCraft(MenuDataCraftMain& s)
{
    if (DialogButton* button = s.items.manager ? locationCraftButton(*s.items.manager) : nullptr) {
        button->ClearChecked();
        button->Relayout();
    }
    // Ending the observer before unbinding stops destruction notices for an item the closed screen
    // no longer shows.
    s.designObserver.reset();
    // The items go with the dialog; the pictures' instances go with them.
    s.Bind(nullptr);
}

// The drop of an inventory item on the design slot: the item stays where it
// is; the slot shows it and what it takes.
void dropCraft(MenuDataCraftMain& s, uint32_t handle)
{
    // Handle 0 names no entity and is ignored.
    Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
    if (!entity || !entity->IsItem() || !s.designPicture)
        return;
    auto& item = static_cast<Item&>(*entity);
    const ItemPrototype* prototype = item.GetItemPrototype();
    // Only designs and items with an upgrade prototype are taken; any other drop leaves the slot
    // as it was.
    if (!prototype || (!isDesign(*prototype) && prototype->GetUpgradePrototype() == 0))
        return;
    s.designPicture->SetShader(0);
    CopyPattern(s.designFrame, s.items.patterns.red);
    // Replacing the unique_ptr ends the previous item's observer. The new one reports to the
    // dialog with the root's id, which is how Menu_Craft learns that the item was destroyed.
    s.designObserver = std::make_unique<ObserverDialog>(&item, s.items.root->id);
    showPictureCraft(s.designPicture, *prototype);
    s.designPicture->userPointer = &item;
    CopyPattern(s.designFrame, s.items.patterns.green);
    // A design waits for the server's component list, which arrives through CraftShowRecipe; an
    // upgrade is worked out locally.
    if (isDesign(*prototype))
        SendCraftComponentList(static_cast<uint32_t>(prototype->GetId()));
    else
        showUpgrade(s, item);
}

int32_t queryCraft(MenuDataCraftMain& s, DialogItem* root, intptr_t code, intptr_t p)
{
    // Answers 1 only for a drag from another dialog onto the design slot; drags within this screen
    // and drops on other items are refused.
    if (code == INV_QUERY_ACCEPTS_SOURCE) {
        const auto* question = reinterpret_cast<const DropQuery*>(p);
        if (!question || !s.designPicture)
            return 0;
        DialogManager& manager = *root->manager;
        const bool otherDialog = manager.GetRootId(question->sourceId) != manager.GetRootId(question->targetId);
        return otherDialog && question->targetId == s.designPicture->id ? 1 : 0;
    }
    // Menu_Craft routes only the place query here. The drop is taken in place and 0 is returned,
    // so the drag image treats the drop as not done and sends no move request.
    const auto* place = reinterpret_cast<const DropPlace*>(p);
    if (place)
        dropCraft(s, place->item);
    return 0;
}

void designDeleted(MenuDataCraftMain& s)
{
    s.designObserver.reset();
    if (s.designPicture) {
        // The pointer is cleared first so designItemCraft and the Craft button see an empty slot.
        s.designPicture->userPointer = nullptr;
        CopyPattern(s.designPicture, s.items.patterns.empty);
    }
    resetCraft(s);
}

} // namespace

void CraftShowRecipe(const LocCraftMessage& recipe)
{
    // A recipe that arrives while the screen is closed is dropped.
    if (MenuDataCraftMain* s = openScreenCraft())
        showRecipe(*s, recipe);
}

int32_t Menu_Craft(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataCraftMain* s = DlgWrk::MenuDataCraftMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    // current is false for any root the shared state is not bound to; such events change no state
    // and get only default handling.
    const bool current = s->items.root == item;
    switch (event) {
    case kEventOpened:
        // Opening always binds, whatever root was bound before.
        openCraft(*s, item);
        break;
    case kEventRefresh:
        if (current)
            resetCraft(*s);
        break;
    case kEventClosing:
        if (current)
            closeCraft(*s);
        break;
    case kEventKeyDown:
        // Escape is left to the default worker; every other key also goes to the game.
        if (a != kDialogKeyEscape)
            PassKeyToGame(*item->manager, a, p);
        break;
    case kEventReport:
        if (current)
            PassPointerToToolTips(s->items.toolTips, a, p);
        break;
    case kEventTooltipQuery:
        return DescribeHoveredSlot(*item->manager, a, p);
    case kEventScreenQuery:
        if (a == INV_QUERY_ACCEPTS_SOURCE || a == INV_QUERY_TARGET_PLACE)
            return current ? queryCraft(*s, item, a, p) : 0;
        break;
    case kEventObservedChange: {
        const auto* record = reinterpret_cast<const ObserverRecord*>(p);
        // Only records from the design observer matter; of those, only destruction empties the
        // slot, and everything else falls through to the default worker.
        if (!current || !record || !s->designObserver || record->observer != s->designObserver.get())
            break;
        if (a == kSubjectDestroyed) {
            designDeleted(*s);
            return kHandled;
        }
        break;
    }
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Menu_CraftSlotItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Each slot picture destroys its display entity when it closes, and the closing is not passed
    // on.
    if (event == kEventClosing) {
        DestroyDisplayItem(item);
        return kHandled;
    }
    return DialogImageWorker(item, event, a, p);
}
