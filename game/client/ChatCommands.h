#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class ChatCommands;
class Entity;

// Orders the command and role names without regard to case.
struct ChatCommandNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// A slash command: (commands, entity, argument or null, reserved 0) → true
// when it was carried out.
using ChatCommandCallback = bool (*)(ChatCommands& commands, Entity* entity, const char* argument, intptr_t reserved);

struct ChatCommandInfo {
    ChatCommandInfo(ChatCommandCallback callback, std::string usage)
        : callback(callback)
        , usage(std::move(usage))
    {
    }

    ChatCommandCallback callback;
    // Shown when the callback answers false.
    std::string usage;
    // A level of the role table; nothing compares it yet.
    int32_t requiredLevel = 0;
    // Its line never goes to the server as chat, even when the command was
    // not carried out: "/exec" names files of this machine, and the line
    // may be another player's, copied into the input.
    bool staysLocal = false;
};

std::pair<std::string, ChatCommandInfo> MakeChatCommandEntry(const char* name, ChatCommandCallback callback,
                                                             const char* usage);

// The slash commands the client carries out itself, a member of the
// client. The chat input offers every typed line to Execute first and sends
// it to the server only when the answer is false; the console word
// "addmark" comes here too. Output goes to the chat as local lines.
class ChatCommands {
public:
    ChatCommands();
    ~ChatCommands();

    ChatCommands(const ChatCommands&) = delete;
    ChatCommands& operator=(const ChatCommands&) = delete;

    // True when the line is "/<name> [argument]" of a registered name
    // (any case) and the command was carried out on behalf of the entity,
    // or the command stays local; a command that was not carried out shows
    // its usage. A false line is the caller's to send as chat.
    bool Execute(Entity* entity, const char* line);

    const std::map<std::string, int32_t, ChatCommandNameLess>& GetRoles() const { return _roles; }
    const std::map<std::string, ChatCommandInfo, ChatCommandNameLess>& GetCommands() const { return _commands; }

private:
    std::map<std::string, int32_t, ChatCommandNameLess> _roles;
    std::map<std::string, ChatCommandInfo, ChatCommandNameLess> _commands;
};

// A line of local command output in the chat: a private line on channel 9
// from the entity.
void ShowLocalChatMessage(Entity* entity, const std::string& text);

// "/exec <file> [delete]": sends each line of a regular file in the working
// folder, reached through no symbolic link, to the server as chat on
// channel 2, then deletes that file when asked.
bool ChatExec(ChatCommands& commands, Entity* entity, const char* argument, intptr_t reserved);
// "/calc a op b": shows "<a><op><b>=<result>".
bool ChatCalc(ChatCommands& commands, Entity* entity, const char* argument, intptr_t reserved);
// "/addmark type x y name": adds or moves a mark of the current world's map.
bool ChatAddMark(ChatCommands& commands, Entity* entity, const char* argument, intptr_t reserved);
// "/unlockgmcommand name" and "/unlockadmincommand name": with the name of
// the entity, the interface's GM or administrator functions.
bool ChatUnlockGmCommands(ChatCommands& commands, Entity* entity, const char* argument, intptr_t reserved);
bool ChatUnlockAdminCommands(ChatCommands& commands, Entity* entity, const char* argument, intptr_t reserved);
