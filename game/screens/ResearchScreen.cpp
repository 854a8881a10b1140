/*
 * Runs the research screen through one shared MenuDataResearchMain instance, which Menu_Research
 * feeds with the dialog's events. Opening binds the widgets and hooks, a drop puts a world item
 * into the design or bonus slot under an observer, and choosing a list row sends the upgrade
 * request. The server's answer arrives as a screen query, and showResearch turns it into prices,
 * requirement rows, a preview and the research button's state. Observer events and refreshes
 * rebuild the view from the slots alone, while closing destroys the display instances and forgets
 * every widget. The design and bonus pictures point at world items they do not own, whereas the
 * result picture and the requirement rows own their display instances.
 */
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Location.h"
#include "game/client/ObserverDialog.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataResearchMain.h"
#include "game/screens/RequirementRows.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SkillTables.h"
#include "game/screens/SlotPages.h"
#include "game/screens/UpgradeScreens.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/ui/UpgradeRequirements.h"

#include <algorithm>
#include <memory>

// The research screen ("LocResearch"): an item dropped on the design slot,
// a choice of what to improve on it (224), the server's price (126) and the
// research itself (223). In a location with the skill service the list
// offers the skill modifiers and a bonus item of the item's stage waives
// the price; elsewhere it offers the item's levelled parameters.

using DlgWrk::MenuDataResearchMain;

namespace {

// The location's service bit of skill research.
constexpr uint32_t kSkillResearch = 0x1000;
// The item parameters whose presence offers a weapon's damage rows.
constexpr int32_t kEnergyDamageMax = 36;
constexpr int32_t kImpactDamageMax = 34;

// The bonus item of each research stage, by prototype id.
constexpr int32_t kStageBonusItems[] = {3586, 3587, 3588, 3715, 3895};

// The weight's levelled slot, listed last for every kind.
constexpr int32_t kWeightSlot = 12;

// Only these six kinds get skill rows in skill mode. Any other kind leaves the list empty there.
bool takesSkills(int32_t kind)
{
    switch (kind) {
    case ItemPrototype::kWeapon:
    case ItemPrototype::kAccumulator:
    case ItemPrototype::kGenerator:
    case ItemPrototype::kShield:
    case ItemPrototype::kCargoModule:
    case ItemPrototype::kArmour:
        return true;
    default:
        return false;
    }
}

// Null when there is no instance or its root is no longer live, so hooks fired after closing do
// nothing.
MenuDataResearchMain* openScreenResearch()
{
    MenuDataResearchMain* s = DlgWrk::MenuDataResearchMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

// Skill mode: the player's robot stands in a live location that offers it.
bool skillMode()
{
    const Active* robot = PlayerRobot();
    if (!robot)
        return false;
    const uint32_t handle = static_cast<uint32_t>(robot->GetPlace().container);
    // A robot with no container handle, or one of these two handle values, is not in any location.
    if (handle == 0 || handle == 0xFFFFFFFFu)
        return false;
    const Entity* location = GetEntityByHandle(handle);
    if (!location || location->IsReleased() || !location->IsLocation())
        return false;
    // The view value's bits are tested against the service bit. For example, 0x1003 has it set, so
    // skill mode applies.
    return (static_cast<uint32_t>(static_cast<const Location*>(location)->GetViewValue()) & kSkillResearch) != 0;
}

// The item lying in a slot picture while its observer still watches it.
Item* slotItemResearch(const DialogImage* picture, const std::unique_ptr<ObserverDialog>& observer)
{
    // Both the picture's user pointer and the observer's subject must be the same entity. Once the
    // observer is reset, the slot reads as empty even if the pointer is still set.
    if (!picture || !observer || !observer->GetSubject())
        return nullptr;
    auto* entity = static_cast<Entity*>(picture->userPointer);
    if (!entity || observer->GetSubject() != entity)
        return nullptr;
    return entity->IsItem() && !entity->IsReleased() ? static_cast<Item*>(entity) : nullptr;
}

Item* designItemResearch(MenuDataResearchMain& s)
{
    return slotItemResearch(s.items.designPicture, s.designObserver);
}

Item* bonusItem(MenuDataResearchMain& s)
{
    return slotItemResearch(s.items.bonusPicture, s.bonusObserver);
}

// The bonus item's prototype id for the item's stage; 0 past the last stage.
int32_t stageBonusItem(const Item& item)
{
    // The stage is the item's count of skill bonuses. Stage 0 picks the first entry, while stage 5
    // or above (and any negative count) gives 0, which no bonus matches.
    const int32_t stage = CountSkillBonuses(item);
    return stage >= 0 && stage < static_cast<int32_t>(std::size(kStageBonusItems)) ? kStageBonusItems[stage] : 0;
}

bool bonusMatches(const Item& design, const Entity* bonus)
{
    const EntityPrototype* prototype = bonus ? bonus->GetPrototype() : nullptr;
    const int32_t wanted = stageBonusItem(design);
    return prototype && wanted != 0 && prototype->GetId() == wanted;
}

void setEnabledResearch(DialogItem* item, bool enabled)
{
    if (!item)
        return;
    // Only the enabled bit is set or cleared; other flags are kept.
    item->flags = enabled ? item->flags | DialogItem::kFlagEnabled : item->flags & ~DialogItem::kFlagEnabled;
}

// The item's picture from the world's Shaders list.
void showItemPicture(DialogImage* picture, const Entity& item)
{
    // The shader index comes from the item's handle. Without a client, a null list is passed.
    if (picture)
        picture->SetShader(GetItemImageIndex(item.GetHandle()),
                           GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr);
}

// --- binding

DialogText* textChildResearch(DialogItem* root, const char* name)
{
    DialogItem* item = FindNamedChild(root, name);
    return item ? item->AsText() : nullptr;
}

DialogImage* imageChild(DialogItem* parent, const char* name)
{
    DialogItem* item = FindNamedChild(parent, name);
    return item ? item->AsImage() : nullptr;
}

DialogButton* buttonChild(DialogItem* root, const char* name)
{
    DialogItem* item = FindNamedChild(root, name);
    return item ? item->AsButton() : nullptr;
}

void bindResearch(MenuDataResearchMain& s, DialogItem* root)
{
    MenuDataResearchMain::Items& it = s.items;
    // Resetting first leaves every widget the layout lacks null instead of stale from an earlier
    // opening.
    it = {};
    it.toolTips = FindNamedChild(root, "ToolTips");
    it.needMoney = textChildResearch(root, "NeedMoney");
    it.needMoney1 = textChildResearch(root, "NeedMoney1");
    it.stage = textChildResearch(root, "Stage");
    it.stageText = textChildResearch(root, "StageText");
    it.currentUpgrade = textChildResearch(root, "CurrentUpgrade");
    it.patterns = BindRequirementPatterns(root);
    DialogItem* design = FindNamedChild(root, "SlotDesign");
    it.designPicture = imageChild(design, "Slot");
    it.designFrame = imageChild(design, "State");
    DialogItem* result = FindNamedChild(root, "SlotItem");
    it.resultPicture = imageChild(result, "Slot");
    it.resultFrame = imageChild(result, "State");
    DialogItem* bonus = FindNamedChild(root, "SlotBonusItem");
    it.bonusPicture = imageChild(bonus, "Slot");
    it.bonusFrame = imageChild(bonus, "State");
    it.rows = BindRequirementRows(root);
    it.listWindow = FindNamedChild(root, "ListWindow");
    // The dynamic_cast leaves the list or slider null when the named child has another type. The
    // slider is looked up under the list.
    it.list = dynamic_cast<DialogList*>(FindNamedChild(it.listWindow, "List"));
    it.slider = dynamic_cast<DialogSlider*>(FindNamedChild(it.list, "Slider"));
    it.research = buttonChild(root, "Research");
    it.showList = buttonChild(root, "ShowList");
}

// The location screen's "Research" button.
DialogButton* locationButton(DialogManager& manager)
{
    DialogInfo* info = manager.GetDialogInfo("Location");
    // Yields a button only while the Location dialog is open with a live root.
    DialogItem* root = info && info->openRoot && info->openRoot->IsLive() ? info->openRoot : nullptr;
    return root ? buttonChild(root, "Research") : nullptr;
}

// --- what the screen shows

void resetResearch(MenuDataResearchMain& s)
{
    // Clears everything a server answer filled and disables the research button until showResearch
    // decides all is met. The design and bonus pictures keep their user pointers, since those hold
    // world items.
    MenuDataResearchMain::Items& it = s.items;
    ClearRequirementText(it.needMoney);
    ClearRequirementText(it.needMoney1);
    ClearRequirementText(it.stage);
    SetItemVisible(it.stageText, false);
    ClearRequirementText(it.currentUpgrade);
    CopyPattern(it.resultFrame, it.patterns.empty);
    CopyPattern(it.bonusFrame, it.patterns.empty);
    CopyPattern(it.designPicture, it.patterns.empty);
    SetItemVisible(it.resultPicture, false);
    // Only the preview is destroyed, because the result picture owns it.
    DestroyDisplayItem(it.resultPicture);
    for (const RequirementRow& row : it.rows)
        ResetRequirementRow(row, it.patterns);
    setEnabledResearch(it.research, false);
}

void showStage(MenuDataResearchMain& s, const Item& design)
{
    if (DialogText* stage = s.items.stage) {
        stage->ClearText();
        // The stage number is the design's count of skill bonuses.
        stage->AppendText("%i", CountSkillBonuses(design));
        stage->Relayout();
        setEnabledResearch(stage, true);
    }
    SetItemVisible(s.items.stageText, true);
}

// A levelled slot's row, " current/maximum", when the slot can be levelled.
void addLevelRow(DialogList& list, const Item& item, const ItemPrototype& prototype, int32_t slot)
{
    // A maximum of 0 means the slot cannot be levelled, so it gets no row. For example, current 3
    // and maximum 10 append " 3/10" to the localized name. The row's value is the slot, which is
    // later sent as the chosen upgrade.
    const int32_t maximum = GetSkillMaxLevel(&prototype, slot);
    if (maximum != 0)
        AddLocalizedListRow(UpgradeTypeKey(slot), slot, list, " %i/%i", GetSkillValue(item, slot), maximum);
}

// A weapon's damage of a kind is offered only when the weapon has some.
bool hasBonusParam(const Item& item, int32_t parameter)
{
    // Modifiers are applied over a base of 0.0, so a weapon without that damage kind yields 0 and
    // skips the row.
    return item.ApplyModifiers(parameter, 0.0, 1) != 0.0;
}

// The levelled slot of each kind besides the weapon's five and the weight.
int32_t kindSlot(int32_t kind)
{
    switch (kind) {
    case ItemPrototype::kAccumulator: return 10;
    case ItemPrototype::kGenerator: return 9;
    case ItemPrototype::kShield: return 6;
    case ItemPrototype::kCargoModule: return 7;
    case ItemPrototype::kArmour: return 5;
    default: return -1;
    }
}

// In skill mode, the rows run from kSkillSlotFirst to kSkillSlotLast with no value text. Otherwise
// a weapon gets up to five rows and other kinds at most one, and every kind then gets the weight
// row. Without a prototype the list stays empty.
void fillListResearch(MenuDataResearchMain& s, const Item& item)
{
    DialogList* list = s.items.list;
    if (!list)
        return;
    list->Clear();
    const ItemPrototype* prototype = item.GetItemPrototype();
    const int32_t kind = prototype ? prototype->GetItemKind() : 0;
    if (prototype && skillMode()) {
        if (takesSkills(kind)) {
            for (int32_t slot = kSkillSlotFirst; slot <= kSkillSlotLast; ++slot)
                AddLocalizedListRow(UpgradeTypeKey(slot), slot, *list, "");
        }
    } else if (prototype) {
        if (kind == ItemPrototype::kWeapon) {
            if (hasBonusParam(item, kEnergyDamageMax))
                addLevelRow(*list, item, *prototype, 0);
            if (hasBonusParam(item, kImpactDamageMax))
                addLevelRow(*list, item, *prototype, 1);
            for (int32_t slot = 2; slot <= 4; ++slot)
                addLevelRow(*list, item, *prototype, slot);
        } else if (kindSlot(kind) >= 0) {
            addLevelRow(*list, item, *prototype, kindSlot(kind));
        }
        addLevelRow(*list, item, *prototype, kWeightSlot);
    }
    list->Relayout();
}

void refreshResearch(MenuDataResearchMain& s)
{
    // Without a server answer, the prices and requirement rows stay cleared and the research
    // button stays disabled until the next answer arrives.
    resetResearch(s);
    Item* design = designItemResearch(s);
    if (!design)
        return;
    showItemPicture(s.items.designPicture, *design);
    CopyPattern(s.items.designFrame, s.items.patterns.green);
    fillListResearch(s, *design);
    if (!skillMode())
        return;
    showStage(s, *design);
    Item* bonus = bonusItem(s);
    // The bonus is re-checked against the design's current stage, since research changes it.
    if (bonus && bonusMatches(*design, bonus)) {
        showItemPicture(s.items.bonusPicture, *bonus);
        CopyPattern(s.items.bonusFrame, s.items.patterns.green);
    } else if (s.items.bonusPicture) {
        // The item stays attached: a later stage change may match it again.
        s.items.bonusPicture->SetShader(0);
    }
}

// The item as it will be: a copy of it with the answer's modifiers added.
// A modifier holds at most 15 levels, so more are not added one by one.
void showPreviewResearch(MenuDataResearchMain& s, const Item& design, const LocResearchData& answer)
{
    DialogImage* picture = s.items.resultPicture;
    const EntityPrototype* prototype = design.GetPrototype();
    if (!picture || !prototype)
        return;
    // The preview is a separate instance, so adding modifiers leaves the design item unchanged.
    std::unique_ptr<Entity> instance = prototype->CreateInstance();
    if (!instance || !instance->IsItem())
        return;
    design.CopyTo(*instance);
    instance->SetPrototype(prototype);
    auto& preview = static_cast<Item&>(*instance);
    // Each level is added as its own AddModifier call. For example, levels 3 gives three calls of
    // level 1.
    for (const auto& [modifier, levels] : answer.secondList) {
        const uint32_t times = std::min<uint32_t>(static_cast<uint32_t>(levels), ItemModifier::kMaxLevel);
        for (uint32_t i = 0; i < times; ++i)
            preview.AddModifier(modifier, 1);
    }
    // The previous preview is destroyed before the new one is stored; the picture owns it until
    // reset or close.
    DestroyDisplayItem(picture);
    picture->userPointer = instance.release();
    // The preview shows the design's sprite, not an icon of its own.
    if (s.items.designPicture)
        picture->CopySprite(*s.items.designPicture);
    SetItemVisible(picture, true);
}

// The answer is changed in place when a matching bonus waives the price. That happens before
// prices and rows are read, so nothing is shown as due.
void showResearch(MenuDataResearchMain& s, LocResearchData& answer)
{
    Item* design = designItemResearch(s);
    if (!design)
        return;
    MenuDataResearchMain::Items& it = s.items;
    bool allMet = true;
    resetResearch(s);
    showItemPicture(it.designPicture, *design);
    CopyPattern(it.designFrame, it.patterns.green);

    if (skillMode()) {
        showStage(s, *design);
        Item* bonus = bonusItem(s);
        if (bonus && bonusMatches(*design, bonus)) {
            showItemPicture(it.bonusPicture, *bonus);
            CopyPattern(it.bonusFrame, it.patterns.green);
            // The bonus item pays for the research.
            answer.firstValue = 0;
            answer.secondValue = 0;
            answer.firstList.clear();
        }
    }
    // The chosen upgrade's name is shown only while a row is selected.
    if (it.currentUpgrade && SelectedRowValue(it.list) >= 0) {
        it.currentUpgrade->SetReadyText(it.list->GetRowText(it.list->GetSelected()));
        it.currentUpgrade->Relayout();
    }

    const double price = design->ApplyModifiers(kParamPrice, 0.0, 1);
    // The cost is a percentage of the design's price, rounded through float. For example, price
    // 2000 and firstValue 15 give 300. A cost of 0 or less shows no money text.
    const double cost = static_cast<float>(price * answer.firstValue / 100.0);
    if (cost > 0.0)
        allMet = ShowHeroCost(it.needMoney, cost, Hero::kMoney) && allMet;
    if (answer.secondValue != 0)
        allMet = ShowHeroCost(it.needMoney1, answer.secondValue, Hero::kSecondMoney) && allMet;

    const Active* robot = PlayerRobot();
    // Requirements beyond the number of rows are neither shown nor checked.
    const size_t shown = std::min(answer.firstList.size(), it.rows.size());
    for (size_t i = 0; i < shown; ++i) {
        const auto& [prototypeId, amount] = answer.firstList[i];
        // kNoItem does not fail the research; only a missing item does.
        if (FillRequirementRow(it.rows[i], prototypeId, amount, robot, it.patterns) == RequirementFill::kMissing)
            allMet = false;
    }

    showPreviewResearch(s, *design, answer);
    CopyPattern(it.resultFrame, allMet ? it.patterns.green : it.patterns.red);
    setEnabledResearch(it.research, allMet);
}

// --- the drop

void replaceObserver(std::unique_ptr<ObserverDialog>& observer, Entity& item, int32_t rootId)
{
    // Assigning destroys the slot's previous observer, so each slot watches one item at a time.
    observer = std::make_unique<ObserverDialog>(&item, rootId);
}

void dropOnDesign(MenuDataResearchMain& s, Item& item)
{
    MenuDataResearchMain::Items& it = s.items;
    resetResearch(s);
    if (it.designPicture)
        it.designPicture->SetShader(0);
    CopyPattern(it.designFrame, it.patterns.red);
    // The root is dereferenced here, so a drop must come while the screen is bound.
    replaceObserver(s.designObserver, item, s.root->id);
    showItemPicture(it.designPicture, item);
    if (it.designPicture)
        it.designPicture->userPointer = &item;
    CopyPattern(it.designFrame, it.patterns.green);
    fillListResearch(s, item);
    if (skillMode())
        showStage(s, item);
    // The list window opens so an upgrade can be chosen, and that choice sends the request.
    if (it.listWindow)
        it.listWindow->Show();
}

void dropOnBonus(MenuDataResearchMain& s, Item& item)
{
    MenuDataResearchMain::Items& it = s.items;
    Item* design = designItemResearch(s);
    // The drop is ignored unless a design is present and the item's prototype is the bonus for the
    // design's stage.
    if (!design || !it.bonusPicture || !bonusMatches(*design, &item))
        return;
    showItemPicture(it.bonusPicture, item);
    it.bonusPicture->userPointer = &item;
    CopyPattern(it.bonusFrame, it.patterns.green);
    replaceObserver(s.bonusObserver, item, s.root->id);
}

int32_t acceptsSource(MenuDataResearchMain& s, const DropQuery* dropResearch)
{
    if (!dropResearch)
        return 0;
    DialogManager& manager = *s.manager;
    // A drag that starts within this screen's own dialog is refused, for example from the design
    // slot onto the bonus slot.
    if (manager.GetRootId(dropResearch->sourceId) == manager.GetRootId(dropResearch->targetId))
        return 0;
    const DialogItem* target = manager.FindItem(dropResearch->targetId);
    if (!target)
        return 0;
    // The bonus slot accepts drops only in skill mode. Return 1 accepts the drop and 0 refuses it.
    if (skillMode() && target == s.items.bonusPicture)
        return 1;
    return target == s.items.designPicture ? 1 : 0;
}

void dropResearch(MenuDataResearchMain& s, const DropPlace* place)
{
    // Handle 0 means nothing was dropped.
    Entity* entity = place && place->item != 0 ? GetEntityByHandle(place->item) : nullptr;
    if (!entity || entity->IsReleased() || !entity->IsItem())
        return;
    auto& item = static_cast<Item&>(*entity);
    // The slot is chosen by the item under the cursor at drop time.
    const DialogItem* target = s.manager->FindItemAtCursor();
    if (target && target == s.items.designPicture)
        dropOnDesign(s, item);
    else if (target && target == s.items.bonusPicture)
        dropOnBonus(s, item);
}

// --- hooks

// The item in the design slot and the value of the chosen row; null
// without either.
Item* chosen(MenuDataResearchMain& s, int32_t& value)
{
    // A negative value means no row is chosen, and then null is returned without looking at the
    // slot.
    value = SelectedRowValue(s.items.list);
    return value >= 0 ? designItemResearch(s) : nullptr;
}

void onChoiceResearch(DialogItem*, intptr_t)
{
    MenuDataResearchMain* s = openScreenResearch();
    int32_t value = -1;
    const Item* design = s ? chosen(*s, value) : nullptr;
    if (!design)
        return;
    // The server's answer returns later as the kQueryUpgradeData screen query handled by
    // showResearch.
    SendRequireUpgrade(design->GetHandle(), static_cast<uint32_t>(value));
    if (s->items.listWindow)
        s->items.listWindow->Hide();
}

void onShowList(DialogItem*, intptr_t)
{
    MenuDataResearchMain* s = openScreenResearch();
    if (s && designItemResearch(*s) && s->items.listWindow)
        s->items.listWindow->Show();
}

void onResearch(DialogItem*, intptr_t)
{
    MenuDataResearchMain* s = openScreenResearch();
    int32_t value = -1;
    const Item* design = s ? chosen(*s, value) : nullptr;
    if (!design)
        return;
    const Item* bonus = bonusItem(*s);
    // Without a bonus, handle 0 is sent. The hook does not check allMet itself; it relies on the
    // button being disabled.
    SendUpgradeItem(design->GetHandle(), static_cast<uint32_t>(value), bonus ? bonus->GetHandle() : 0);
}

// --- opening and closing

void openResearch(MenuDataResearchMain& s, DialogItem* root)
{
    // The root is dereferenced without a check, so opening needs a real dialog item.
    s.root = root;
    s.manager = root->manager;
    bindResearch(s, root);
    // s.data.Init is given the dialog manager.
    s.data.Init(*s.manager);
    MenuDataResearchMain::Items& it = s.items;
    HookClick(it.research, onResearch);
    HookClick(it.showList, onShowList);
    if (it.list)
        it.list->SetHook(DialogList::kHookChanged, onChoiceResearch);
    if (it.listWindow)
        it.listWindow->Hide();
    SetItemVisible(it.stageText, false);
    CopyPattern(it.designFrame, it.patterns.red);
    s.manager->PlaySound(kDialogSoundOpen);
    // Nothing lies in the slots of a new opening.
    s.designObserver.reset();
    s.bonusObserver.reset();
    // The location screen's Research button is checked while this screen is open and cleared again
    // on close.
    if (DialogButton* button = locationButton(*s.manager)) {
        button->SetChecked();
        button->Relayout();
    }
}

void closeResearch(MenuDataResearchMain& s)
{
    if (DialogButton* button = locationButton(*s.manager); button && button->GetState() == DialogButton::kChecked) {
        button->ClearChecked();
        button->Relayout();
    }
    s.designObserver.reset();
    s.bonusObserver.reset();
    // The owned display instances are freed before the widget pointers are forgotten. The design
    // and bonus pictures are skipped because they point at world items.
    DestroyDisplayItem(s.items.resultPicture);
    for (const RequirementRow& row : s.items.rows)
        DestroyDisplayItem(row.picture);
    s.items = {};
    // A null root makes every later event see current as false.
    s.root = nullptr;
}

// True when the event was the screen's.
bool observedResearch(MenuDataResearchMain& s, intptr_t event, const ObserverRecord* record)
{
    if (!record)
        return false;
    if (event == kSubjectDestroyed) {
        // The item in a slot is gone.
        DialogImage* picture = nullptr;
        // The destroyed subject is matched to the slot whose observer reported it. The picture is
        // emptied so it no longer points at freed memory, and the view is rebuilt even when
        // neither slot matches.
        if (s.designObserver && record->observer == s.designObserver.get()) {
            s.designObserver.reset();
            picture = s.items.designPicture;
        } else if (s.bonusObserver && record->observer == s.bonusObserver.get()) {
            s.bonusObserver.reset();
            picture = s.items.bonusPicture;
        }
        if (picture) {
            picture->userPointer = nullptr;
            CopyPattern(picture, s.items.patterns.empty);
        }
        refreshResearch(s);
        return true;
    }
    // Research adds modifiers, which can change the stage and so whether the bonus still matches.
    // Refreshing redraws the slots and the list.
    if (event == kItemModifierAdded || event == kItemModifierRemoved) {
        refreshResearch(s);
        return true;
    }
    return false;
}

// The wheel over the list's window or a row moves the list by one row.
void wheelResearch(MenuDataResearchMain& s, uint32_t event)
{
    DialogList* list = s.items.list;
    DialogSlider* slider = s.items.slider;
    DialogItem* under = s.manager->FindItemAtCursor();
    if (!list || !slider || !under)
        return;
    // A row is recognised by having the list as its parent.
    if (under == s.items.listWindow || under->parentId == list->id)
        slider->SetPosition(list->GetWheelPosition(event));
}

} // namespace

// All dialogs using this worker share the single instance. Events are acted on only when the item
// is the bound root, except opening, key presses and tooltip queries. Anything not handled here
// goes to the default worker.
int32_t Menu_Research(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataResearchMain* s = DlgWrk::MenuDataResearchMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        openResearch(*s, item);
        break;
    case kEventRefresh:
        if (current)
            refreshResearch(*s);
        break;
    case kEventClosing:
        if (current)
            closeResearch(*s);
        break;
    case kEventWheelBack:
    case kEventWheelForward:
        if (current)
            wheelResearch(*s, event);
        // Wheel events are consumed even when another dialog is the bound root.
        return kHandled;
    case kEventKeyDown:
        // Every key except Escape is passed to the game; Escape falls through to the default
        // worker.
        if (a != kDialogKeyEscape)
            PassKeyToGame(*item->manager, a);
        break;
    case kEventReport:
        if (current && (a == kEventPointerEntered || a == kEventPointerLeft))
            ReportToToolTips(s->items.toolTips, a, p);
        break;
    case kEventTooltipQuery:
        return DescribeHoveredSlot(*item->manager, a, p);
    case kEventScreenQuery:
        if (!current)
            break;
        if (a == INV_QUERY_ACCEPTS_SOURCE)
            return acceptsSource(*s, reinterpret_cast<const DropQuery*>(p));
        if (a == INV_QUERY_TARGET_PLACE) {
            dropResearch(*s, reinterpret_cast<const DropPlace*>(p));
            // Returning 0 after the drop leaves the item where it lies in the world; the slot only
            // shows it.
            return 0;
        }
        if (a == kQueryUpgradeData && p != 0) {
            showResearch(*s, *reinterpret_cast<LocResearchData*>(p));
            return kHandled;
        }
        break;
    case kEventObservedChange:
        if (current && observedResearch(*s, a, reinterpret_cast<const ObserverRecord*>(p)))
            return kHandled;
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
