/*
 * Binds the dialog items of a requirement slot panel and fills each row from an item prototype and
 * an amount, then colours the row's frame by whether the client's robot holds enough of that item.
 * BindRequirementLooks and BindRequirementRows are called on the panel root, and each row then
 * goes through ResetRequirementRow or FillRequirementRow. Both of those free the display Entity
 * that a row's picture owns through its userPointer. ReadRequirementGroup splits a group
 * prototype's members into the two money amounts, engineering and item entries.
 * RequirementSlotTooltip asks the entity hung on a hovered "Slot" to describe itself, and ShowCost
 * colours a cost text by whether the held amount covers it.
 */
#include "game/screens/RowsStandIn.h"

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/GroupPrototype.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/world/WorldManager.h"

#include <memory>

namespace {

DialogImage* imageChild(DialogItem* parent, const char* name)
{
    // A null parent or a missing child both give null, so a layout without the named image leaves
    // that field empty and later calls skip it.
    DialogItem* item = parent ? parent->FindChild(name) : nullptr;
    return item ? item->AsImage() : nullptr;
}

void setVisible(DialogItem* item, bool visible)
{
    if (item)
        item->flags = visible ? item->flags | DialogItem::kFlagVisible : item->flags & ~DialogItem::kFlagVisible;
}

bool robotHolds(int32_t prototypeId, uint32_t amount)
{
    Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    // No client, no robot, or a robot that is not of the Active kind means the requirement counts
    // as unmet.
    if (!robot || !robot->IsA(Kind::kActive))
        return false;
    // Stacks of the same prototype spread over several content entries are added together; e.g.
    // stacks of 3 and 4 against an amount of 5 give 7, which meets it.
    uint64_t pieces = 0;
    for (uint32_t handle : static_cast<const Active*>(robot)->GetContentList()) {
        // Handle 0 is skipped without a lookup, and a handle with no entity behind it is skipped
        // too.
        const Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
        if (entity && entity->IsItem() && entity->GetPrototype() && entity->GetPrototype()->GetId() == prototypeId)
            pieces += static_cast<const Item*>(entity)->GetStackAmount();
    }
    // An amount of 0 is met by any robot that passes the kind check.
    return pieces >= amount;
}

} // namespace

RequirementLooks BindRequirementLooks(DialogItem* root)
{
    // The order matches the fields of RequirementLooks: empty, green, red.
    return {imageChild(root, "SlotEmpty"), imageChild(root, "SlotGreen"), imageChild(root, "SlotRed")};
}

RequirementRow BindRequirementRow(DialogItem* parent)
{
    DialogItem* amount = parent ? parent->FindChild("Amount") : nullptr;
    return {imageChild(parent, "Slot"), imageChild(parent, "State"), amount ? amount->AsText() : nullptr};
}

std::vector<RequirementRow> BindRequirementRows(DialogItem* root)
{
    std::vector<RequirementRow> rows;
    DialogItem* slots = root ? root->FindChild("Slots") : nullptr;
    if (!slots)
        return rows;
    std::vector<DialogItem*> children;
    // Every live child of "Slots" becomes one row, in the order GetChildren gives them; children
    // that are not live are left out, so row indexes count live children only.
    slots->manager->GetChildren(slots->id, children);
    for (DialogItem* child : children) {
        if (child->IsLive())
            rows.push_back(BindRequirementRow(child));
    }
    return rows;
}

void CopyLook(DialogImage* target, const DialogImage* look)
{
    if (target && look)
        target->CopySprite(*look);
}

void DestroyDisplayInstance(DialogItem* picture)
{
    if (!picture)
        return;
    // Deleting null does nothing, so an empty picture passes through, and clearing the pointer
    // keeps a second reset or refill from deleting the same entity again.
    delete static_cast<Entity*>(picture->userPointer);
    picture->userPointer = nullptr;
}

void ResetRequirementRow(const RequirementRow& row, const RequirementLooks& looks)
{
    // The picture is hidden before its entity is freed, then the frame gets the empty look back
    // and the amount text is hidden.
    setVisible(row.picture, false);
    DestroyDisplayInstance(row.picture);
    CopyLook(row.frame, looks.empty);
    setVisible(row.amount, false);
}

bool FillRequirementRow(const RequirementRow& row, const ItemPrototype& prototype, uint32_t amount,
                        const RequirementLooks& looks)
{
    // The entity from an earlier fill is freed first, so refilling a row does not leave it behind.
    DestroyDisplayInstance(row.picture);
    std::unique_ptr<Entity> instance = prototype.CreateInstance();
    if (instance) {
        instance->SetPrototype(&prototype);
        // Durability is set to the instance's modified max-durability value, computed from a base
        // of 0.0, so the shown copy carries that value.
        instance->SetParam(Active::kParamDurability, instance->ApplyModifiers(Active::kModMaxDurability, 0.0, 1),
                           false);
        // The stack parameter and the amount label appear only for 2 or more, so an amount of 1
        // shows a bare item.
        if (amount >= 2)
            instance->SetParam(Item::kParamStack, amount, false);
    }
    // Ownership moves to the picture's userPointer; without a picture the instance is dropped at
    // once.
    if (row.picture)
        row.picture->userPointer = instance.release();
    else
        instance.reset();
    if (amount >= 2 && row.amount) {
        row.amount->SetText("%i", static_cast<int64_t>(amount));
        row.amount->Relayout();
        setVisible(row.amount, true);
    }
    if (row.picture) {
        row.picture->SetShader(static_cast<int32_t>(prototype.GetIcon()),
                               GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr);
        setVisible(row.picture, true);
    }
    // Whether the row is met is judged against the robot's contents, not the instance just built;
    // e.g. holding 3 of 5 needed turns the frame red.
    const bool met = robotHolds(prototype.GetId(), amount);
    CopyLook(row.frame, met ? looks.green : looks.red);
    return met;
}

bool ShowCost(DialogText* text, int64_t cost, int64_t have)
{
    // The comparison comes before the null check, so callers get the answer even with no text to
    // show; e.g. cost 100 against 80 held is unmet and shows red, and against 120 it shows yellow.
    const bool met = cost <= have;
    if (!text)
        return met;
    text->SetColor(met ? engine::Color4F(1.0f, 1.0f, 0.0f, 1.0f) : engine::Color4F(1.0f, 0.0f, 0.0f, 1.0f));
    text->SetText("%d", static_cast<int64_t>(cost));
    text->Relayout();
    // The text is enabled whatever its earlier state was.
    text->flags |= DialogItem::kFlagEnabled;
    return met;
}

const ItemPrototype* ItemPrototypeOf(int64_t id)
{
    return GetPrototypeAs<ItemPrototype>(id);
}

bool ReadRequirementGroup(int64_t groupId, RequirementGroup& group)
{
    // The group is cleared first, so after a false return it holds zeros and no items.
    group = {};
    // Ids outside 1 to 3999, unknown ids and prototypes that are not groups all give false.
    const EntityPrototype* prototype = groupId >= 1 && groupId <= 3999 ? GetPrototypeById(groupId) : nullptr;
    if (!IsGroupPrototype(prototype))
        return false;
    WorldManager* world = GetWorldManager();
    // Without a world manager these ids are 0, and members with id 0 are skipped below, so no
    // member is taken as money or engineering.
    const int32_t engineering = world ? world->GetHeroSkillEngineeringId() : 0;
    const int32_t money = world ? world->GetHeroMoney1Id() : 0;
    const int32_t money1 = world ? world->GetHeroMoney2Id() : 0;
    for (const GroupMember& member : static_cast<const GroupPrototype*>(prototype)->GetMembers()) {
        if (member.prototypeId == 0)
            continue;
        // The first match in this order wins, and a member that matches none of the three ids and
        // is no item prototype is dropped. A repeated money or engineering member overwrites the
        // earlier amount, while each repeated item adds its own entry.
        if (member.prototypeId == engineering)
            group.engineering = member.amount;
        else if (member.prototypeId == money)
            group.money = member.amount;
        else if (member.prototypeId == money1)
            group.money1 = member.amount;
        else if (const ItemPrototype* item = ItemPrototypeOf(member.prototypeId))
            group.items.emplace_back(item, static_cast<uint32_t>(member.amount));
    }
    return true;
}

int32_t RequirementSlotTooltip(DialogManager& manager, intptr_t text, intptr_t hoveredId)
{
    DialogItem* hovered = manager.FindItem(static_cast<int32_t>(hoveredId));
    // Only an item named "Slot" that carries an entity, with a nonzero text argument, goes on;
    // anything else returns 0.
    if (!hovered || hovered->name != "Slot" || !hovered->userPointer || text == 0)
        return 0;
    auto* entity = static_cast<Entity*>(hovered->userPointer);
    if (!entity->IsItem())
        return 0;
    // The entity writes its own description through its event handler; this function then returns
    // 1.
    entity->HandleEvent(kEntityDescribe, text, 0);
    return 1;
}
