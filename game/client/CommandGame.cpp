/*
 * Gives context-menu commands their default behaviour and their queries about the player. The
 * default Prepare methods never apply, so a command must override one to appear in a menu. The
 * static queries read `GlobalClient`'s interface and the entity table, and build on each other:
 * the trade-partner test uses the other-player test, which uses the own-robot and live-robot
 * tests. `ExtractChatLineText` finds a sender's name in a chat line by three patterns, tried in
 * order.
 */
#include "game/client/CommandGame.h"

#include "game/base/StringHelpers.h"
#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Hero.h"
#include "game/ui/DialogText.h"
#include "game/model/Nation.h"
#include "game/world/WorldManager.h"

namespace {

// Prototypes of the players' robots carry it.
constexpr uint32_t kFlagPlayerRobot = 0x200;
// The only relation value `IsTradePartner` accepts.
constexpr int32_t kRelationFriendly = 2;
// A line that is only this follows a sender's name in the chat.
const char* const kNameSeparator = "> ";

std::string Localised(const std::string& key)
{
    // Without a client the key itself is returned.
    return GlobalClient ? GlobalClient->dialogManager.GetLocalization().Get(key) : key;
}

bool IsPlayerRobotPrototype(const Entity& robot)
{
    // An entity without a prototype does not count.
    return robot.GetPrototype() && robot.GetPrototype()->HasFlags(kFlagPlayerRobot);
}

int32_t NationOf(const Entity& entity)
{
    return Entity::ParamToInt(entity.GetParam(Active::kParamNation));
}

} // namespace

// By default a command never applies to a chat line.
bool CommandGame::PrepareForChatLine(DialogText*, int32_t)
{
    return false;
}

bool CommandGame::PrepareForEntity(uint32_t)
{
    return false;
}

std::string CommandGame::GetKey() const
{
    return "command_" + _name;
}

std::string CommandGame::GetTitle() const
{
    return Localised(GetKey());
}

std::string CommandGame::GetDescription() const
{
    return Localised("command_desc_" + _name);
}

Entity* CommandGame::GetPlayerRobot()
{
    Client* client = GlobalClient;
    // Outside a game view this is null even when the interface holds a robot.
    if (!client || client->interface.viewMode == Interface::kViewNone)
        return nullptr;
    return client->interface.GetRobot();
}

bool CommandGame::IsPlayerRobot(uint32_t handle)
{
    const Entity* robot = GetPlayerRobot();
    return robot && robot->GetHandle() == handle;
}

Entity* CommandGame::GetRobotByHandle(uint32_t handle)
{
    Entity* entity = GetEntityByHandle(handle);
    // Released entities and non-robots give null.
    return entity && !entity->IsReleased() && entity->IsRobot() ? entity : nullptr;
}

bool CommandGame::IsOtherPlayerRobot(uint32_t handle)
{
    // The player's own robot is ruled out first.
    if (IsPlayerRobot(handle))
        return false;
    const Entity* robot = GetRobotByHandle(handle);
    return robot && IsPlayerRobotPrototype(*robot);
}

bool CommandGame::IsTradePartner(uint32_t handle)
{
    if (!IsOtherPlayerRobot(handle))
        return false;
    const Entity* unit = GetRobotByHandle(handle);
    const Entity* own = GetPlayerRobot();
    if (!own || own == unit)
        return false;
    // The unit's nation is asked about the player's robot's nation; a missing nation gives false.
    const Nation* nation = GetNation(NationOf(*unit));
    return nation && nation->GetRelation(NationOf(*own)) == kRelationFriendly;
}

bool CommandGame::HasPremium()
{
    const Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    // Requires the hero to be of the hero kind before the cast; zero minutes means no premium.
    return hero && hero->IsA(Kind::kHero) && static_cast<const Hero*>(hero)->GetPremiumMinutes() > 0;
}

std::string ExtractChatLineText(const std::function<bool(int32_t index, std::string& text)>& lineText,
                                int32_t line)
{
    std::string text;
    if (!lineText(line, text))
        return {};
    const std::string sendPattern = Localised("chat_my_send_message_pattern_for_find");
    const std::string receivePattern = Localised("chat_my_receive_message_pattern_for_find");
    std::string name;
    std::string next;
    std::string previous;
    // An empty pattern is skipped, since finding an empty text always matches. After a send match,
    // the name is everything after the first occurrence of the pattern.
    if (size_t at = text.find(sendPattern); !sendPattern.empty() && at != std::string::npos) {
        name = text.substr(at + sendPattern.size());
    } else if (size_t before = text.find(receivePattern); !receivePattern.empty() && before != std::string::npos) {
        name = text.substr(0, before);
    } else if (lineText(line + 1, next) && next == kNameSeparator
               && (line == 0 || !lineText(line - 1, previous) || previous != kNameSeparator)) {
        name = text;
    }
    if (name.empty() || !IsValidName(name.c_str()))
        return {};
    const Entity* robot = CommandGame::GetPlayerRobot();
    // A name equal to the player's robot's name gives the empty text.
    if (robot && robot->GetName() == name)
        return {};
    return name;
}

bool GetChatLineText(DialogText* list, int32_t line, std::string& text)
{
    // A negative line or one past the last run gives false, and text is left unchanged.
    if (!list || line < 0 || static_cast<size_t>(line) >= list->GetRuns().GetRunCount())
        return false;
    text = list->GetRuns().GetRunText(static_cast<size_t>(line));
    return true;
}

std::string ExtractChatLineText(DialogText* list, int32_t line)
{
    // Adapts the chat text to the line reader the extraction needs.
    return ExtractChatLineText(
        [list](int32_t index, std::string& text) { return GetChatLineText(list, index, text); }, line);
}
