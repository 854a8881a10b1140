#pragma once

#include "game/screens/DialogData.h"
#include "game/screens/MenuDataSet.h"
#include "game/ui/DialogAnimation.h"

#include <cstdint>
#include <string>

class DialogItem;
class DialogManager;

namespace DlgWrk {

// The in-game panel's ("Game") state, made with the dialog manager and freed
// with it: the root of the open panel (none until it has been opened), its
// chat display and input, the game-clock time of the server's last sign of
// life, the stored clan-query commands and the other screens' objects.
struct MenuDataGameMain {
    static constexpr int kZonePlayers = 7;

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

    DialogManager* manager = nullptr;
    DialogItem* gameDialog = nullptr;
    DialogItem* chatDisplay = nullptr;
    DialogItem* chatInput = nullptr;
    int32_t lastAliveTime = 0;
    MenuDataSet set;
    std::string clanAcceptCommand;
    std::string clanRefuseCommand;
    Data data;
};

// The panel's state; null while it does not exist.
extern MenuDataGameMain* MenuDataGameMainInstance;

} // namespace DlgWrk
