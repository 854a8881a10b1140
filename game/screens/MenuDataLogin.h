#pragma once

#include "game/screens/DialogData.h"
#include "game/ui/DialogAnimation.h"

#include <cstdint>

namespace DlgWrk {

// The login screen's state, made with the dialog manager and freed with it.
// The request to log in waits until the connection is accepted.
struct MenuDataLogin {
    class Data : public DialogData {
    public:
        // "TimeWaitServer"; the callback "Menu_Login_Animation" for
        // "Animation", "AnimationRegPanel" and "AnimationAuthPanel".
        bool Init(DialogManager& manager) override;

        int32_t timeWaitServer = 0;
        DialogAnimation animation;
        DialogAnimation registerPanel;
        DialogAnimation authorisePanel;
    };

    bool connected = false;
    Data data;
};

// The login screen's state; null while it does not exist.
extern MenuDataLogin* MenuDataLoginInstance;

} // namespace DlgWrk
