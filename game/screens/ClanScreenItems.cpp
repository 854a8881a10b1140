/*
 * Helpers shared by the clan screens for switching dialog items between shown, disabled and
 * hidden, for showing server text, and for finding the player's hero, robot and clan. The item
 * helpers ignore a null item, and the entity lookups treat a missing client or a released entity
 * as none.
 */
#include "game/screens/ClanScreenItems.h"

#include "game/client/Client.h"
#include "game/model/Entity.h"
#include "game/world/Clan.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

namespace {

constexpr uint32_t kShownFlags = DialogItem::kFlagVisible | DialogItem::kFlagEnabled;

} // namespace

void ShowEnabled(DialogItem* item)
{
    if (!item)
        return;
    item->Show();
    // Show comes first, then the visible and enabled bits are added to the existing flags.
    item->flags |= kShownFlags;
}

void ShowDisabled(DialogItem* item)
{
    if (!item)
        return;
    item->Show();
    // Keeps every other flag, forces visible and clears enabled.
    item->flags = (item->flags | DialogItem::kFlagVisible) & ~DialogItem::kFlagEnabled;
}

void HideItem(DialogItem* item)
{
    if (item)
        item->Hide();
}

void EnableItem(DialogItem* item, bool enabled)
{
    // Changes only the enabled bit; visibility is untouched.
    if (item)
        item->flags = enabled ? item->flags | DialogItem::kFlagEnabled : item->flags & ~DialogItem::kFlagEnabled;
}

bool IsShown(const DialogItem* item)
{
    // All must hold: a live item, no hidden flag and IsVisible true.
    return item && item->IsLive() && (item->flags & DialogItem::kFlagHidden) == 0 && item->IsVisible();
}

void ShowReadyText(DialogItem* item, const std::string& text)
{
    if (DialogText* shown = item ? item->AsText() : nullptr) {
        shown->SetReadyText(text);
        shown->Relayout();
    }
}

Entity* ClanScreenHero()
{
    Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    // A released hero counts as no hero.
    return hero && !hero->IsReleased() ? hero : nullptr;
}

Entity* ClanScreenRobot()
{
    Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    return robot && !robot->IsReleased() ? robot : nullptr;
}

PlayerClan FindClanScreenClan()
{
    // Looks the robot up in the world manager's clan table; with no client a default PlayerClan is
    // returned, and a null robot is passed on as it is.
    return GlobalClient ? FindPlayerClan(GlobalClient->worldManager.GetClans(), ClanScreenRobot()) : PlayerClan();
}

