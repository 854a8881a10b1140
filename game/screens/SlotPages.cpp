/*
 * Lays entity lists onto a panel's slot images, page by page, and places items into lists locally.
 * fillPage is the common pager. It counts the entries a match function keeps, clamps panel.page,
 * hands each kept entry on the page to a slot through ShowSlotItemAt at the entry's real list
 * position, and pads leftover slots as free places past the list's end. FillSlotPage and
 * FillTradeSlotPages differ only in their match functions. FillShopSlotPage filters by category
 * and sorts with ShopItemOrder before paging. CountSlotPages, SlotAcceptsItem and
 * PlaceInFreeContentSlot serve the screens' page labels and drag-and-drop.
 */
#include "game/screens/SlotPages.h"

#include "game/model/Active.h"
#include "game/model/ActivePrototype.h"
#include "game/model/Item.h"
#include "game/model/ItemPlace.h"
#include "game/model/ItemPrototype.h"
#include "game/screens/InventoryPanel.h"
#include "game/screens/SlotItemData.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/world/WorldManager.h"

#include <algorithm>

namespace {

constexpr uint32_t kShown = DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
// The price parameter the shop orders by, modified.
constexpr int kShopPriceParameter = 0;

void showButton(DialogManager& manager, int32_t id, bool shown)
{
    // A button id the manager does not hold is skipped silently.
    DialogItem* button = manager.FindItem(id);
    if (!button)
        return;
    if (shown)
        button->flags |= kShown;
    else
        button->flags &= ~kShown;
}

// 1 a free place, 2 an entity of the kind the list shows, 0 neither.
int entryMatch(uint32_t handle, int32_t placeKind)
{
    // A handle of 0 is a free place in any list.
    if (handle == 0)
        return 1;
    const Entity* entity = GetEntityByHandle(handle);
    // A handle that no longer resolves is left out, not shown as free.
    if (!entity)
        return 0;
    if ((placeKind == kPlaceContents || placeKind == kPlaceStorehouse) && entity->IsItem())
        return 2;
    if (placeKind == kPlaceStoredRobots && entity->IsRobot())
        return 2;
    return 0;
}

// The slot takes any item.
void setSlot(DialogItem* slot, uint32_t container, int32_t placeKind, int32_t index, uint32_t handle)
{
    // Fields not named keep their defaults, so acceptMode stays kAcceptAny and acceptedType stays
    // kAnySlotType.
    ShowSlotItemAt(*slot, {.container = container, .placeKind = placeKind, .slotIndex = index}, handle);
}

int32_t itemTypeOf(const Entity& entity)
{
    const auto* prototype = dynamic_cast<const ItemPrototype*>(entity.GetPrototype());
    // -1 when the prototype is not an ItemPrototype.
    return prototype ? prototype->GetItemKind() : -1;
}

// Goods that never change hands in a trade.
bool tradeable(const Entity& entity)
{
    // An entity without an item prototype (type -1) counts as tradeable.
    const int32_t type = itemTypeOf(entity);
    return type != 14 && type != 15 && type != 19;
}

// Lays one page of the list onto the panel; match gives 1 for a free place,
// 2 for an entity the list shows and 0 for an entry it leaves out.
template <typename Match>
void fillPage(Active& owner, const std::vector<uint32_t>& list, int32_t placeKind, InventoryPanel& panel,
              DialogManager& manager, int32_t previousId, int32_t nextId, Match match)
{
    const size_t slotCount = panel.slots.size();
    // With no slot images, both buttons are hidden and no slot is touched.
    if (slotCount == 0) {
        showButton(manager, previousId, false);
        showButton(manager, nextId, false);
        return;
    }

    size_t matching = 0;
    for (const uint32_t handle : list)
        matching += match(handle) != 0 ? 1 : 0;
    // A page past the kept entries is pulled back. For example, 10 kept entries on 4 slots turn
    // page 5 into 10 / 4 = 2.
    if (panel.page < 0 || static_cast<size_t>(panel.page) * slotCount >= matching)
        panel.page = static_cast<int32_t>(matching / slotCount);

    const size_t skip = static_cast<size_t>(panel.page) * slotCount;
    size_t walked = 0;
    size_t nextSlot = 0;
    // This stays true only while every kept entry walked so far is an entity rather than a free
    // place.
    bool allHeld = true;
    size_t position = 0;
    for (; position < list.size() && nextSlot < slotCount; ++position) {
        const int found = match(list[position]);
        if (found == 0)
            continue;
        allHeld = allHeld && found == 2;
        // The first page × slotCount kept entries are counted but not shown.
        if (walked++ < skip)
            continue;
        // The slot gets the entry's position in the full list, not its rank among kept entries, so
        // drops and drags address the real entry.
        setSlot(panel.slots[nextSlot++], owner.GetHandle(), placeKind, static_cast<int32_t>(position),
                list[position]);
    }
    // The previous button follows the clamped page, so page 0 hides it.
    showButton(manager, previousId, panel.page >= 1);

    if (nextSlot < slotCount) {
        // Padding slots carry indices past the list. For example, a 6-entry list with two unfilled
        // slots gives them indices 6 and 7 and handle 0.
        for (size_t index = list.size(); nextSlot < slotCount; ++index)
            setSlot(panel.slots[nextSlot++], owner.GetHandle(), placeKind, static_cast<int32_t>(index), 0);
        showButton(manager, nextId, false);
        return;
    }
    bool more = allHeld;
    // Once the slots are full, next shows if no free place was walked, or if an entity still
    // follows the last laid entry.
    for (size_t rest = position; !more && rest < list.size(); ++rest)
        more = match(list[rest]) == 2;
    showButton(manager, nextId, more);
}

const std::vector<uint32_t>& contentsOfSlotPages(Active& owner, int32_t placeKind, int32_t listSelector)
{
    // The function-local static keeps the returned reference valid when the owner has no such
    // list.
    static const std::vector<uint32_t> kEmpty;
    const std::vector<uint32_t>* found = owner.GetContents(placeKind, listSelector);
    return found ? *found : kEmpty;
}

void fillTradeSide(const TradeSlotSide& side, DialogManager& manager)
{
    if (!side.container || !side.panel)
        return;
    const std::vector<uint32_t>& list = contentsOfSlotPages(*side.container, kPlaceContents, 0);
    fillPage(*side.container, list, kPlaceContents, *side.panel, manager, side.previousId, side.nextId,
             [](uint32_t handle) {
                 if (handle == 0)
                     return 1;
                 const Entity* entity = GetEntityByHandle(handle);
                 // Free places still show; items of the untradeable types are left out like
                 // non-items.
                 return entity && entity->IsItem() && tradeable(*entity) ? 2 : 0;
             });
    if (!side.robotSlot)
        return;
    uint32_t robot = 0;
    // The robot is searched over the whole contents, not just the shown page; the first one wins.
    for (const uint32_t handle : list) {
        const Entity* entity = handle ? GetEntityByHandle(handle) : nullptr;
        if (entity && entity->IsRobot()) {
            robot = handle;
            break;
        }
    }
    // Image_SlotRobot reads this handle back from the pointer bits, and the refresh redraws its
    // icon.
    side.robotSlot->userPointer = reinterpret_cast<void*>(static_cast<uintptr_t>(robot));
    side.robotSlot->Call(kEventRefresh);
}

} // namespace

int32_t GetItemImageIndex(uint32_t handle)
{
    const Entity* entity = GetEntityByHandle(handle);
    if (!entity || !entity->IsA(Kind::kActive))
        return 0;
    const auto* prototype = dynamic_cast<const ActivePrototype*>(entity->GetPrototype());
    return prototype ? static_cast<int32_t>(prototype->GetIcon()) : 0;
}

int32_t PlaceInFreeContentSlot(uint32_t itemHandle, uint32_t containerHandle, int32_t placeKind)
{
    Entity* container = GetEntityByHandle(containerHandle);
    if (!container || !container->IsA(Kind::kActive))
        return -1;
    // The mutable list is used here because the item is written into it directly.
    std::vector<uint32_t>* list = static_cast<Active*>(container)->GetContentsAt(placeKind, 0);
    if (!list)
        return -1;
    const int32_t index = FindFreeHandleSlot(*list);
    // The item is written only when the found index lies inside the list; otherwise the list is
    // left as it was.
    if (index < 0 || static_cast<size_t>(index) >= list->size())
        return -1;
    (*list)[static_cast<size_t>(index)] = itemHandle;
    return index;
}

void FillSlotPage(Active& owner, int32_t placeKind, InventoryPanel& panel, DialogManager& manager,
                  int32_t previousId, int32_t nextId, int32_t listSelector)
{
    fillPage(owner, contentsOfSlotPages(owner, placeKind, listSelector), placeKind, panel, manager, previousId, nextId,
             [placeKind](uint32_t handle) { return entryMatch(handle, placeKind); });
}

void FillTradeSlotPages(const TradeSlotSide& partner, const TradeSlotSide& own, DialogManager& manager)
{
    fillTradeSide(partner, manager);
    fillTradeSide(own, manager);
}

bool ShopCategoryHolds(int32_t category, int32_t itemType)
{
    // Category 0 holds every type, and a category outside 0-9 holds none. For example, type 10
    // belongs only to categories 0 and 3.
    auto among = [itemType](std::initializer_list<int32_t> types) {
        return std::find(types.begin(), types.end(), itemType) != types.end();
    };
    switch (category) {
    case 0: return true;
    case 1: return itemType == 1;
    case 2: return among({2, 3});
    case 3: return among({4, 5, 10});
    case 4: return itemType == 6;
    case 5: return among({7, 8, 9});
    case 6: return itemType == 13;
    case 7: return among({11, 12, 16, 17, 22, 24, 25});
    case 8: return itemType == 21;
    case 9: return itemType == 23;
    default: return false;
    }
}

bool ShopItemOrder(const Active& a, const Active& b)
{
    const int32_t typeA = itemTypeOf(a);
    const int32_t typeB = itemTypeOf(b);
    if (typeA != typeB)
        return typeA < typeB;
    auto key = [](const Active& item) {
        // The modified price is scaled by stack size. For example, a stack of 3 at price 20 (key
        // 60) sorts after a single item at 50.
        return item.GetParam(Item::kParamStack) * item.ApplyModifiers(kShopPriceParameter, 0.0, 1);
    };
    return key(a) < key(b);
}

void FillShopSlotPage(Active& shop, int32_t category, InventoryPanel& panel, DialogManager& manager,
                      int32_t previousId, int32_t nextId)
{
    // Each item keeps its list position, so after sorting each slot still addresses the item's
    // real entry.
    std::vector<std::pair<const Active*, int32_t>> items;
    if (const std::vector<uint32_t>* list = shop.GetContents(kPlaceContents, 0)) {
        for (size_t position = 0; position < list->size(); ++position) {
            const Entity* entity = GetEntityByHandle((*list)[position]);
            if (entity && entity->IsItem() && ShopCategoryHolds(category, itemTypeOf(*entity)))
                items.emplace_back(static_cast<const Active*>(entity), static_cast<int32_t>(position));
        }
    }
    // A stable sort keeps the shop's list order among items with equal keys.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return ShopItemOrder(*a.first, *b.first); });

    const size_t slotCount = panel.slots.size();
    if (slotCount == 0) {
        showButton(manager, previousId, false);
        showButton(manager, nextId, false);
        return;
    }
    if (panel.page < 0 || static_cast<size_t>(panel.page) * slotCount >= items.size())
        panel.page = static_cast<int32_t>(items.size() / slotCount);
    size_t next = static_cast<size_t>(panel.page) * slotCount;
    for (DialogItem* slot : panel.slots) {
        if (next < items.size()) {
            setSlot(slot, shop.GetHandle(), kPlaceContents, items[next].second, items[next].first->GetHandle());
            ++next;
        } else {
            // Leftover slots show nothing at index -1, which marks them as no list position.
            setSlot(slot, shop.GetHandle(), kPlaceContents, -1, 0);
        }
    }
    showButton(manager, previousId, panel.page >= 1);
    // For example, 8 items on 4 slots at page 1 reach next == 8 == (1 + 1) × 4, so next shows; 7
    // items leave it hidden.
    showButton(manager, nextId, next == static_cast<size_t>(panel.page + 1) * slotCount);
}

bool SlotAcceptsItem(const SlotItemData& slot, const Active& item)
{
    switch (slot.acceptMode) {
    case SlotItemData::kAcceptSlotType: {
        if (slot.acceptedType == SlotItemData::kAnySlotType)
            return true;
        const auto* prototype = dynamic_cast<const ItemPrototype*>(item.GetPrototype());
        // An item without an ItemPrototype is refused in type mode.
        return prototype && prototype->GetSlotCategory() == slot.acceptedType;
    }
    case 2:
    case 4:
        return false;
    default:
        return true;
    }
}

int32_t CountSlotPages(Active& owner, const InventoryPanel& panel)
{
    const int64_t slotCount = static_cast<int64_t>(panel.slots.size());
    if (slotCount == 0)
        return 1;
    int64_t places = 0;
    int64_t trailingFree = 0;
    // Only the contents list is counted, whatever list the panel shows.
    if (const std::vector<uint32_t>* list = owner.GetContents(kPlaceContents, 0)) {
        for (const uint32_t handle : *list) {
            const int match = entryMatch(handle, kPlaceContents);
            if (match == 0)
                continue;
            ++places;
            // The free-place run restarts at each entity, so only free places after the last
            // entity remain counted.
            trailingFree = match == 1 ? trailingFree + 1 : 0;
        }
    }
    const int64_t entries = std::max<int64_t>(places - trailingFree, 0);
    const int64_t pages = entries / slotCount + (entries % slotCount != 0 ? 1 : 0);
    // For example, 4 slots and contents [item, 0, item, 0, 0] give 5 places, 2 trailing free, 3
    // entries and 1 page. If the panel is on page 1, that becomes 2. Empty contents on page 0 give
    // 0 pages and then 1.
    return static_cast<int32_t>(pages < panel.page + 1 ? pages + 1 : pages);
}
