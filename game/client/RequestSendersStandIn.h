#pragma once

#include <cstdint>
#include <vector>

// The two container requests the attached container sends ("attach cntnr"
// 205 and "detach cntnr" 206). Each needs a live global entity with a server
// id. The request senders replace this file; the requests are recorded for
// the tests instead of being sent.
bool SendAttachContainer(uint32_t handle, bool flag);
bool SendDetachContainer(uint32_t handle, bool flag);

struct ContainerRequest {
    int message;
    int32_t serverId;
    bool flag;
};
std::vector<ContainerRequest>& GetContainerRequests();

// The "replace item" request: move an amount of an item from one place to
// another (place: kind, index, extra and the container's handle).
struct ReplaceItemRequest {
    struct Place {
        int32_t kind = 0;
        int32_t index = -1;
        int32_t extra = 0;
        uint32_t container = 0;
    };
    uint32_t item = 0;
    int32_t amount = 0;
    Place source;
    Place destination;
};

void SendReplaceItem(const ReplaceItemRequest& request);
// The requests sent so far; tests read and clear them.
std::vector<ReplaceItemRequest>& SentReplaceItemRequests();
