#pragma once

#include "game/base/InstalledFace.h"

#include <cstdint>
#include <string>

class DialogManager;
struct LocCraftMessage;
struct LoginResponse;

namespace netkit {
class BitStream;
}

// What the client's handlers tell the game's screens, which stand above the
// client on the folder ladder. The screens install theirs once at start-up
// (InstallScreens); until then the client runs with none: what it would
// show is dropped, and the messages only the screens read are left unread.
class ClientScreens {
public:
    virtual ~ClientScreens() = default;

    // The login screen.
    // The connection is up: the screen may send its login request.
    virtual void MarkLoginConnected() {}
    virtual void LoginShowStatus(const char*) {}
    virtual void LoginShowConnectError(const char*) {}
    virtual void LoginApplyResponse(const LoginResponse&) {}
    virtual void LoginShowResponse(const LoginResponse&) {}

    // The game screen (the HUD).
    // The server's alive message: the keep-alive counts from this time.
    virtual void SetKeepAliveTime(int32_t) {}
    virtual void FlashRobotHPFrame(int32_t) {}
    virtual void FlashRobotEnergyFrame() {}
    virtual void FlashRobotCapacityFrame() {}
    virtual void FlashQuestsButton() {}
    virtual void ShowInviteQuery(int32_t, const std::string&) {}
    virtual void ClearInviteQuery(int32_t) {}
    virtual void AddHudChatMessage(const std::string&) {}
    virtual void FlashHudChatChannel(int32_t) {}
    virtual void OfferHudChatText(const std::string&) {}
    virtual void UnfocusHudChatInput() {}

    // The screens that messages open, close or fill.
    virtual void OpenTradeScreen(DialogManager&, int32_t, uint32_t, uint32_t) {}
    virtual void CloseTradeScreen(DialogManager&) {}
    virtual void CraftShowRecipe(const LocCraftMessage&) {}
    // Each reads the message's body after its id; always handled.
    virtual bool ReadClanPolitic(netkit::BitStream&) { return true; }
    virtual void ReadLocGetQuests(netkit::BitStream&, DialogManager&) {}
    virtual void ReadPolls(netkit::BitStream&, DialogManager&) {}
};

// The installed screens, or ones that answer as above.
inline ClientScreens& GetClientScreens() { return Installation<ClientScreens>().Get(); }
// Null puts back the screens that answer as above.
inline void InstallClientScreens(ClientScreens* screens) { Installation<ClientScreens>().Install(screens); }
