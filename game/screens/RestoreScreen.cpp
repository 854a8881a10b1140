/*
 * Shows what restoring the wreck under the interface's fire target costs, and lets the player ask
 * the server to restore it. Opening binds the shared MenuDataRestoreMain to the dialog, hooks the
 * restore button and fills the requirement list. Refresh events rebuild that list, and each tick
 * of the bound root closes the dialog once FindRestorableWreck finds no wreck in reach. The click
 * handler reads the wreck handle that showRestore stored, so it acts only after a wreck has been
 * shown.
 */
#include "game/screens/RestoreScreen.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/EntityDisabled.h"
#include "game/model/Hero.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/screens/CraftScreen.h"
#include "game/screens/MenuDataRestoreMain.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <cmath>

using DlgWrk::MenuDataRestoreMain;

namespace {


// First argument of SendRepair for a restore request.
constexpr uint8_t kRepairModeRestore = 6;

// Null once the dialog's root is gone, so a late click finds no screen.
MenuDataRestoreMain* openScreenRestore()
{
    MenuDataRestoreMain* s = DlgWrk::MenuDataRestoreMainInstance;
    return s && s->items.root && s->items.root->IsLive() ? s : nullptr;
}

// Zero for anything that is not a robot or has no prototype; FindRestorableWreck treats zero as
// not restorable.
int32_t restoreGroupOf(const Entity& wreck)
{
    const RobotPrototype* prototype = wreck.IsRobot() ? static_cast<const Robot&>(wreck).GetRobotPrototype() : nullptr;
    return prototype ? prototype->GetRestoreRequirements() : 0;
}

void showRestore(MenuDataRestoreMain& s, const Entity& wreck)
{
    s.items.Reset();
    GroupRequirements group;
    if (!ReadGroupRequirements(restoreGroupOf(wreck), group))
        return;
    s.wreck = wreck.GetHandle();
    // Requirements below 1 are neither shown nor checked. Any shown one that fails, or ShowItems
    // reporting false, leaves met false and disables the button; the button's other flag bits are
    // kept.
    bool met = true;
    if (group.engineering >= 1)
        met &= ShowHeroRequirement(s.items.needEngineering, group.engineering, Hero::kEngineering);
    if (group.money >= 1)
        met &= ShowHeroRequirement(s.items.needMoney, group.money, Hero::kMoney);
    if (group.money1 >= 1)
        met &= ShowHeroRequirement(s.items.needMoney1, group.money1, Hero::kSecondMoney);
    met &= s.items.ShowItems(group.items);
    if (s.restore)
        s.restore->flags = met ? s.restore->flags | DialogItem::kFlagEnabled
                               : s.restore->flags & ~DialogItem::kFlagEnabled;
}

void refreshRestore(MenuDataRestoreMain& s)
{
    s.items.Reset();
    if (const Entity* wreck = FindRestorableWreck())
        showRestore(s, *wreck);
}

// The server decides; the full requirement check of the robot goes first,
// whatever the display shows.
void onRestoreClicked(DialogItem*, intptr_t)
{
    MenuDataRestoreMain* s = openScreenRestore();
    Entity* wreck = s && s->wreck != 0 ? GetEntityByHandle(s->wreck) : nullptr;
    Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    if (!wreck || !robot || !robot->IsRobot())
        return;
    if (static_cast<const Robot*>(robot)->MeetsRequirements(restoreGroupOf(*wreck)))
        SendRepair(kRepairModeRestore, {static_cast<uint32_t>(wreck->GetServerId())});
}

void openRestore(MenuDataRestoreMain& s, DialogItem* root)
{
    s.Bind(root);
    s.data.Init(*s.items.manager);
    if (s.restore)
        s.restore->SetHook(DialogButton::kHookClicked, onRestoreClicked);
    // Cleared so that a click before any wreck is shown sends nothing.
    s.wreck = 0;
    s.items.manager->PlaySound(kDialogSoundOpen);
    refreshRestore(s);
}

} // namespace

Entity* FindRestorableWreck()
{
    Interface* view = GlobalClient ? &GlobalClient->interface : nullptr;
    Entity* wreck = view && view->fireTarget != 0 ? GetEntityByHandle(view->fireTarget) : nullptr;
    Entity* robot = view ? view->GetRobot() : nullptr;
    if (!wreck || wreck->IsReleased() || !wreck->IsRobot() || !IsEntityDisabled(wreck) || restoreGroupOf(*wreck) == 0
        || !robot || !robot->IsObject())
        return nullptr;
    // Distance is taken over x and y only. A wreck at dx 200, dy 250 is sqrt(102500) away, about
    // 320.2, which is inside the 330 reach.
    const engine::Vec3& a = static_cast<const Object*>(wreck)->GetPosition();
    const engine::Vec3& b = static_cast<const Object*>(robot)->GetPosition();
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) < kRestoreReach ? wreck : nullptr;
}

int32_t Menu_Restore(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataRestoreMain* s = DlgWrk::MenuDataRestoreMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    // Only the root bound on opening acts on refresh, tick, closing and report events.
    const bool current = s->items.root == item;
    switch (event) {
    case kEventOpened:
        openRestore(*s, item);
        break;
    case kEventRefresh:
        if (current)
            refreshRestore(*s);
        break;
    case kEventTick:
        if (current && !FindRestorableWreck())
            item->manager->CloseDialog("Restore");
        break;
    case kEventClosing:
        if (current)
            s->Bind(nullptr);
        break;
    case kEventKeyDown:
        // Escape is left to the default worker; any other key also reaches the game.
        if (a != kDialogKeyEscape)
            PassKeyToGame(*item->manager, a, p);
        break;
    case kEventReport:
        if (current)
            PassPointerToToolTips(s->items.toolTips, a, p);
        break;
    case kEventTooltipQuery:
        // Tooltip queries are answered here and skip the default worker.
        return DescribeHoveredSlot(*item->manager, a, p);
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
