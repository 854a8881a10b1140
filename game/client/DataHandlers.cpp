#include "game/app/StringHash.h"
#include "game/client/Client.h"
#include "game/client/DataMessages.h"
#include "game/screens/ClanPoliticLists.h"
#include "game/screens/ScreenDataStandIn.h"

bool Client::OnLocCraft(PacketQueueEntry& entry)
{
    LocCraftMessage recipe;
    if (recipe.Read(entry.stream) && dialogManager.IsOpen("LocCraft"))
        FillLocCraft(recipe);
    return true;
}

bool Client::OnClanPolitic(PacketQueueEntry& entry)
{
    return ReadClanPolitic(entry.stream);
}

bool Client::OnLocQuests(PacketQueueEntry& entry)
{
    LocQuestsMessage message;
    // What was read before a cut stays: the offers are read one by one.
    message.Read(entry.stream);
    GetLocationQuestOffers() = std::move(message.offers);
    if (dialogManager.IsOpen("LocGetQuests"))
        FillLocQuests();
    return true;
}

bool Client::OnPolls(PacketQueueEntry& entry)
{
    PollsMessage message;
    const bool complete = message.Read(entry.stream);
    PollScreenData& poll = GetPollScreenData();
    if (message.kind == 0) {
        poll.list = std::move(message.list);
        if (complete)
            poll.listToken = message.listToken;
    } else if (message.kind == 1 && complete) {
        poll.details = std::move(message.details);
        poll.shownTitle = poll.details.name;
        poll.nameHash = StringHash(poll.details.name);
    }
    if (dialogManager.IsOpen("Poll"))
        FillPolls();
    return true;
}
