#pragma once

#include "game/screens/DialogData.h"
#include "game/screens/MenuDataSet.h"
#include "game/ui/DialogAnimation.h"

#include <cstdint>
#include <memory>
#include <string>

class DialogItem;
class DialogManager;
class ObserverDialog;

namespace DlgWrk {

// One weapon slot of the panel: its bars and picture inside "Weapon1" or
// "Weapon2", and the robot's equipment slot it shows.
struct HudWeaponRecord {
    DialogItem* health = nullptr;
    DialogItem* reload = nullptr;
    DialogItem* ammunition = nullptr;
    DialogItem* weapon = nullptr;
    int32_t slot = 0;
};

// The in-game panel's ("Game") state, made with the dialog manager and freed
// with it: the root of the open panel (none until it has been opened) and
// the items found in it, the game-clock time of the server's last sign of
// life, the invitations, the action button, the ammunition strip, the
// observers of the player's hero, robot and world, and the other screens'
// objects.
struct MenuDataGameMain {
    static constexpr int kZonePlayers = 7;
    static constexpr int kChannels = 11;
    static constexpr int kChoices = 5;
    // The quick-select slot while the strip is hidden.
    static constexpr int32_t kNoQuickSelect = 23;
    // The query tab before any is chosen.
    static constexpr int32_t kNoQueryTab = 5;

    MenuDataGameMain();
    ~MenuDataGameMain();
    MenuDataGameMain(const MenuDataGameMain&) = delete;
    MenuDataGameMain& operator=(const MenuDataGameMain&) = delete;

    class Data : public DialogData {
    public:
        // The callback "Menu_Game_Animation"; "AnimationCommands",
        // "AnimationAction" and the zone players, all of "AnimationZones";
        // the chat channel 2.
        bool Init(DialogManager& manager) override;

        DialogAnimation commands;
        DialogAnimation action;
        DialogAnimation zones[kZonePlayers];
        int32_t chatChannel = 0;
    };

    // The items of the open panel, none while it is closed.
    struct Items {
        DialogItem* toolTips = nullptr;
        DialogItem* zoneName = nullptr;
        DialogItem* compass = nullptr;
        DialogItem* capacity = nullptr;
        DialogItem* frameCapacity = nullptr;
        DialogItem* robotHp = nullptr;
        DialogItem* frameRobotHp = nullptr;
        DialogItem* robotEnergy = nullptr;
        DialogItem* frameRobotEnergy = nullptr;
        DialogItem* experience = nullptr;
        DialogItem* autoFire = nullptr;
        DialogItem* openInvCargo = nullptr;
        DialogItem* openInvInst = nullptr;
        DialogItem* openWorldMap = nullptr;
        DialogItem* heroParams = nullptr;
        DialogItem* robotParams = nullptr;
        DialogItem* quests = nullptr;
        DialogItem* help = nullptr;
        DialogItem* poll = nullptr;
        DialogItem* zones[kZonePlayers] = {};
        // Invitations and the sliding panels.
        DialogItem* commandsPanel = nullptr;
        DialogItem* queryPanel = nullptr;
        DialogItem* clanPanel = nullptr;
        DialogItem* partyPanel = nullptr;
        DialogItem* tradePanel = nullptr;
        DialogItem* queryOpen = nullptr;
        DialogItem* clanOpen = nullptr;
        DialogItem* partyOpen = nullptr;
        DialogItem* tradeOpen = nullptr;
        // Party, trade, clan: the tabs, their panels and their texts.
        DialogItem* tabs[3] = {};
        DialogItem* confirmPanels[3] = {};
        DialogItem* queryTexts[3] = {};
        DialogItem* accept = nullptr;
        DialogItem* refuse = nullptr;
        // The action button.
        DialogItem* actionGroup = nullptr;
        DialogItem* action = nullptr;
        DialogItem* actionText = nullptr;
        DialogItem* actionImage = nullptr;
        // The chat.
        DialogItem* chat = nullptr;
        DialogItem* openHistory = nullptr;
        DialogItem* changeNotification = nullptr;
        DialogItem* send = nullptr;
        DialogItem* chatShaderBack = nullptr;
        DialogItem* flagsChannel = nullptr;
        DialogItem* channelFlags[kChannels] = {};
        DialogItem* selectChannel = nullptr;
        DialogItem* channelSelects[kChannels] = {};
        // The ammunition strip.
        DialogItem* bulletsSelect = nullptr;
        DialogItem* selProt = nullptr;
        DialogItem* choices[kChoices] = {};
    };

    DialogManager* manager = nullptr;
    // The open panel's root; none while it is closed.
    DialogItem* gameDialog = nullptr;
    DialogItem* searchRoot = nullptr;
    DialogItem* chatDisplay = nullptr;
    DialogItem* chatInput = nullptr;
    Items items;
    MenuDataSet set;
    std::string clanAcceptCommand;
    std::string clanRefuseCommand;
    // The action the action button offers; 0 none.
    int32_t actionCode = 0;
    HudWeaponRecord weapons[2];
    int32_t quickSelectSlot = kNoQuickSelect;
    int32_t quickSelectTime = 0;
    // The panel in view and the one to bring in when it has left.
    DialogItem* currentPanel = nullptr;
    DialogItem* pendingPanel = nullptr;
    int32_t latestInviteKind = 1;
    int32_t queryTab = kNoQueryTab;
    // Game-clock time of the last keep-alive reference: our request or the
    // server's alive message.
    int32_t lastAliveTime = 0;
    std::unique_ptr<ObserverDialog> heroObserver;
    std::unique_ptr<ObserverDialog> robotObserver;
    std::unique_ptr<ObserverDialog> worldObserver;
    int32_t musicId = -1;
    int32_t shownZone = -1;
    // 40 ms ticks left of the zone name.
    int32_t zoneNameFade = 0;
    float load = 0.0f;
    float loadLimit = 0.0f;
    Data data;
};

// The panel's state; null while it does not exist.
extern MenuDataGameMain* MenuDataGameMainInstance;

} // namespace DlgWrk
