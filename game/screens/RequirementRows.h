#pragma once

#include "game/model/GroupPrototype.h"

#include <cstdint>
#include <vector>

class Active;
class DialogImage;
class DialogItem;
class DialogManager;
class DialogText;
class Entity;
class ItemPrototype;

// What the craft, research and restore screens share: rows that show the
// items a robot must carry for an operation, coloured by whether it does,
// and the texts of the money and skill requirements. Only the display is
// coloured; the server decides.

// The invisible pattern images "SlotEmpty", "SlotGreen" and "SlotRed" whose
// sprite lists the frames copy.
struct RequirementPatterns {
    DialogImage* empty = nullptr;
    DialogImage* green = nullptr;
    DialogImage* red = nullptr;
};
RequirementPatterns BindRequirementPatterns(const DialogItem* root);
// Copies the pattern's sprite list into the image; nothing when either is
// missing.
void CopyPattern(DialogImage* image, const DialogImage* pattern);

// One requirement row: the picture "Slot" carrying a display instance, its
// frame "State" and the amount text "Amount".
struct RequirementRow {
    DialogImage* picture = nullptr;
    DialogImage* frame = nullptr;
    DialogText* amount = nullptr;
};
// A row for every child of the root's child "Slots", in the dialog
// manager's order; a missing part leaves its field null.
std::vector<RequirementRow> BindRequirementRows(const DialogItem* root);

// A display instance is an item made from a prototype for pictures and
// tooltips only: it enters no world's entity table and belongs to the
// picture that carries it (in its user pointer) until destroyed.
Entity* AttachDisplayItem(DialogItem* picture, const ItemPrototype& prototype);
void DestroyDisplayItem(DialogItem* picture);

// Hides the picture and destroys its display instance, empties the frame
// and hides the amount (its text stays).
void ResetRequirementRow(const RequirementRow& row, const RequirementPatterns& patterns);

enum class RequirementFill {
    // The id names no item prototype: the row is left as reset.
    kNoItem,
    kHeld,
    kMissing,
};
// Shows an item requirement in the row: a display instance at full
// durability, the amount from 2 up (also as the instance's stack), the
// prototype's picture of the world Shaders list, and the green frame when
// the holder's contents hold the amount, else the red one. Prototype id 0
// stands for the default prototype; ids outside 1-3999 name none.
RequirementFill FillRequirementRow(const RequirementRow& row, int64_t prototypeId, int64_t amount,
                                   const Active* holder, const RequirementPatterns& patterns);

// The entries of a requirement group: the engineering skill and the two
// currencies (the pseudo-prototypes "Ex_HeroSkillEngineering",
// "Ex_HeroMoney1", "Ex_HeroMoney2"; the last entry of each counts) and the
// entries naming item prototypes, in order. Id 0 is skipped.
struct GroupRequirements {
    int64_t engineering = 0;
    int64_t money = 0;
    int64_t money1 = 0;
    std::vector<GroupMember> items;
};
// False, with nothing read, when the id lies outside 1-3999 or names no
// group prototype.
bool ReadGroupRequirements(int64_t groupId, GroupRequirements& requirements);

// A money or skill requirement as "%d": red when the required value is
// above what is held, else yellow; relaid out. Returns whether it is met.
bool ShowRequirementText(DialogText* text, int64_t required, double held);
// Clears the text and relays it out; nothing for null.
void ClearRequirementText(DialogText* text);

// The tooltip query of these screens (the tooltip's text, the hovered
// item's id): a picture named "Slot" carrying an item describes it and
// answers 1; anything else answers 0.
int32_t DescribeHoveredSlot(DialogManager& manager, intptr_t text, intptr_t hoveredId);
