#pragma once

namespace DlgWrk {

struct MenuDataParamsRobotMain;
struct MenuDataParamsHeroMain;
struct MenuDataQuestsMain;
struct MenuDataGetQuestMain;
struct MenuDataCraftMain;
struct MenuDataResearchMain;
struct MenuDataColorMain;
struct MenuDataLocationMain;
struct MenuDataHistoryChatMain;
struct MenuDataInvContainerMain;
struct MenuDataInvCargoMain;
struct MenuDataInvInstMain;
struct MenuDataRepairMain;
struct MenuDataRestoreMain;
struct MenuDataUpgradeRobotMain;
struct MenuDataPollMain;
struct MenuDataPremiumAccountMain;
struct MenuDataEntityOptionMain;
struct MenuDataChatOptionMain;

// The other screens' objects, held by the in-game panel's object, in the
// order they are made and freed. Each is also reachable through its own
// global, which this set fills and clears.
struct MenuDataSet {
    // Makes every object; the first set made publishes its objects.
    void Create();
    // Frees every object that exists, in the same order, and clears the
    // globals that name them.
    void Destroy();

    MenuDataParamsRobotMain* paramsRobot = nullptr;
    MenuDataParamsHeroMain* paramsHero = nullptr;
    MenuDataQuestsMain* quests = nullptr;
    MenuDataGetQuestMain* getQuest = nullptr;
    MenuDataCraftMain* craft = nullptr;
    MenuDataResearchMain* research = nullptr;
    MenuDataColorMain* color = nullptr;
    MenuDataLocationMain* location = nullptr;
    MenuDataHistoryChatMain* historyChat = nullptr;
    MenuDataInvContainerMain* invContainer = nullptr;
    MenuDataInvCargoMain* invCargo = nullptr;
    MenuDataInvInstMain* invInst = nullptr;
    MenuDataRepairMain* repair = nullptr;
    MenuDataRestoreMain* restore = nullptr;
    MenuDataUpgradeRobotMain* upgradeRobot = nullptr;
    MenuDataPollMain* poll = nullptr;
    MenuDataPremiumAccountMain* premiumAccount = nullptr;
    MenuDataEntityOptionMain* entityOption = nullptr;
    MenuDataChatOptionMain* chatOption = nullptr;
};

} // namespace DlgWrk
