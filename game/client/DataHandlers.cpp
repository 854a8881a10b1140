#include "game/client/Client.h"
#include "game/client/DataMessages.h"
#include "game/screens/CraftScreen.h"
#include "game/screens/PollScreen.h"
#include "game/screens/QuestScreens.h"
#include "game/screens/ClanPoliticLists.h"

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
    return ReadClanPolitic(entry.stream);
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
