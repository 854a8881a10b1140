/*
 * Runs the repair dialog. The player's robot turns in a model view, and a bar shows how much of
 * the damage seen at opening is still to repair. Prices are shown for the body, for the robot's
 * items and for the items dropped into repair slots, with buttons that send the matching repair or
 * reload request. Menu_Repair routes events to open, tick, refresh, close and robot-observer
 * handlers only while its dialog is the recorded root, and each tick closes the dialog once the
 * robot stands outside a repair cell. Repair slots (Image_SlotItemRepair) only show an item by
 * handle, one slot per item, and every slot refresh recomputes the prices.
 */
#include "game/screens/RepairScreen.h"

#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/HudActionButton.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataRepairMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotItemData.h"
#include "game/screens/SlotPages.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogProgress.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

using DlgWrk::MenuDataRepairMain;

namespace {

// Bit of HudCellFlags that must be set at the robot's place for the dialog to stay open.
constexpr uint32_t kRepairCellRepair = 0x04;
// The model turns by twice this (radians) every tick.
constexpr float kRepairTurnHalfAngle = 0.0045692613f;
// The automatic repair is asked for every this many ticks, by robots whose
// parameter 8 is above the threshold.
constexpr uint32_t kAutoRepairPeriod = 250;
constexpr uint32_t kParamAutoRepair = 8;
constexpr int32_t kAutoRepairAbove = 100;
// The body's price: this much per whole hundred of missing durability.
constexpr int32_t kBodyPricePerHundred = 5;
// The durability bar of a slot never shows less than this.
constexpr float kLeastShownShare = 0.03f;
// A share below 0.2 picks the small health picture, below 0.4 the middle one, otherwise the full
// one.
constexpr double kSmallShareBelow = 0.2;
constexpr double kMiddleShareBelow = 0.4;
// Item flag that IsRepairableItem treats as excluding the item from repair.
constexpr uint32_t kFlagNotRepairable = 0x400;
// The robot's content kinds searched for its items, in this order.
constexpr int32_t kRobotPlaceKinds[] = {0, Robot::kPlaceSlots};

// Modes sent with SendRepair. Only kSlotItems and kLoadSlotWeapons carry server ids; the other
// modes send an empty list.
enum RepairMode : uint8_t {
    kAutomatic = 0,
    kBody = 1,
    kRobotItems = 2,
    kSlotItems = 3,
    kLoadRobotWeapons = 4,
    kLoadSlotWeapons = 5,
};

// A repair slot's children by position: the mark, the amount's background
// and text, the durability bar.
constexpr size_t kRepairAmountBackChild = 1;
constexpr size_t kRepairAmountTextChild = 2;
constexpr size_t kShareBarChild = 3;

// The hooks reach the screen through the global instance, so they act only while its root is set
// and live.
MenuDataRepairMain* openScreenRepair()
{
    MenuDataRepairMain* s = DlgWrk::MenuDataRepairMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

Active* liveRobotRepair()
{
    Active* robot = PlayerRobot();
    return robot && !robot->IsReleased() ? robot : nullptr;
}

Item* liveItem(uint32_t handle)
{
    // Handle 0 is never looked up; released entities and non-items give null.
    Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
    return entity && entity->IsItem() && !entity->IsReleased() ? static_cast<Item*>(entity) : nullptr;
}

double maximumDurability(const Active& active)
{
    return active.ApplyModifiers(Active::kModMaxDurability, 0.0, 1);
}

double durability(const Active& active)
{
    return active.GetParam(Active::kParamDurability);
}

SlotItemData* slotDataRepair(DialogItem* slot)
{
    // Only children whose worker is Image_SlotItemRepair hold a SlotItemData; any other child
    // gives null.
    return slot && slot->worker == Image_SlotItemRepair ? static_cast<SlotItemData*>(slot->userPointer) : nullptr;
}

// The live items the repair slots show, in the slots' order.
std::vector<Item*> slotItems(const MenuDataRepairMain& s)
{
    // Slots whose item is gone are skipped, so the result can be shorter than the number of slots.
    // A layout without Slots gives an empty list.
    std::vector<Item*> items;
    if (!s.items.slots)
        return items;
    std::vector<DialogItem*> slots;
    s.manager->GetChildren(s.items.slots->id, slots);
    for (DialogItem* slot : slots) {
        const SlotItemData* data = slotDataRepair(slot);
        if (Item* item = data ? liveItem(data->item) : nullptr)
            items.push_back(item);
    }
    return items;
}

// The live items of the robot's contents and slots.
std::vector<Item*> robotItems(Active& robot)
{
    // Items are gathered kind by kind in kRobotPlaceKinds order; a kind without a list is skipped.
    std::vector<Item*> items;
    for (int32_t kind : kRobotPlaceKinds) {
        if (const std::vector<uint32_t>* list = robot.GetContents(kind, 0)) {
            for (uint32_t handle : *list) {
                if (Item* item = liveItem(handle))
                    items.push_back(item);
            }
        }
    }
    return items;
}

double repairPrice(const std::vector<Item*>& items, EntityWorld* world)
{
    // The price is computed from the items' client handles.
    std::vector<uint32_t> handles;
    handles.reserve(items.size());
    for (const Item* item : items)
        handles.push_back(item->GetHandle());
    return ComputeItemsRepairPrice(handles, world);
}

void showTextRepair(DialogItem* item, const std::string& text)
{
    if (DialogText* shown = item ? item->AsText() : nullptr) {
        shown->SetReadyText(text);
        shown->Relayout();
    }
}

// A price in whole units, or the key's text when there is nothing to pay.
void showPriceRepair(const MenuDataRepairMain& s, DialogItem* item, int64_t price, const char* nothingKey)
{
    // A positive price goes through the repair_price format; zero or less shows the nothingKey
    // text instead.
    const LocalizationTable& texts = s.manager->GetLocalization();
    showTextRepair(item, price > 0 ? FormatChecked(texts.Get("repair_price"), static_cast<int>(price)) : texts.Get(nothingKey));
}

void watchRobot(MenuDataRepairMain& s)
{
    // The observer is made only once. If the robot is not live now, a later showPrices tries
    // again.
    if (s.robotObserver)
        return;
    if (Active* robot = liveRobotRepair())
        s.robotObserver = std::make_unique<ObserverDialog>(robot, s.root->id);
}

void showPrices(MenuDataRepairMain& s)
{
    watchRobot(s);
    Active* robot = liveRobotRepair();
    if (!robot)
        return;
    // Only whole hundreds of missing durability are charged: a maximum of 1000 and durability 730
    // give 270 missing, 270 / 100 = 2, and 2 * 5 = 10.
    const int64_t missing = static_cast<int64_t>(maximumDurability(*robot)) - static_cast<int64_t>(durability(*robot));
    showPriceRepair(s, s.items.priceMech, missing / 100 * kBodyPricePerHundred, "repair_price_mech_not_need");
    EntityWorld* world = robot->GetWorld();
    // Item prices are rounded up, so 12.1 shows as 13.
    showPriceRepair(s, s.items.priceItem, static_cast<int64_t>(std::ceil(repairPrice(slotItems(s), world))),
              "repair_price_not");
    showPriceRepair(s, s.items.priceItemMech, static_cast<int64_t>(std::ceil(repairPrice(robotItems(*robot), world))),
              "repair_price_not");
}

// Server ids are sent here, not the client handles used elsewhere in this screen.
void sendWithIds(RepairMode mode, const std::vector<Item*>& items)
{
    std::vector<uint32_t> ids;
    ids.reserve(items.size());
    for (const Item* item : items)
        ids.push_back(static_cast<uint32_t>(item->GetServerId()));
    SendRepair(mode, ids);
}

bool isWeapon(const Item& item)
{
    return item.GetItemKind() == ItemPrototype::kWeapon;
}

// The weapon shows its full load before the server confirms the reload.
void fillLoad(Item& weapon)
{
    const ItemPrototype* prototype = weapon.GetItemPrototype();
    if (prototype)
        weapon.SetMagazineCount(static_cast<uint16_t>(std::clamp(prototype->GetMagazineSize(), 0, 0xFFFF)));
}

// Body and robot-item repairs send no ids; the mode alone says what to repair.
void onRepairMech(DialogItem*, intptr_t)
{
    SendRepair(kBody, {});
}

void onRepairAllItemMech(DialogItem*, intptr_t)
{
    SendRepair(kRobotItems, {});
}

void onRepairAllItem(DialogItem*, intptr_t)
{
    if (MenuDataRepairMain* s = openScreenRepair())
        sendWithIds(kSlotItems, slotItems(*s));
}

void onLoadWeaponMech(DialogItem*, intptr_t)
{
    // Only repairable weapons among the robot's items are filled locally, and the request itself
    // carries no ids.
    if (Active* robot = liveRobotRepair()) {
        for (Item* item : robotItems(*robot)) {
            if (isWeapon(*item) && IsRepairableItem(*item))
                fillLoad(*item);
        }
    }
    SendRepair(kLoadRobotWeapons, {});
}

void onLoadWeapon(DialogItem*, intptr_t)
{
    MenuDataRepairMain* s = openScreenRepair();
    if (!s)
        return;
    // Every weapon among the slot items is filled, and its server id is sent.
    std::vector<Item*> weapons;
    for (Item* item : slotItems(*s)) {
        if (isWeapon(*item)) {
            fillLoad(*item);
            weapons.push_back(item);
        }
    }
    sendWithIds(kLoadSlotWeapons, weapons);
}

void findItemsRepair(MenuDataRepairMain& s, DialogItem* root)
{
    MenuDataRepairMain::Items& it = s.items;
    it.toolTips = FindNamedChild(root, "ToolTips");
    it.repairRobot = FindNamedChild(root, "RepairRobot");
    it.model = FindNamedChild(root, "Model");
    it.slots = FindNamedChild(root, "Slots");
    it.priceMech = FindNamedChild(root, "PriceMech");
    it.priceItemMech = FindNamedChild(root, "PriceItemMech");
    it.priceItem = FindNamedChild(root, "PriceItem");
    it.repairAllItemMech = FindNamedChild(root, "RepairAllItemMech");
    it.repairAllItem = FindNamedChild(root, "RepairAllItem");
    it.loadWeaponMech = FindNamedChild(root, "LoadWeaponMech");
    it.loadWeapon = FindNamedChild(root, "LoadWeapon");
    it.repairMech = FindNamedChild(root, "RepairMech");
}

DialogModel* modelView(const MenuDataRepairMain& s)
{
    DialogItem* item = s.items.model;
    // The view is recognised by its type tag; any other item gives null.
    return item && item->GetType() == DialogItem::kKindModel ? static_cast<DialogModel*>(item) : nullptr;
}

DialogProgress* asProgress(DialogItem* item)
{
    return dynamic_cast<DialogProgress*>(item);
}

void setProgress(DialogItem* item, float value)
{
    // The bar is written only when its value differs.
    if (DialogProgress* bar = asProgress(item); bar && bar->GetValue() != value)
        bar->SetValue(value);
}

void openRepair(MenuDataRepairMain& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    findItemsRepair(s, root);
    s.data.Init(*s.manager);
    HookClick(s.items.repairMech, onRepairMech);
    HookClick(s.items.repairAllItemMech, onRepairAllItemMech);
    HookClick(s.items.repairAllItem, onRepairAllItem);
    HookClick(s.items.loadWeaponMech, onLoadWeaponMech);
    HookClick(s.items.loadWeapon, onLoadWeapon);

    s.robotObserver.reset();
    watchRobot(s);
    Active* robot = liveRobotRepair();
    if (DialogModel* view = modelView(s); view && robot)
        view->ShowRobot(robot);
    // The tick count starts at 0, so the very first tick may already ask for automatic repair.
    s.ticks = 0;
    // The durability at opening is the baseline against which the bar measures repair; without a
    // robot it is 0.
    s.durabilityAtOpening = robot ? static_cast<float>(durability(*robot)) : 0.0f;
    setProgress(s.items.repairRobot, 1.0f);
    s.manager->PlaySound(kDialogSoundOpen);
    showPrices(s);
}

void closeRepair(MenuDataRepairMain& s)
{
    s.robotObserver.reset();
    s.items = {};
    s.root = nullptr;
}

// The share of the damage at opening that is still to repair.
float repairProgress(const MenuDataRepairMain& s, const Active& robot, float shown)
{
    const double maximum = maximumDurability(robot);
    // Without a maximum there is nothing to measure against.
    if (!(maximum > 0.0))
        return 0.0f;
    const double damageAtOpening = maximum - s.durabilityAtOpening;
    if (damageAtOpening <= 0.0)
        return shown;
    return static_cast<float>(std::clamp((maximum - durability(robot)) / damageAtOpening, 0.0, 1.0));
}

void tickRepair(MenuDataRepairMain& s)
{
    Active* robot = liveRobotRepair();
    World* world = GetWorldManager() ? GetWorldManager()->GetCurrentWorld() : nullptr;
    // The dialog closes once there is no robot or world, or when the robot's cell lacks the repair
    // bit; Menu_Repair then checks whether the dialog is still live.
    if (!robot || !world || (HudCellFlags(*world, *robot) & kRepairCellRepair) == 0) {
        s.manager->CloseDialog("Repair");
        return;
    }
    if (DialogModel* view = modelView(s))
        view->Turn(kRepairTurnHalfAngle);

    const double maximum = maximumDurability(*robot);
    // Automatic repair is requested on ticks 0, 250, 500 and so on, only while the robot's
    // parameter 8 is above 100 and its durability is below its maximum.
    if (s.ticks % kAutoRepairPeriod == 0 && Entity::ParamToInt(robot->GetParam(kParamAutoRepair)) > kAutoRepairAbove
        && maximum > durability(*robot))
        SendRepair(kAutomatic, {});
    ++s.ticks;

    if (DialogProgress* bar = asProgress(s.items.repairRobot))
        setProgress(bar, repairProgress(s, *robot, bar->GetValue()));
}

void observedRepair(MenuDataRepairMain& s, int event, const ObserverRecord* record)
{
    if (!record || !s.robotObserver || record->observer != s.robotObserver.get())
        return;
    switch (event) {
    case kSubjectDestroyed:
        s.robotObserver.reset();
        // The view drew with the robot's own model, which goes with it.
        if (DialogModel* view = modelView(s))
            view->ShowRobot(nullptr);
        // Losing the robot closes the dialog unless the view mode is kViewNone.
        if (GlobalClient && GlobalClient->interface.viewMode != Interface::kViewNone)
            s.manager->CloseDialog("Repair");
        break;
    case kEntityChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
        // Any change to the robot or its contents recomputes all three prices.
        showPrices(s);
        break;
    default:
        break;
    }
}

// Other observed events are left to the default worker in Menu_Repair.
bool observesRobot(int event)
{
    return event == kSubjectDestroyed || event == kEntityChanged || event == kActiveContentLeft
           || event == kActiveContentEntered;
}

// The slot's durability bar: the share left, never below the least shown,
// in the health picture of its size.
void showShare(DialogItem* bar, const Item& item)
{
    DialogProgress* progress = asProgress(bar);
    if (!progress)
        return;
    // Example: a share of 0.01 shows as 0.03 with the small picture, 0.3 gets the middle picture
    // and 0.5 the full one.
    const double share = std::max<double>(RepairShare(item), kLeastShownShare);
    setProgress(progress, static_cast<float>(share));
    if (!GlobalClient)
        return;
    const RenderSettings::GameDataPictures& pictures = GlobalClient->renderSettings.gameData;
    const int32_t picture = share < kSmallShareBelow    ? pictures.healthSmall
                            : share < kMiddleShareBelow ? pictures.healthMiddle
                                                        : pictures.healthFull;
    if (progress->shader != picture)
        progress->SetShader(picture);
}

void refreshSlotRepair(DialogItem* slot)
{
    SlotItemData* data = slotDataRepair(slot);
    Item* item = data ? liveItem(data->item) : nullptr;
    std::vector<DialogItem*> children;
    slot->manager->GetChildren(slot->id, children);
    // Children are taken by position; an index past the end gives null.
    const auto child = [&](size_t index) { return index < children.size() ? children[index] : nullptr; };
    const ResourceList* pictures = GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr;
    DialogImage* image = slot->AsImage();
    if (item) {
        const int32_t amount = static_cast<int32_t>(item->GetParam(Item::kParamStack));
        // The amount is shown only for stacks of two or more.
        const bool showAmount = amount >= 2;
        if (DialogText* text = showAmount && child(kRepairAmountTextChild) ? child(kRepairAmountTextChild)->AsText() : nullptr) {
            text->SetText("%d", amount);
            text->Relayout();
        }
        SetItemVisible(child(kRepairAmountBackChild), showAmount);
        SetItemVisible(child(kRepairAmountTextChild), showAmount);
        if (image)
            image->SetShader(GetItemImageIndex(item->GetHandle()), pictures);
        SetItemVisible(child(kShareBarChild), true);
        if (child(kShareBarChild))
            showShare(child(kShareBarChild), *item);
    } else {
        // An empty slot shows picture 0 and hides its amount and its bar.
        if (image)
            image->SetShader(0, pictures);
        for (size_t index : {kRepairAmountBackChild, kRepairAmountTextChild, kShareBarChild})
            SetItemVisible(child(index), false);
    }
    // The slot items feed the item price, so every slot refresh redraws the prices of an open
    // screen.
    if (MenuDataRepairMain* s = openScreenRepair())
        showPrices(*s);
}

// Empties the first slot beside this one (itself included) that shows the
// item: an item is shown in one repair slot at a time.
void emptySlotShowing(DialogItem* slot, uint32_t handle)
{
    // Emptying goes through the sibling's own worker with item 0, which also refreshes that
    // sibling. Only the first match is emptied.
    std::vector<DialogItem*> siblings;
    slot->manager->GetChildren(slot->parentId, siblings);
    for (DialogItem* sibling : siblings) {
        const SlotItemData* data = slotDataRepair(sibling);
        if (data && data->item == handle) {
            sibling->Call(kEventScreenQuery, INV_QUERY_SET_ITEM, 0);
            return;
        }
    }
}

int32_t slotQuery(DialogItem* slot, SlotItemData& data, intptr_t code, intptr_t p)
{
    switch (code) {
    case INV_QUERY_ACCEPTS_SOURCE: {
        const auto* drop = reinterpret_cast<const DropQuery*>(p);
        // A drop from this slot onto itself is refused.
        if (!drop || drop->sourceId == slot->id)
            return 0;
        // The item is first taken out of any slot showing it, even when it then proves not
        // repairable and is refused.
        if (drop->item != 0)
            emptySlotShowing(slot, drop->item);
        const Item* item = liveItem(drop->item);
        return item && IsRepairableItem(*item) ? 1 : 0;
    }
    case INV_QUERY_TARGET_PLACE: {
        // The item stays where it is: the slot only shows it.
        const auto* place = reinterpret_cast<const DropPlace*>(p);
        if (place)
            slot->Call(kEventScreenQuery, INV_QUERY_SET_ITEM, static_cast<intptr_t>(place->item));
        // 0 is returned after showing the item, so the item itself is not moved.
        return 0;
    }
    case INV_QUERY_DRAGGABLE_ITEM:
        // Items shown from kPlaceSecondSlots cannot be dragged out; any other slot gives its
        // item's handle.
        return data.placeKind == Item::kPlaceSecondSlots ? 0 : static_cast<int32_t>(data.item);
    case INV_QUERY_SET_ITEM:
        // Setting an item refreshes the slot, and that refresh also redraws the prices.
        SetSlotDataItem(data, static_cast<uint32_t>(p), slot->id);
        slot->Call(kEventRefresh);
        return 1;
    default:
        return DialogImageWorker(slot, kEventScreenQuery, code, p);
    }
}

} // namespace

bool IsRepairableItem(const Entity& item)
{
    // Non-items, skill books and items carrying kFlagNotRepairable are not repairable.
    if (!item.IsItem())
        return false;
    return static_cast<const Item&>(item).GetItemKind() != ItemPrototype::kSkillBook
           && (item.GetFlags() & kFlagNotRepairable) == 0;
}

double RepairShare(const Active& active)
{
    // Example: 300 of a 1200 maximum gives 0.25; a maximum that is not positive gives 0.
    const double maximum = maximumDurability(active);
    return maximum > 0.0 ? durability(active) / maximum : 0.0;
}

int32_t Menu_Repair(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataRepairMain* s = DlgWrk::MenuDataRepairMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        openRepair(*s, item);
        break;
    case kEventRefresh:
        if (current)
            showPrices(*s);
        break;
    case kEventClosing:
        if (current)
            closeRepair(*s);
        break;
    case kEventTick:
        if (current) {
            tickRepair(*s);
            // tickRepair may have closed the dialog; in that case the event is reported handled
            // and the default worker is skipped.
            if (!item->IsLive())
                return kHandled;
        }
        break;
    case kEventKeyDown:
        if (a != kDialogKeyEscape)
            PassKeyToGame(*item->manager, a);
        break;
    case kEventReport:
        if ((a == kEventPointerEntered || a == kEventPointerLeft) && current && s->items.toolTips)
            ReportToToolTips(s->items.toolTips, a, p);
        break;
    case kEventTooltipQuery:
        return 0;
    case kEventObservedChange:
        // Only the robot events that observedRepair handles are consumed here; the rest fall to
        // the default worker.
        if (observesRobot(static_cast<int>(a))) {
            if (current)
                observedRepair(*s, static_cast<int>(a), reinterpret_cast<const ObserverRecord*>(p));
            return kHandled;
        }
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Image_SlotItemRepair(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    SlotItemData* data = slotDataRepair(item);
    switch (event) {
    case kEventOpened: {
        // Any old data is freed before new data is attached, and the new slot accepts items of any
        // slot type.
        FreeSlotData(*item);
        auto* created = new SlotItemData;
        created->acceptMode = SlotItemData::kAcceptSlotType;
        created->acceptedType = SlotItemData::kAnySlotType;
        item->userPointer = created;
        break;
    }
    case kEventRefresh:
        refreshSlotRepair(item);
        return kHandled;
    case kEventClosing:
        FreeSlotData(*item);
        break;
    case kEventTooltipQuery:
        if (p == item->id)
            return DescribeSlotItem(data, a);
        break;
    case kEventScreenQuery:
        if (data)
            return slotQuery(item, *data, a, p);
        break;
    case kEventObservedChange:
        if (!data)
            return kHandled;
        switch (a) {
        // When the shown item is destroyed or changes place, the slot drops its observer and its
        // item and redraws itself empty.
        case kSubjectDestroyed:
        case kActivePlaceChanged:
            delete data->observer;
            data->observer = nullptr;
            data->item = 0;
            item->Call(kEventRefresh);
            return kHandled;
        case kEntityChanged:
        case kActiveContentLeft:
        case kActiveContentEntered:
            item->Call(kEventRefresh);
            return kHandled;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return DialogImageWorker(item, event, a, p);
}
