/*
 * Handles server data meant for screens. The craft recipe is decoded here and shown only while the
 * LocCraft dialog is open. Clan, quest and poll messages are read by the client screens
 * themselves.
 */
#include "game/client/Client.h"
#include "game/client/DataMessages.h"
#include "game/client/ClientScreens.h"

bool Client::OnLocCraft(PacketQueueEntry& entry)
{
    // A short message still shows what it held: the fields it lacks are 0.
    LocCraftMessage recipe;
    recipe.Read(entry.stream);
    if (dialogManager.IsOpen("LocCraft"))
        GetClientScreens().CraftShowRecipe(recipe);
    return true;
}

bool Client::OnClanPolitic(PacketQueueEntry& entry)
{
    return GetClientScreens().ReadClanPolitic(entry.stream);
}

bool Client::OnLocQuests(PacketQueueEntry& entry)
{
    GetClientScreens().ReadLocGetQuests(entry.stream, dialogManager);
    return true;
}

bool Client::OnPolls(PacketQueueEntry& entry)
{
    GetClientScreens().ReadPolls(entry.stream, dialogManager);
    return true;
}
