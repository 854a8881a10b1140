// The game's context-menu commands: over units of the world and over lines
// of the chat.

#include "game/client/CommandGame.h"
#include "game/client/CommandGameRegistry.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Active.h"
#include "game/model/Object.h"
#include "game/model/Robot.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/ScreenSet.h"
#include "game/ui/TextMarkup.h"
#include "game/world/WorldManager.h"

#include "engine/platform/Application.h"
#include "engine/platform/GLViewImpl.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Channel passed to SendChatMessage with the trade request.
constexpr uint8_t kChatChannel = 2;
// Horizontal squared distance below which a partner is near enough to trade.
constexpr float kTradeDistanceSquared = 500.0f;
// Equipment slots of the weapons "/cw" switches between.
constexpr size_t kChangeWeaponSlots[] = {18, 19};

// May return null; every caller checks.
Client* TheClient()
{
    return GlobalClient;
}

// Null when there is no global client.
Interface* TheInterface()
{
    return GlobalClient ? &GlobalClient->interface : nullptr;
}

// Without a client the key itself is returned, untranslated.
std::string Localised(const char* key)
{
    return GlobalClient ? GlobalClient->dialogManager.GetLocalization().Get(key) : key;
}

// A text for the game screen's chat input: event 36 puts it in at the
// cursor, event 37 starts the line with it.
void OfferToChatInput(uint32_t event, const std::string& text)
{
    // Nothing happens when the game panel has no chat input; the text's address goes to Call as
    // its integer argument.
    if (DialogItem* input = GetScreenSet().GetGamePanel().chatInput)
        input->Call(event, reinterpret_cast<intptr_t>(text.c_str()));
}

// True only when list is the very item shown as the game panel's chat display; null gives false.
bool IsGameChatList(const DialogText* list)
{
    return list && GetScreenSet().GetGamePanel().chatDisplay == reinterpret_cast<const DialogItem*>(list);
}

// A command that keeps a text between its Prepare and its Execute.
class TextCommand : public CommandGame {
public:
    using CommandGame::CommandGame;

protected:
    // Clears the text when the command does not apply, so a text from an earlier Prepare never
    // reaches Execute. Returning applies lets Prepare end with return Keep(...).
    bool Keep(bool applies, std::string text)
    {
        _text = applies ? std::move(text) : std::string();
        return applies;
    }
    // Set by Prepare through Keep and read by Execute.
    std::string _text;
};

// --- the unit chat commands

class game_unit_chat_private_message : public TextCommand {
public:
    game_unit_chat_private_message()
        : TextCommand(kTypeUnit, "chat_private_message")
    {
    }
    // Offered only over another player's robot; a robot named Rex keeps "/w Rex ", which starts a
    // whisper to it.
    bool PrepareForEntity(uint32_t handle) override
    {
        const Entity* robot = IsOtherPlayerRobot(handle) ? GetRobotByHandle(handle) : nullptr;
        return Keep(robot != nullptr, robot ? "/w " + robot->GetDisplayName() + " " : "");
    }
    void Execute() override { OfferToChatInput(kEventPrivateText, _text); }
};

class game_unit_chat_reply : public TextCommand {
public:
    game_unit_chat_reply()
        : TextCommand(kTypeUnit, "chat_reply")
    {
    }
    // Same check; Rex gives "Rex, ".
    bool PrepareForEntity(uint32_t handle) override
    {
        const Entity* robot = IsOtherPlayerRobot(handle) ? GetRobotByHandle(handle) : nullptr;
        return Keep(robot != nullptr, robot ? robot->GetDisplayName() + ", " : "");
    }
    void Execute() override { OfferToChatInput(kEventPrivateText, _text); }
};

class chat_trade : public TextCommand {
public:
    chat_trade()
        : TextCommand(kTypeUnit, "chat_trade")
    {
    }
    // Needs IsTradePartner. When both robots are objects, the horizontal distance on x and y must
    // also stay below the limit. For example, dx 20 and dy 10 give 400 + 100 = 500, which is not
    // below 500, so the command is not offered. When either robot is not an object, no distance is
    // checked.
    bool PrepareForEntity(uint32_t handle) override
    {
        bool applies = IsTradePartner(handle);
        if (applies) {
            const Entity* own = GetPlayerRobot();
            const Entity* unit = GetRobotByHandle(handle);
            if (own && unit && own->IsObject() && unit->IsObject()) {
                const engine::Vec3& a = static_cast<const Object*>(own)->GetPosition();
                const engine::Vec3& b = static_cast<const Object*>(unit)->GetPosition();
                const float dx = a.x - b.x;
                const float dy = a.y - b.y;
                applies = dx * dx + dy * dy < kTradeDistanceSquared;
            }
        }
        // The partner's handle is kept only when the command applies.
        _unit = applies ? handle : 0;
        return Keep(applies, "/ti");
    }
    void Execute() override
    {
        // Sends "/ti" on the chat channel, addressed to the kept unit.
        if (Client* client = TheClient())
            client->SendChatMessage(_text.c_str(), kChatChannel, _unit);
    }

private:
    uint32_t _unit = 0;
};

// --- the unit commands, all over the player's own robot

// Switches one of the interface's flags and says so in the chat.
class FlagCommand : public CommandGame {
public:
    // flag points at one of the interface's byte fields, and value is what Execute stores there.
    FlagCommand(const char* name, uint8_t Interface::*flag, bool value, const char* notice)
        : CommandGame(kTypeUnit, name)
        , _flag(flag)
        , _value(value)
        , _notice(notice)
    {
    }
    bool PrepareForEntity(uint32_t handle) override
    {
        const Interface* gameInterface = TheInterface();
        // Offered only over the player's own robot and only when the flag differs from _value; any
        // nonzero byte counts as set.
        return IsPlayerRobot(handle) && gameInterface && (gameInterface->*_flag != 0) != _value;
    }
    void Execute() override
    {
        Interface* gameInterface = TheInterface();
        if (!gameInterface)
            return;
        gameInterface->*_flag = _value ? 1 : 0;
        gameInterface->PrintSystem("%s", Localised(_notice).c_str());
    }

private:
    uint8_t Interface::*_flag;
    bool _value;
    const char* _notice;
};

// Each enable and disable pair shares one flag, so Prepare offers just one command of each pair.
class auto_aim_enable : public FlagCommand {
public:
    auto_aim_enable()
        : FlagCommand("auto_aim_enable", &Interface::autoAim, true, "interface_auto_aim_enable")
    {
    }
};

class auto_aim_disable : public FlagCommand {
public:
    auto_aim_disable()
        : FlagCommand("auto_aim_disable", &Interface::autoAim, false, "interface_auto_aim_disable")
    {
    }
};

class auto_fire_enable : public FlagCommand {
public:
    auto_fire_enable()
        : FlagCommand("auto_fire_enable", &Interface::autoFire, true, "interface_auto_fire_enable")
    {
    }
};

class auto_fire_disable : public FlagCommand {
public:
    auto_fire_disable()
        : FlagCommand("auto_fire_disable", &Interface::autoFire, false, "interface_auto_fire_disable")
    {
    }
};

class attach_container : public CommandGame {
public:
    attach_container()
        : CommandGame(kTypeUnit, "attach_container")
    {
    }
    // Prepare calls FindNearestReachable with false and Execute with true. The command is offered
    // only when the entity found is not a location and is in reach.
    bool PrepareForEntity(uint32_t handle) override
    {
        Interface* gameInterface = TheInterface();
        if (!IsPlayerRobot(handle) || !gameInterface)
            return false;
        const Entity* nearest = gameInterface->FindNearestReachable(false);
        return nearest && !nearest->IsLocation() && gameInterface->IsInReach(nearest);
    }
    void Execute() override
    {
        if (Interface* gameInterface = TheInterface())
            gameInterface->FindNearestReachable(true);
    }
};

// Asks the server to switch one of the hero's automatic services.
class AutomaticCommand : public CommandGame {
public:
    AutomaticCommand(const char* name, const char* variable, bool enable, const char* request)
        : CommandGame(kTypeUnit, name)
        , _variable(variable)
        , _enable(enable)
        , _request(request)
    {
    }
    // Needs the player's own robot, premium and a hero that is an Active. A service counts as on
    // when the hero's variables hold an entry of its name, and the command is offered only when
    // that differs from _enable.
    bool PrepareForEntity(uint32_t handle) override
    {
        if (!IsPlayerRobot(handle) || !HasPremium())
            return false;
        const Entity* hero = TheInterface() ? TheInterface()->GetHero() : nullptr;
        if (!hero || !hero->IsA(Kind::kActive))
            return false;
        const bool on = static_cast<const Active*>(hero)->GetVariables().Find(_variable) != nullptr;
        return on != _enable;
    }
    // Sends the request text, such as "/auto collect 1", to the server through SendChatRequest.
    void Execute() override { SendChatRequest(_request); }

private:
    const char* _variable;
    bool _enable;
    const char* _request;
};

// The enable and disable commands share one variable name, so one command of each pair is offered
// at a time.
class auto_collect_enable : public AutomaticCommand {
public:
    auto_collect_enable()
        : AutomaticCommand("auto_collect_enable", "auto_collect", true, "/auto collect 1")
    {
    }
};

class auto_collect_disable : public AutomaticCommand {
public:
    auto_collect_disable()
        : AutomaticCommand("auto_collect_disable", "auto_collect", false, "/auto collect 0")
    {
    }
};

class auto_repair_enable : public AutomaticCommand {
public:
    auto_repair_enable()
        : AutomaticCommand("auto_repair_enable", "auto_repair", true, "/auto repair 1")
    {
    }
};

class auto_repair_disable : public AutomaticCommand {
public:
    auto_repair_disable()
        : AutomaticCommand("auto_repair_disable", "auto_repair", false, "/auto repair 0")
    {
    }
};

class stop_move : public CommandGame {
public:
    stop_move()
        : CommandGame(kTypeUnit, "stop_move")
    {
    }
    bool PrepareForEntity(uint32_t handle) override
    {
        const Interface* gameInterface = TheInterface();
        // Offered when there is anything to cancel: a route, a move target or an attack target.
        return IsPlayerRobot(handle) && gameInterface
               && (gameInterface->HasRoute() || gameInterface->moveTarget != 0 || gameInterface->attackTarget != 0);
    }
    void Execute() override
    {
        // Both movement and the attack target are cleared.
        if (Interface* gameInterface = TheInterface()) {
            gameInterface->StopMove();
            gameInterface->SetAttackTarget(nullptr);
        }
    }
};

class change_weapon : public CommandGame {
public:
    change_weapon()
        : CommandGame(kTypeUnit, "change_weapon")
    {
    }
    // Offered when slot 18 or 19 holds a nonzero entry in either the installed list or the second
    // list. The bound check skips short lists: a list of 19 entries has only slot 18 checked.
    bool PrepareForEntity(uint32_t handle) override
    {
        const Entity* robot = IsPlayerRobot(handle) ? GetPlayerRobot() : nullptr;
        if (!robot || !robot->IsRobot())
            return false;
        const Robot& own = *static_cast<const Robot*>(robot);
        for (const std::vector<uint32_t>* slots : {&own.GetInstalledSlots(), &own.GetSecondSlots()}) {
            for (size_t slot : kChangeWeaponSlots) {
                if (slot < slots->size() && (*slots)[slot] != 0)
                    return true;
            }
        }
        return false;
    }
    void Execute() override { SendChatRequest("/cw"); }
};

// --- the movement commands, over other units

class move_to : public CommandGame {
public:
    move_to()
        : CommandGame(kTypeUnit, "move_to")
    {
    }
    // The handle is kept even when the command is not offered. It needs premium.
    bool PrepareForEntity(uint32_t handle) override
    {
        _unit = handle;
        return !IsPlayerRobot(handle) && HasPremium();
    }
    void Execute() override
    {
        Interface* gameInterface = TheInterface();
        // The robot is looked up again, so a unit gone since Prepare leaves nothing done.
        if (Entity* robot = GetRobotByHandle(_unit); robot && gameInterface)
            gameInterface->SetMoveTarget(robot);
    }

private:
    uint32_t _unit = 0;
};

class attack_to : public CommandGame {
public:
    attack_to()
        : CommandGame(kTypeUnit, "attack_to")
    {
    }
    // Like move_to, but without the premium check.
    bool PrepareForEntity(uint32_t handle) override
    {
        _unit = handle;
        return !IsPlayerRobot(handle);
    }
    void Execute() override
    {
        Interface* gameInterface = TheInterface();
        if (Entity* robot = GetRobotByHandle(_unit); robot && gameInterface)
            gameInterface->SetAttackTarget(robot);
    }

private:
    uint32_t _unit = 0;
};

// --- the chat-line commands

class chat_copy : public TextCommand {
public:
    chat_copy()
        : TextCommand(kTypeChatLine, "chat_copy")
    {
    }
    // Applies only to game chat lines that have text but no sender name; lines with a sender get
    // the SenderCommand commands instead.
    bool PrepareForChatLine(DialogText* list, int32_t line) override
    {
        std::string text;
        const bool applies = IsGameChatList(list) && GetChatLineText(list, line, text)
                             && ExtractChatLineText(list, line).empty();
        return Keep(applies, text);
    }
    void Execute() override
    {
        // An empty text is never put on the clipboard.
        if (!_text.empty())
            engine::SetClipboardString(_text.c_str());
    }
};

class chat_enter_text_field : public TextCommand {
public:
    chat_enter_text_field()
        : TextCommand(kTypeChatLine, "chat_enter_text_field")
    {
    }
    bool PrepareForChatLine(DialogText* list, int32_t line) override
    {
        std::string text;
        const bool applies = IsGameChatList(list) && GetChatLineText(list, line, text)
                             && ExtractChatLineText(list, line).empty();
        return Keep(applies, text);
    }
    void Execute() override { OfferToChatInput(kEventChatText, _text); }
};

// The chat-line commands that need the line's sender.
class SenderCommand : public TextCommand {
public:
    // before and after wrap the sender's name: chat_private_message over a line from Rex keeps "/w
    // Rex ".
    SenderCommand(const char* name, uint32_t event, const char* before, const char* after)
        : TextCommand(kTypeChatLine, name)
        , _event(event)
        , _before(before)
        , _after(after)
    {
    }
    bool PrepareForChatLine(DialogText* list, int32_t line) override
    {
        const std::string name = IsGameChatList(list) ? ExtractChatLineText(list, line) : std::string();
        // A list other than the game chat, or a line with no sender, gives an empty name, and the
        // command is not offered.
        return Keep(!name.empty(), _before + name + _after);
    }
    void Execute() override { OfferToChatInput(_event, _text); }

private:
    uint32_t _event;
    std::string _before;
    std::string _after;
};

class chat_nick_enter_text_field : public SenderCommand {
public:
    chat_nick_enter_text_field()
        : SenderCommand("chat_nick_enter_text_field", kEventChatText, "", "")
    {
    }
};

class chat_reply : public SenderCommand {
public:
    chat_reply()
        : SenderCommand("chat_reply", kEventPrivateText, "", ", ")
    {
    }
};

class chat_private_message : public SenderCommand {
public:
    chat_private_message()
        : SenderCommand("chat_private_message", kEventPrivateText, "/w ", " ")
    {
    }
};

class text_open_url : public TextCommand {
public:
    text_open_url()
        : TextCommand(kTypeChatLine, "text_open_url")
    {
    }
    // Checks any list, not only the game chat. The prefix is tested on the raw text, and the
    // markup is stripped only from the text that is kept.
    bool PrepareForChatLine(DialogText* list, int32_t line) override
    {
        std::string text;
        const bool applies = GetChatLineText(list, line, text)
                             && (text.starts_with("http://") || text.starts_with("https://"));
        return Keep(applies, applies ? StripTextMarkup(text) : std::string());
    }
    void Execute() override
    {
        if (engine::Application* application = engine::Application::getInstance())
            application->openURL(_text);
    }
};

// The registry takes ownership of a new instance.
template <typename Command>
void Add(CommandGameRegistry& registry)
{
    registry.Register(std::make_unique<Command>());
}

} // namespace

// Registers one instance of each command in this file.
void RegisterAllGameCommands(CommandGameRegistry& registry)
{
    Add<game_unit_chat_private_message>(registry);
    Add<game_unit_chat_reply>(registry);
    Add<chat_trade>(registry);

    Add<auto_aim_enable>(registry);
    Add<auto_aim_disable>(registry);
    Add<auto_fire_enable>(registry);
    Add<auto_fire_disable>(registry);
    Add<attach_container>(registry);
    Add<auto_collect_enable>(registry);
    Add<auto_collect_disable>(registry);
    Add<auto_repair_enable>(registry);
    Add<auto_repair_disable>(registry);
    Add<stop_move>(registry);
    Add<change_weapon>(registry);

    Add<move_to>(registry);
    Add<attack_to>(registry);

    Add<chat_copy>(registry);
    Add<chat_nick_enter_text_field>(registry);
    Add<chat_enter_text_field>(registry);
    Add<chat_reply>(registry);
    Add<chat_private_message>(registry);
    Add<text_open_url>(registry);
}
