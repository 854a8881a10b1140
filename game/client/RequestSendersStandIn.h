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
