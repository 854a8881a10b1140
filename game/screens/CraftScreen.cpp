#include "game/screens/CraftScreen.h"

#include "game/client/Client.h"
#include "game/client/DataMessages.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/ObserverDialog.h"
#include "game/model/PrototypeAs.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/MenuDataCraftMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/ui/Interface.h"
#include "game/ui/WidgetWorkers.h"
#include "game/world/WorldManager.h"

#include <memory>

using DlgWrk::MenuDataCraftMain;

namespace {

constexpr int32_t kKeyEscape = 6;
constexpr int32_t kOpenSound = 3;
// The upgrade request's value for an item upgraded at the workshop.
constexpr uint32_t kWorkshopUpgrade = 31;
// A design's words: what it makes, how many, the engineering skill it needs.
constexpr int kDesignResult = 0;
constexpr int kDesignResultAmount = 1;
constexpr int kDesignEngineering = 2;

MenuDataCraftMain* openScreen()
{
    MenuDataCraftMain* s = DlgWrk::MenuDataCraftMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

Entity* playerHero()
{
    return GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
}

bool havePlayer()
{
    Entity* hero = playerHero();
    return hero && GlobalClient->interface.GetRobot(hero);
}

int64_t heroValue(uint32_t parameter)
{
    Entity* hero = playerHero();
    return hero ? static_cast<int64_t>(hero->GetParam(parameter)) : 0;
}

const ResourceList* itemPictures()
{
    return GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr;
}

void showPicture(DialogImage* picture, const ItemPrototype& prototype)
{
    if (picture)
        picture->SetShader(static_cast<int32_t>(prototype.GetIcon()), itemPictures());
}

void setVisible(DialogItem* item, bool visible)
{
    if (item)
        item->flags = visible ? item->flags | DialogItem::kFlagVisible : item->flags & ~DialogItem::kFlagVisible;
}

void clearText(DialogText* text)
{
    if (text) {
        text->ClearText();
        text->Relayout();
    }
}

// The item in the design slot, null when it is empty.
Item* designItem(const MenuDataCraftMain& s)
{
    auto* entity = s.designPicture ? static_cast<Entity*>(s.designPicture->userPointer) : nullptr;
    return entity && entity->IsItem() ? static_cast<Item*>(entity) : nullptr;
}

bool isDesign(const ItemPrototype& prototype)
{
    return prototype.GetItemKind() == ItemPrototype::kSkillBook;
}

DialogButton* locationCraftButton(DialogManager& manager)
{
    DialogInfo* location = manager.GetDialogInfo("Location");
    DialogItem* root = location ? location->openRoot : nullptr;
    DialogItem* button = root && root->IsLive() ? root->FindChild("Craft") : nullptr;
    return button ? button->AsButton() : nullptr;
}

void reset(MenuDataCraftMain& s)
{
    clearText(s.needMoney);
    clearText(s.needMoney1);
    clearText(s.needEngineering);
    CopyLook(s.result.frame, s.looks.empty);
    if (s.result.amount) {
        clearText(s.result.amount);
        setVisible(s.result.amount, false);
    }
    CopyLook(s.designPicture, s.looks.empty);
    setVisible(s.result.picture, false);
    DestroyDisplayInstance(s.result.picture);
    for (const RequirementRow& row : s.rows)
        ResetRequirementRow(row, s.looks);
}

// The result picture shows a display instance of the prototype, at full
// durability; CopyTo first when it previews an existing item.
void showResult(MenuDataCraftMain& s, const ItemPrototype& prototype, const Item* copyOf)
{
    DialogImage* picture = s.result.picture;
    if (!picture)
        return;
    DestroyDisplayInstance(picture);
    std::unique_ptr<Entity> instance = prototype.CreateInstance();
    if (!instance)
        return;
    if (copyOf)
        copyOf->CopyTo(*instance);
    instance->SetPrototype(&prototype);
    prototype.ApplyTo(*instance, 0);
    instance->SetParam(Active::kParamDurability, instance->ApplyModifiers(Active::kModMaxDurability, 0.0, 1), false);
    picture->userPointer = instance.release();
    showPicture(picture, prototype);
    setVisible(picture, true);
}

void showRecipe(MenuDataCraftMain& s, const LocCraftMessage& recipe)
{
    reset(s);
    if (!havePlayer())
        return;
    bool met = true;
    if (recipe.money > 0)
        met &= ShowCost(s.needMoney, recipe.money, heroValue(Hero::kMoney));
    if (recipe.money1 >= 1)
        met &= ShowCost(s.needMoney1, recipe.money1, heroValue(Hero::kSecondMoney));
    for (size_t i = 0; i < recipe.components.size() && i < s.rows.size(); ++i) {
        const auto& [id, amount] = recipe.components[i];
        if (const ItemPrototype* component = ItemPrototypeOf(id))
            met &= FillRequirementRow(s.rows[i], *component, amount, s.looks);
    }
    const ItemPrototype* design = ItemPrototypeOf(recipe.design);
    if (!design || !isDesign(*design))
        return;
    met &= ShowCost(s.needEngineering, design->GetWord(kDesignEngineering), heroValue(Hero::kEngineering));
    showPicture(s.designPicture, *design);
    const ItemPrototype* made = ItemPrototypeOf(design->GetWord(kDesignResult));
    if (!made)
        return;
    showResult(s, *made, nullptr);
    const int32_t resultAmount = design->GetWord(kDesignResultAmount);
    if (resultAmount >= 1 && s.result.amount) {
        s.result.amount->SetText("%d", resultAmount);
        s.result.amount->Relayout();
        setVisible(s.result.amount, true);
    }
    CopyLook(s.result.frame, met ? s.looks.green : s.looks.red);
}

void showUpgrade(MenuDataCraftMain& s, const Item& item)
{
    reset(s);
    const ItemPrototype* own = item.GetItemPrototype();
    if (!own || !havePlayer())
        return;
    const ItemPrototype* upgradeItem = own->GetRecipe() != 0 ? ItemPrototypeOf(own->GetRecipe()) : nullptr;
    RequirementGroup group;
    if (!upgradeItem || !ReadRequirementGroup(upgradeItem->GetRequirementsGroup(), group))
        return;
    bool met = true;
    for (size_t i = 0; i < group.items.size() && i < s.rows.size(); ++i)
        met &= FillRequirementRow(s.rows[i], *group.items[i].first, group.items[i].second, s.looks);
    if (group.money >= 1)
        met &= ShowCost(s.needMoney, group.money, heroValue(Hero::kMoney));
    if (group.money1 >= 1)
        met &= ShowCost(s.needMoney1, group.money1, heroValue(Hero::kSecondMoney));
    met &= ShowCost(s.needEngineering, group.engineering, heroValue(Hero::kEngineering));
    showPicture(s.designPicture, *own);
    showResult(s, *upgradeItem, &item);
    CopyLook(s.result.frame, met ? s.looks.green : s.looks.red);
}

void onCraftClicked(DialogItem*, intptr_t)
{
    MenuDataCraftMain* s = openScreen();
    const Item* item = s ? designItem(*s) : nullptr;
    const ItemPrototype* prototype = item ? item->GetItemPrototype() : nullptr;
    if (!prototype)
        return;
    if (isDesign(*prototype))
        SendCraft(item->GetHandle());
    else if (prototype->GetRecipe() != 0)
        SendUpgradeItem(item->GetHandle(), kWorkshopUpgrade, 0);
}

void open(MenuDataCraftMain& s, DialogItem* root)
{
    s.Bind(root);
    s.data.Init(*s.manager);
    if (s.craft)
        s.craft->SetHook(DialogButton::kHookClicked, onCraftClicked);
    CopyLook(s.designFrame, s.looks.red);
    s.manager->PlaySound(kOpenSound);
    // A fresh opening holds no design.
    s.designObserver.reset();
    if (s.designPicture)
        s.designPicture->userPointer = nullptr;
    if (DialogButton* button = locationCraftButton(*s.manager)) {
        button->SetChecked();
        button->Relayout();
    }
}

void close(MenuDataCraftMain& s)
{
    if (DialogButton* button = s.manager ? locationCraftButton(*s.manager) : nullptr) {
        button->ClearChecked();
        button->Relayout();
    }
    s.designObserver.reset();
    // The items go with the dialog; the pictures' instances go with them.
    s.Bind(nullptr);
}

// The drop of an inventory item on the design slot: the item stays where it
// is; the slot shows it and what it takes.
void drop(MenuDataCraftMain& s, uint32_t handle)
{
    Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
    if (!entity || !entity->IsItem() || !s.designPicture)
        return;
    auto& item = static_cast<Item&>(*entity);
    const ItemPrototype* prototype = item.GetItemPrototype();
    if (!prototype || (!isDesign(*prototype) && prototype->GetRecipe() == 0))
        return;
    s.designPicture->SetShader(0);
    CopyLook(s.designFrame, s.looks.red);
    s.designObserver = std::make_unique<ObserverDialog>(&item, s.root->id);
    showPicture(s.designPicture, *prototype);
    s.designPicture->userPointer = &item;
    CopyLook(s.designFrame, s.looks.green);
    if (isDesign(*prototype))
        SendCraftComponentList(static_cast<uint32_t>(prototype->GetId()));
    else
        showUpgrade(s, item);
}

int32_t query(MenuDataCraftMain& s, DialogItem* root, intptr_t code, intptr_t p)
{
    if (code == INV_QUERY_ACCEPTS_SOURCE) {
        const auto* question = reinterpret_cast<const DropQuery*>(p);
        if (!question || !s.designPicture)
            return 0;
        DialogManager& manager = *root->manager;
        const bool otherDialog = manager.GetRootId(question->sourceId) != manager.GetRootId(question->targetId);
        return otherDialog && question->targetId == s.designPicture->id ? 1 : 0;
    }
    const auto* place = reinterpret_cast<const DropPlace*>(p);
    if (place)
        drop(s, place->item);
    return 0;
}

void designDeleted(MenuDataCraftMain& s)
{
    s.designObserver.reset();
    if (s.designPicture) {
        s.designPicture->userPointer = nullptr;
        CopyLook(s.designPicture, s.looks.empty);
    }
    reset(s);
}

} // namespace

void PassKeyToHud(DialogManager& manager, intptr_t key, intptr_t p)
{
    DialogInfo* game = manager.GetDialogInfo("Game");
    DialogItem* root = game ? game->openRoot : nullptr;
    if (key != kKeyEscape && root && root->IsLive())
        root->Call(kEventKeyDown, key, p);
}

void PassReportToToolTips(DialogItem* toolTips, intptr_t code, intptr_t p)
{
    if (toolTips && toolTips->IsLive() && toolTips->worker && (code == kEventPointerEntered || code == kEventPointerLeft))
        toolTips->worker(toolTips, kEventReport, code, p);
}

void CraftShowRecipe(const LocCraftMessage& recipe)
{
    if (MenuDataCraftMain* s = openScreen())
        showRecipe(*s, recipe);
}

int32_t Menu_Craft(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataCraftMain* s = DlgWrk::MenuDataCraftMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        open(*s, item);
        break;
    case kEventRefresh:
        if (current)
            reset(*s);
        break;
    case kEventClosing:
        if (current)
            close(*s);
        break;
    case kEventKeyDown:
        PassKeyToHud(*item->manager, a, p);
        break;
    case kEventReport:
        if (current)
            PassReportToToolTips(s->toolTips, a, p);
        break;
    case kEventTooltipQuery:
        return RequirementSlotTooltip(*item->manager, a, p);
    case kEventScreenQuery:
        if (a == INV_QUERY_ACCEPTS_SOURCE || a == INV_QUERY_TARGET_PLACE)
            return current ? query(*s, item, a, p) : 0;
        break;
    case kEventObservedChange: {
        const auto* record = reinterpret_cast<const ObserverRecord*>(p);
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
    if (event == kEventClosing) {
        DestroyDisplayInstance(item);
        return kHandled;
    }
    return DialogImageWorker(item, event, a, p);
}
