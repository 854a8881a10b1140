/*
 * Shows the items, money and skill an operation needs in dialog widgets bound by name, colouring
 * each against what is held. BindRequirementPatterns and BindRequirementRows look the widgets up
 * once. FillRequirementRow then gives a row a display instance owned through the picture's user
 * pointer, and ResetRequirementRow or DestroyDisplayItem frees it. ReadGroupRequirements splits a
 * group prototype into skill, currency and item entries for the screens to pass to these helpers,
 * and DescribeHoveredSlot answers tooltips from the display instances the rows carry.
 */
#include "game/screens/RequirementRows.h"

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"

#include <string>

namespace {

// Colour of a requirement text whose required value exceeds what is held; kMet is used otherwise.
constexpr engine::Color4F kUnmet(1.0f, 0.0f, 0.0f, 1.0f);
constexpr engine::Color4F kMet(1.0f, 1.0f, 0.0f, 1.0f);

// A null parent or a missing child yields null, so callers can chain lookups on widgets the layout
// lacks.
DialogImage* childImage(const DialogItem* parent, const char* name)
{
    DialogItem* child = parent ? parent->FindChild(name) : nullptr;
    return child ? child->AsImage() : nullptr;
}

DialogText* childText(const DialogItem* parent, const char* name)
{
    DialogItem* child = parent ? parent->FindChild(name) : nullptr;
    return child ? child->AsText() : nullptr;
}

// Null without a global client; it is passed on as the Shaders list to SetShader.
const ResourceList* worldShadersRequirementRows()
{
    return GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr;
}

} // namespace

// Each pattern that is missing stays null, and CopyPattern then leaves the target image untouched.
RequirementPatterns BindRequirementPatterns(const DialogItem* root)
{
    return {childImage(root, "SlotEmpty"), childImage(root, "SlotGreen"), childImage(root, "SlotRed")};
}

void CopyPattern(DialogImage* image, const DialogImage* pattern)
{
    if (image && pattern)
        image->CopySprite(*pattern);
}

// Yields an empty vector without a "Slots" child. Otherwise it has one row per child even when a
// child lacks "Slot", "State" or "Amount", so row indices match the layout's child order.
std::vector<RequirementRow> BindRequirementRows(const DialogItem* root)
{
    std::vector<RequirementRow> rows;
    DialogItem* slots = root ? root->FindChild("Slots") : nullptr;
    if (!slots)
        return rows;
    std::vector<DialogItem*> children;
    slots->manager->GetChildren(slots->id, children);
    rows.reserve(children.size());
    for (const DialogItem* child : children)
        rows.push_back({childImage(child, "Slot"), childImage(child, "State"), childText(child, "Amount")});
    return rows;
}

// Any earlier instance is destroyed first, so refilling a row does not leak. When creation fails,
// the old instance is already gone and null is returned.
Entity* AttachDisplayItem(DialogItem* picture, const ItemPrototype& prototype)
{
    if (!picture)
        return nullptr;
    DestroyDisplayItem(picture);
    std::unique_ptr<Entity> instance = prototype.CreateInstance();
    if (!instance)
        return nullptr;
    instance->SetPrototype(&prototype);
    // Durability is set to the maximum that the modifiers yield over a base of 0.0, so the picture
    // shows a full item.
    instance->SetParam(Active::kParamDurability, instance->ApplyModifiers(Active::kModMaxDurability, 0.0, 1), false);
    // Ownership passes from the unique_ptr to the picture's user pointer; only DestroyDisplayItem
    // frees it.
    Entity* entity = instance.release();
    picture->userPointer = entity;
    return entity;
}

// Call this only on pictures whose user pointer holds an owned instance, never on one that points
// at a world item. Nulling the pointer makes a second call do nothing.
void DestroyDisplayItem(DialogItem* picture)
{
    if (!picture || !picture->userPointer)
        return;
    delete static_cast<Entity*>(picture->userPointer);
    picture->userPointer = nullptr;
}

void ResetRequirementRow(const RequirementRow& row, const RequirementPatterns& patterns)
{
    SetItemVisible(row.picture, false);
    DestroyDisplayItem(row.picture);
    CopyPattern(row.frame, patterns.empty);
    SetItemVisible(row.amount, false);
}

// Returns kNoItem before touching the row, so the row keeps whatever ResetRequirementRow left. For
// example, amount 5 shows the text "5" and sets the instance's stack to 5. Amount 1 leaves the
// amount text hidden and the stack unchanged.
RequirementFill FillRequirementRow(const RequirementRow& row, int64_t prototypeId, int64_t amount,
                                   const Active* holder, const RequirementPatterns& patterns)
{
    const auto* prototype = static_cast<const ItemPrototype*>(GetPrototypeOfKind(prototypeId, ItemPrototype::kCode));
    if (!prototype)
        return RequirementFill::kNoItem;
    Entity* instance = AttachDisplayItem(row.picture, *prototype);
    if (amount >= 2) {
        if (row.amount) {
            row.amount->SetReadyText(std::to_string(amount));
            row.amount->Relayout();
            SetItemVisible(row.amount, true);
        }
        if (instance)
            instance->SetParam(Item::kParamStack, static_cast<double>(amount), false);
    }
    if (row.picture) {
        row.picture->SetShader(static_cast<int32_t>(prototype->GetIcon()), worldShadersRequirementRows());
        SetItemVisible(row.picture, true);
    }
    // The id the holder's items carry: 0 stands for the default prototype.
    const bool held = holder && holder->HasItemAmount(prototype->GetId(), amount);
    // A null holder counts as not holding, so the frame turns red and kMissing is returned.
    CopyPattern(row.frame, held ? patterns.green : patterns.red);
    return held ? RequirementFill::kHeld : RequirementFill::kMissing;
}

bool ReadGroupRequirements(int64_t groupId, GroupRequirements& requirements)
{
    // The range is checked before any prototype lookup.
    if (groupId < PrototypesManager::kFirstId || groupId > PrototypesManager::kLastId)
        return false;
    const EntityPrototype* prototype = GetPrototypeById(groupId);
    if (!IsGroupPrototype(prototype))
        return false;
    // The output is cleared only after both checks pass, so a false result leaves the caller's
    // struct as it was.
    requirements = {};
    for (const GroupMember& member : static_cast<const GroupPrototype*>(prototype)->GetMembers()) {
        if (member.prototypeId == 0)
            continue;
        // A repeated skill or currency entry overwrites the earlier one. Entries of any other kind
        // that name no item prototype are dropped.
        switch (RequirementHeroParam(member.prototypeId)) {
        case Hero::kEngineering:
            requirements.engineering = member.amount;
            break;
        case Hero::kMoney:
            requirements.money = member.amount;
            break;
        case Hero::kSecondMoney:
            requirements.money1 = member.amount;
            break;
        default:
            if (GetPrototypeOfKind(member.prototypeId, ItemPrototype::kCode))
                requirements.items.push_back(member);
            break;
        }
    }
    return true;
}

bool ShowRequirementText(DialogText* text, int64_t required, double held)
{
    // Met means required is no greater than held. For example, required 100 against held 99.5 is
    // unmet and red, while required 0 against held 0 is met.
    const bool met = !(static_cast<double>(required) > held);
    // The result is still returned for a null text, so callers can check a requirement that has
    // nowhere to show.
    if (!text)
        return met;
    text->SetColor(met ? kMet : kUnmet);
    text->SetReadyText(std::to_string(required));
    text->Relayout();
    return met;
}

void ClearRequirementText(DialogText* text)
{
    if (!text)
        return;
    text->ClearText();
    text->Relayout();
}

// The text arrives as an intptr_t and is handed to the item's describe event. The name check makes
// frames and amount texts answer 0, and so does a slot with no instance.
int32_t DescribeHoveredSlot(DialogManager& manager, intptr_t text, intptr_t hoveredId)
{
    const DialogItem* hovered = manager.FindItem(static_cast<int32_t>(hoveredId));
    if (!text || !hovered || hovered->name != "Slot" || !hovered->userPointer)
        return 0;
    auto* entity = static_cast<Entity*>(hovered->userPointer);
    if (!entity->IsItem())
        return 0;
    entity->HandleEvent(kEntityDescribe, DescriptionArgument(text), 0);
    return 1;
}
