#pragma once

#include <cstdint>
#include <functional>
#include <string>

class DialogText;
class Entity;

// One entry of the game screen's context menus: over a unit of the world
// ("EntityOption", type 1) or over a line of the chat ("ChatOption", type
// 2). When a menu is built every command of its type is asked whether it
// applies; one that does keeps what it needs, and the menu's button runs it
// later through the console word "command_game" or "command_chat". The
// name doubles as the key of the button's title.
class CommandGame {
public:
    static constexpr int32_t kTypeCommon = 0;
    static constexpr int32_t kTypeUnit = 1;
    static constexpr int32_t kTypeChatLine = 2;

    CommandGame(int32_t type, std::string name)
        : _type(type)
        , _name(std::move(name))
    {
    }
    virtual ~CommandGame() = default;

    CommandGame(const CommandGame&) = delete;
    CommandGame& operator=(const CommandGame&) = delete;

    // Whether the command applies to a line (a run) of a chat text; it
    // keeps what it needs, or forgets it when it does not apply.
    virtual bool PrepareForChatLine(DialogText* list, int32_t line);
    // Whether the command applies to the unit of the handle.
    virtual bool PrepareForEntity(uint32_t handle);
    // Runs against what the last Prepare that applied kept.
    virtual void Execute() = 0;
    // "command_" + name.
    virtual std::string GetKey() const;
    // The localised "command_" + name.
    virtual std::string GetTitle() const;
    // The localised "command_desc_" + name.
    virtual std::string GetDescription() const;

    // What the commands ask of the game; all read the interface's player
    // hero and the global entity table.
    // The robot of the player's hero; null outside a game view.
    static Entity* GetPlayerRobot();
    // Whether the handle names the player's robot (never outside a game view).
    static bool IsPlayerRobot(uint32_t handle);
    // The live robot of the handle, or null.
    static Entity* GetRobotByHandle(uint32_t handle);
    // Whether the handle names another player's robot: not the player's, a
    // live robot whose prototype is a player's (flag 0x200).
    static bool IsOtherPlayerRobot(uint32_t handle);
    // Another player's robot whose nation counts the player's robot's nation
    // as its own or a friend.
    static bool IsTradePartner(uint32_t handle);
    // The player's hero has premium time left.
    static bool HasPremium();

    int32_t GetType() const { return _type; }
    const std::string& GetName() const { return _name; }

private:
    int32_t _type;
    std::string _name;
};

// The sender's name in a line of the chat: after the localised
// "chat_my_send_message_pattern_for_find", before the localised
// "chat_my_receive_message_pattern_for_find", or the whole line when the
// next line is "> " and the line before is not; only a valid name other
// than the player's robot's, else the empty text. The lines are the chat
// text's runs; lineText answers false past the last one.
std::string ExtractChatLineText(const std::function<bool(int32_t index, std::string& text)>& lineText,
                                int32_t line);
std::string ExtractChatLineText(DialogText* list, int32_t line);
// The text of a line (run) of a chat text; false when there is no such line.
bool GetChatLineText(DialogText* list, int32_t line, std::string& text);
