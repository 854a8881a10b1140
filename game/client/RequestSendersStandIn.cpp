/*
 * Records container and replace-item requests in static lists instead of sending them. Record
 * accepts a handle only when its entity exists with a server id other than 0 or -1, then appends
 * the message number, server id and flag to the list from GetContainerRequests. Replace-item
 * requests are appended without any check, and tests read and clear both lists.
 */
#include "game/client/RequestSendersStandIn.h"

#include "game/model/Entity.h"
#include "game/world/WorldManager.h"

namespace {

constexpr int kAttachContainer = 205;
constexpr int kDetachContainer = 206;

bool Record(int message, uint32_t handle, bool flag)
{
    const Entity* entity = GetEntityByHandle(handle);
    if (!entity || entity->GetServerId() == 0 || entity->GetServerId() == -1)
        return false;
    GetContainerRequests().push_back({message, entity->GetServerId(), flag});
    return true;
}

} // namespace

bool SendAttachContainer(uint32_t handle, bool flag)
{
    return Record(kAttachContainer, handle, flag);
}

bool SendDetachContainer(uint32_t handle, bool flag)
{
    return Record(kDetachContainer, handle, flag);
}

std::vector<ContainerRequest>& GetContainerRequests()
{
    static std::vector<ContainerRequest> requests;
    return requests;
}

void SendReplaceItem(const ReplaceItemRequest& request)
{
    SentReplaceItemRequests().push_back(request);
}

std::vector<ReplaceItemRequest>& SentReplaceItemRequests()
{
    static std::vector<ReplaceItemRequest> requests;
    return requests;
}
