/*
 * Declares the requirement-row helpers and their types: the three frame looks, a row's picture,
 * frame and amount pointers, and the money, engineering and item amounts read from a group
 * prototype. Each pointer may be null, and the functions check them before use.
 */
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class DialogImage;
class DialogItem;
class DialogManager;
class DialogText;
class ItemPrototype;

// Until the shared requirement rows land: the rows of the craft and restore
// screens.
struct RequirementLooks {
    // These are source images whose sprite is copied onto a row's frame: empty on reset, green
    // when the robot holds enough, red when it does not.
    DialogImage* empty = nullptr;
    DialogImage* green = nullptr;
    DialogImage* red = nullptr;
};
struct RequirementRow {
    // Its userPointer holds the row's display Entity between fills.
    DialogImage* picture = nullptr;
    DialogImage* frame = nullptr;
    DialogText* amount = nullptr;
};
RequirementLooks BindRequirementLooks(DialogItem* root);
RequirementRow BindRequirementRow(DialogItem* parent);
std::vector<RequirementRow> BindRequirementRows(DialogItem* root);
void ResetRequirementRow(const RequirementRow& row, const RequirementLooks& looks);
bool FillRequirementRow(const RequirementRow& row, const ItemPrototype& prototype, uint32_t amount,
                        const RequirementLooks& looks);
void CopyLook(DialogImage* target, const DialogImage* look);
void DestroyDisplayInstance(DialogItem* picture);
bool ShowCost(DialogText* text, int64_t cost, int64_t have);
struct RequirementGroup {
    int64_t money = 0;
    int64_t money1 = 0;
    int64_t engineering = 0;
    // Holds one entry per item member with its amount, in the order of the group's members.
    std::vector<std::pair<const ItemPrototype*, uint32_t>> items;
};
bool ReadRequirementGroup(int64_t groupId, RequirementGroup& group);
int32_t RequirementSlotTooltip(DialogManager& manager, intptr_t text, intptr_t hoveredId);
const ItemPrototype* ItemPrototypeOf(int64_t id);
