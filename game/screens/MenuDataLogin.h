#pragma once

#include "game/client/LoginMessages.h"
#include "game/screens/DialogData.h"
#include "game/ui/DialogAnimation.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DialogManager;
class HeroPrototype;
class ObserverDialog;

namespace DlgWrk {

// The login screen's state, made with the dialog manager and freed with it,
// so that the avatar list and the dialog data outlive each opening.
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

    // The panel to slide in once the other has slid out.
    enum class Pending { None, Registration, Authorization };

    // The items, by id (0 when the layout lacks one), so that an item gone
    // behind the screen's back is never touched.
    struct Items {
        int32_t root = 0;
        int32_t mainPanel = 0;
        int32_t regPanel = 0;
        int32_t authPanel = 0;
        int32_t toolTips = 0;
        int32_t console = 0;
        int32_t statusLine = 0;
        int32_t cancel = 0;
        int32_t escape = 0;
        int32_t registration = 0;
        int32_t authorization = 0;
        int32_t login = 0;
        int32_t password = 0;
        int32_t enter = 0;
        int32_t showPassword = 0;
        int32_t heroesPanel = 0;
        int32_t userList = 0;
        int32_t slider = 0;
        int32_t nameHero = 0;
        int32_t createHero = 0;
        int32_t avatarNext = 0;
        int32_t avatarPrev = 0;
        int32_t iconHero = 0;
    };

    // How many of the keys last shown in the status log are kept.
    static constexpr size_t kShownKeysKept = 64;

    MenuDataLogin();
    ~MenuDataLogin();

    DialogManager* manager = nullptr;
    Items items;
    Data data;
    Pending pending = Pending::None;
    // The world manager, the world being loaded.
    std::unique_ptr<ObserverDialog> worldManagerObserver;
    std::unique_ptr<ObserverDialog> worldObserver;
    // Lower-cased nick -> (account name, nick), from "Data/UserData.xml".
    std::map<std::string, std::pair<std::string, std::string>> savedAccounts;
    // The hero rows of "UserList" carry indexes into its entries.
    LoginResponse lastResponse;
    // Hero prototypes offered for registration, by their order number.
    std::vector<const HeroPrototype*> avatars;
    // The keys of what the status log and the hint line last showed.
    std::deque<std::string> shownKeys;
    std::string hintKey;

    bool registrationOpen = false;
    bool heroReady = false;
    bool introDone = false;
    bool regPanelOpen = false;
    bool authPanelOpen = false;
    bool enteringGame = false;
    bool closeRequested = false;
    bool requestPending = false;
    // The server has accepted the connection.
    bool connected = false;
};

// The login screen's state; null while it does not exist.
extern MenuDataLogin* MenuDataLoginInstance;

} // namespace DlgWrk
