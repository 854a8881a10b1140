/*
 * Connects the game's screens to the dialog framework and to the client by installing two adapter
 * objects whose overrides forward to the screens' free functions. GameScreenSet gives the
 * framework the worker registration, a per-manager state object that creates and destroys the menu
 * data, and the game panel's dialog, chat display and chat input. GameClientScreens lets the
 * client update the login and in-game screens, flash HUD frames, show invitations and open the
 * trade, craft, quest and poll screens. Both adapters are file-scope objects, so the pointers
 * handed over at installation stay valid for the program's whole run.
 */
#include "game/screens/InstallScreens.h"

#include "game/client/ClientScreens.h"
#include "game/screens/ClanPoliticLists.h"
#include "game/screens/CraftScreen.h"
#include "game/screens/GameScreen.h"
#include "game/screens/HistoryChat.h"
#include "game/screens/HudChat.h"
#include "game/screens/LoginScreen.h"
#include "game/screens/MenuData.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/MenuDataLogin.h"
#include "game/screens/OptionMenus.h"
#include "game/screens/PollScreen.h"
#include "game/screens/QuestScreens.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/TradeScreen.h"
#include "game/ui/ScreenSet.h"

#include <memory>

namespace {

// The screens' state objects of one dialog manager.
class MenuDataState final : public ScreenSet::State {
public:
    // Creates this manager's menu data when the state is made, and the destructor destroys it, so
    // the data lives exactly as long as the state object returned by CreateState.
    explicit MenuDataState(DialogManager& manager)
        : _data(DlgWrk::CreateMenuData(manager))
    {
    }
    ~MenuDataState() override { DlgWrk::DestroyMenuData(_data); }

private:
    DlgWrk::MenuData _data;
};

class GameScreenSet final : public ScreenSet {
public:
    void RegisterWorkers(WorkerRegistry& registry) override { RegisterScreenWorkers(registry); }
    std::unique_ptr<State> CreateState(DialogManager& manager) override
    {
        return std::make_unique<MenuDataState>(manager);
    }
    // Reads the game main data at call time; while it does not exist, a value-initialised panel is
    // returned, so callers must cope with empty members.
    GamePanel GetGamePanel() const override
    {
        const DlgWrk::MenuDataGameMain* game = DlgWrk::MenuDataGameMainInstance;
        if (!game)
            return {};
        return {game->gameDialog, game->chatDisplay, game->chatInput};
    }
    bool BuildChatOptionMenu(DialogText* text, int32_t run) override { return ::BuildChatOptionMenu(text, run); }
    void HistoryChatAddLine(const std::string& line, int32_t channel, int32_t separator) override
    {
        ::HistoryChatAddLine(line, channel, separator);
    }
};

class GameClientScreens final : public ClientScreens {
public:
    // Sets the flag only while the login menu data exists; otherwise the call has no effect.
    void MarkLoginConnected() override
    {
        if (DlgWrk::MenuDataLoginInstance)
            DlgWrk::MenuDataLoginInstance->connected = true;
    }
    void LoginShowStatus(const char* key) override { ::LoginShowStatus(key); }
    void LoginShowConnectError(const char* key) override { ::LoginShowConnectError(key); }
    void LoginApplyResponse(const LoginResponse& response) override { ::LoginApplyResponse(response); }
    void LoginShowResponse(const LoginResponse& response) override { ::LoginShowResponse(response); }

    // Records the keep-alive time on the game main data, and does nothing while that data is
    // absent.
    void SetKeepAliveTime(int32_t time) override
    {
        if (DlgWrk::MenuDataGameMainInstance)
            DlgWrk::MenuDataGameMainInstance->lastAliveTime = time;
    }
    void FlashRobotHPFrame(int32_t damage) override { ::FlashRobotHPFrame(damage); }
    void FlashRobotEnergyFrame() override { ::FlashRobotEnergyFrame(); }
    void FlashRobotCapacityFrame() override { ::FlashRobotCapacityFrame(); }
    void FlashQuestsButton() override { ::FlashQuestsButton(); }
    void ShowInviteQuery(int32_t kind, const std::string& name) override { ::ShowInviteQuery(kind, name); }
    void ClearInviteQuery(int32_t kind) override { ::ClearInviteQuery(kind); }
    void AddHudChatMessage(const std::string& line) override { ::AddHudChatMessage(line); }
    void FlashHudChatChannel(int32_t channel) override { ::FlashHudChatChannel(channel); }
    void OfferHudChatText(const std::string& text) override { ::OfferHudChatText(text); }
    void UnfocusHudChatInput() override { ::UnfocusHudChatInput(); }

    // Builds a new TradeState from the kind and the two handles and hands its ownership to the
    // trade screen.
    void OpenTradeScreen(DialogManager& dialogs, int32_t kind, uint32_t own, uint32_t partner) override
    {
        ::OpenTradeScreen(dialogs, std::make_unique<TradeState>(kind, own, partner));
    }
    void CloseTradeScreen(DialogManager& dialogs) override { ::CloseTradeScreen(dialogs); }
    void CraftShowRecipe(const LocCraftMessage& recipe) override { ::CraftShowRecipe(recipe); }
    bool ReadClanPolitic(netkit::BitStream& stream) override { return ::ReadClanPolitic(stream); }
    void ReadLocGetQuests(netkit::BitStream& stream, DialogManager& dialogs) override
    {
        ::ReadLocGetQuests(stream, dialogs);
    }
    void ReadPolls(netkit::BitStream& stream, DialogManager& dialogs) override { ::ReadPolls(stream, dialogs); }
};

// These static instances are what InstallScreens passes by address, and they live until program
// exit.
GameScreenSet s_gameScreenSet;
GameClientScreens s_gameClientScreens;

} // namespace

void InstallScreens()
{
    InstallScreenSet(&s_gameScreenSet);
    InstallClientScreens(&s_gameClientScreens);
}
