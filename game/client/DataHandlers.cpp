#include "game/client/Client.h"
#include "game/client/DataMessages.h"
#include "game/screens/CraftScreen.h"
#include "game/screens/PollScreen.h"
#include "game/screens/QuestScreens.h"
#include "game/screens/ScreenDataStandIn.h"

bool Client::OnLocCraft(PacketQueueEntry& entry)
{
    // A short message still shows what it held: the fields it lacks are 0.
    LocCraftMessage recipe;
    recipe.Read(entry.stream);
    if (dialogManager.IsOpen("LocCraft"))
        CraftShowRecipe(recipe);
    return true;
}

bool Client::OnClanPolitic(PacketQueueEntry& entry)
{
    // Only the politics of the player's own, known clan, on its open screen.
    Entity* robot = interface.GetRobot();
    const int32_t ownId = robot ? Entity::ParamToInt(robot->GetParam(0x10000000)) : 0;
    const Clan* own = ownId != 0 ? worldManager.GetClans().Find(ownId) : nullptr;
    if (!own || !dialogManager.IsOpen("ClanPolitic"))
        return true;
    ClanPoliticMessage message;
    if (!message.Read(entry.stream))
        return true;
    ClanPoliticLists& lists = GetClanPoliticLists();
    lists = {};
    for (const auto& [name, id] : message.clans) {
        if (own->IsAtWar(id))
            lists.atWar[name] = id;
        else if (own->IsInUnion(id))
            lists.inUnion[name] = id;
        else
            lists.others[name] = id;
    }
    FillClanPolitic();
    return true;
}

bool Client::OnLocQuests(PacketQueueEntry& entry)
{
    ReadLocGetQuests(entry.stream, dialogManager);
    return true;
}

bool Client::OnPolls(PacketQueueEntry& entry)
{
    ReadPolls(entry.stream, dialogManager);
    return true;
}
