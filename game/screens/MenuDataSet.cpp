/*
 * Makes and frees the nineteen screen objects of a set and links each one to its global pointer.
 * Create allocates every object in a fixed order, and an object becomes its global only when that
 * global is still null, so the first set made stays the published one. Destroy walks the same
 * order. It clears a global only when that global names this set's object, then deletes the object
 * and nulls the member. Calling Destroy on a set whose members are null changes nothing, since
 * deleting null does nothing.
 */
#include "game/screens/MenuDataSet.h"

#include "game/screens/MenuDataParamsRobotMain.h"
#include "game/screens/MenuDataParamsHeroMain.h"
#include "game/screens/MenuDataQuestsMain.h"
#include "game/screens/MenuDataGetQuestMain.h"
#include "game/screens/MenuDataCraftMain.h"
#include "game/screens/MenuDataResearchMain.h"
#include "game/screens/MenuDataColorMain.h"
#include "game/screens/MenuDataLocationMain.h"
#include "game/screens/MenuDataHistoryChatMain.h"
#include "game/screens/MenuDataInvContainerMain.h"
#include "game/screens/MenuDataInvCargoMain.h"
#include "game/screens/MenuDataInvInstMain.h"
#include "game/screens/MenuDataRepairMain.h"
#include "game/screens/MenuDataRestoreMain.h"
#include "game/screens/MenuDataUpgradeRobotMain.h"
#include "game/screens/MenuDataPollMain.h"
#include "game/screens/MenuDataPremiumAccountMain.h"
#include "game/screens/MenuDataEntityOptionMain.h"
#include "game/screens/MenuDataChatOptionMain.h"

namespace DlgWrk {

namespace {

// Member and global are taken by reference so that both the set's field and the shared pointer can
// be written.
template <typename T>
void make(T*& member, T*& global)
{
    // Each call allocates a fresh object, owned by the set until Destroy.
    member = new T();
    // Example: with sets A and B made in turn, each global keeps A's object, and B's object is
    // reachable only through B's member.
    if (!global)
        global = member;
}

template <typename T>
void free(T*& member, T*& global)
{
    // A global holding another set's object is left in place; only a global pointing at this very
    // object is cleared before the object is deleted, so no global is left dangling.
    if (global == member)
        global = nullptr;
    delete member;
    // Nulling the member makes a repeated Destroy a no-op for this object.
    member = nullptr;
}

} // namespace

void MenuDataSet::Create()
{
    make(paramsRobot, MenuDataParamsRobotMainInstance);
    make(paramsHero, MenuDataParamsHeroMainInstance);
    make(quests, MenuDataQuestsMainInstance);
    make(getQuest, MenuDataGetQuestMainInstance);
    make(craft, MenuDataCraftMainInstance);
    make(research, MenuDataResearchMainInstance);
    make(color, MenuDataColorMainInstance);
    make(location, MenuDataLocationMainInstance);
    make(historyChat, MenuDataHistoryChatMainInstance);
    make(invContainer, MenuDataInvContainerMainInstance);
    make(invCargo, MenuDataInvCargoMainInstance);
    make(invInst, MenuDataInvInstMainInstance);
    make(repair, MenuDataRepairMainInstance);
    make(restore, MenuDataRestoreMainInstance);
    make(upgradeRobot, MenuDataUpgradeRobotMainInstance);
    make(poll, MenuDataPollMainInstance);
    make(premiumAccount, MenuDataPremiumAccountMainInstance);
    make(entityOption, MenuDataEntityOptionMainInstance);
    make(chatOption, MenuDataChatOptionMainInstance);
}

// Example: if A.Destroy() runs while B still exists, every global becomes null, and B's objects
// stay reachable only through B's members.
void MenuDataSet::Destroy()
{
    free(paramsRobot, MenuDataParamsRobotMainInstance);
    free(paramsHero, MenuDataParamsHeroMainInstance);
    free(quests, MenuDataQuestsMainInstance);
    free(getQuest, MenuDataGetQuestMainInstance);
    free(craft, MenuDataCraftMainInstance);
    free(research, MenuDataResearchMainInstance);
    free(color, MenuDataColorMainInstance);
    free(location, MenuDataLocationMainInstance);
    free(historyChat, MenuDataHistoryChatMainInstance);
    free(invContainer, MenuDataInvContainerMainInstance);
    free(invCargo, MenuDataInvCargoMainInstance);
    free(invInst, MenuDataInvInstMainInstance);
    free(repair, MenuDataRepairMainInstance);
    free(restore, MenuDataRestoreMainInstance);
    free(upgradeRobot, MenuDataUpgradeRobotMainInstance);
    free(poll, MenuDataPollMainInstance);
    free(premiumAccount, MenuDataPremiumAccountMainInstance);
    free(entityOption, MenuDataEntityOptionMainInstance);
    free(chatOption, MenuDataChatOptionMainInstance);
}

} // namespace DlgWrk
