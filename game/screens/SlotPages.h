#pragma once

#include "game/screens/InventoryQueries.h"

#include <cstdint>
#include <vector>

class Active;
class DialogItem;
class DialogManager;
class InventoryPanel;
struct SlotItemData;

// The query code that makes a slot image show an item (0 empty).
constexpr intptr_t kInvQuerySetItem = INV_QUERY_SET_ITEM;

// Place kinds of the lists the screens show: a container's contents, a
// hero's storehouse and a hero's stored robots.
constexpr int32_t kPlaceContents = 0;
constexpr int32_t kPlaceStorehouse = 3;
constexpr int32_t kPlaceStoredRobots = 4;

// The entity's icon in the client's item image list (1-based) when the
// handle names a live active, else 0.
int32_t GetItemImageIndex(uint32_t handle);

// Stores the item in the container's first free entry of the place kind (a
// new entry when none is free) and returns the entry's index, so that a move
// shows before the server confirms it; -1 when the container is not a live
// active or has no such list.
int32_t PlaceInFreeContentSlot(uint32_t itemHandle, uint32_t containerHandle, int32_t placeKind);

// Lays one page of the owner's list of the place kind onto the panel's slot
// images: free places and Items (place kinds 0 and 3) or Robots (4) show at
// their own index. The page is pulled back to the last one when it lies past
// the list; the previous and next buttons (by id; a missing one is skipped)
// are shown and enabled when there is somewhere to go. Without slot images
// nothing is shown.
void FillSlotPage(Active& owner, int32_t placeKind, InventoryPanel& panel, DialogManager& manager,
                  int32_t previousId, int32_t nextId, int32_t listSelector);

// The shop's form: the live Items of one of ten categories of the shop's
// contents, ordered by ShopItemOrder; free places are not shown and leftover
// slot images get index -1 and no item. The next button shows exactly when
// the slot images ran out.
void FillShopSlotPage(Active& shop, int32_t category, InventoryPanel& panel, DialogManager& manager,
                      int32_t previousId, int32_t nextId);
// One side of a trade: its container, the slot images with their page, the
// page buttons (by id) and the slot that shows the side's robot.
struct TradeSlotSide {
    Active* container = nullptr;
    InventoryPanel* panel = nullptr;
    int32_t previousId = 0;
    int32_t nextId = 0;
    DialogItem* robotSlot = nullptr;
};

// The trade's form, for the partner's side and then the own side: each
// container's contents paged as FillSlotPage does, showing free places and
// the Items that may change hands (item types 14, 15 and 19 may not). The
// robot slot's user pointer takes the handle of the first robot in the
// contents (0 without one) and the slot is refreshed. A side without a
// container or panel is skipped.
void FillTradeSlotPages(const TradeSlotSide& partner, const TradeSlotSide& own, DialogManager& manager);

// Whether an item of the prototype item type belongs to the shop category.
bool ShopCategoryHolds(int32_t category, int32_t itemType);
// The shop's order: item type, then stack size times the modified price
// parameter; true when a goes before b.
bool ShopItemOrder(const Active& a, const Active& b);

// The drop test of a slot image for a resolved item.
bool SlotAcceptsItem(const SlotItemData& slot, const Active& item);

// The page count the inventory screens show: free places after the last
// item add no page, and the current page always counts. At least one.
int32_t CountSlotPages(Active& owner, const InventoryPanel& panel);
