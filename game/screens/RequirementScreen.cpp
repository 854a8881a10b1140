/*
 * Binds a RequirementScreen's shared widgets from a dialog root and shows item, money and skill
 * requirements against the player's robot and hero. Bind must run before Reset or ShowItem,
 * because those only touch the pointers and rows it filled.
 */
#include "game/screens/RequirementScreen.h"

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/screens/FindDescendant.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"

DialogText* FindChildText(DialogItem* parent, const char* name)
{
    DialogItem* item = FindNamedChild(parent, name);
    return item ? item->AsText() : nullptr;
}

DialogImage* FindChildImage(DialogItem* parent, const char* name)
{
    DialogItem* item = FindNamedChild(parent, name);
    return item ? item->AsImage() : nullptr;
}

// Every field is overwritten, and the rows vector is replaced. Rebinding to a new root therefore
// leaves no widget from the previous opening.
void RequirementScreen::Bind(DialogItem* rootItem)
{
    root = rootItem;
    manager = rootItem ? rootItem->manager : nullptr;
    toolTips = FindNamedChild(rootItem, "ToolTips");
    needMoney = FindChildText(rootItem, "NeedMoney");
    needMoney1 = FindChildText(rootItem, "NeedMoney1");
    needEngineering = FindChildText(rootItem, "NeedEngineering");
    patterns = BindRequirementPatterns(rootItem);
    rows = BindRequirementRows(rootItem);
}

// Only the widgets change, so the method is const; the bound pointers and rows stay for the next
// fill.
void RequirementScreen::Reset() const
{
    ClearRequirementText(needMoney);
    ClearRequirementText(needMoney1);
    ClearRequirementText(needEngineering);
    for (const RequirementRow& row : rows)
        ResetRequirementRow(row, patterns);
}

bool RequirementScreen::ShowItem(size_t row, int64_t prototypeId, int64_t amount) const
{
    // An index past the rows, or kNoItem, counts as satisfied. So row 7 of six rows, or an id
    // naming no item, returns true.
    return row >= rows.size()
           || FillRequirementRow(rows[row], prototypeId, amount, PlayerRobotHolder(), patterns)
                  != RequirementFill::kMissing;
}

bool RequirementScreen::ShowItems(const std::vector<GroupMember>& items) const
{
    bool held = true;
    // &= evaluates ShowItem for every pair, so later rows are filled even after a miss. Items
    // beyond the number of rows are neither shown nor counted.
    for (size_t i = 0; i < items.size() && i < rows.size(); ++i)
        held &= ShowItem(i, items[i].prototypeId, items[i].amount);
    return held;
}

const Active* PlayerRobotHolder()
{
    const Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    // The kind is checked before the cast, so a robot entity that is not an Active yields null,
    // and the rows then show red.
    return robot && robot->IsA(Kind::kActive) ? static_cast<const Active*>(robot) : nullptr;
}

bool ShowHeroRequirement(DialogText* text, int64_t required, uint32_t heroParameter)
{
    const Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    const bool met = ShowRequirementText(text, required, hero ? hero->GetParam(heroParameter) : 0.0);
    // The enabled flag is set whether or not the requirement is met. Colour alone marks the unmet
    // case.
    if (text)
        text->flags |= DialogItem::kFlagEnabled;
    return met;
}
