#pragma once

namespace engine::network {

// The back end's per-task state, owned by the task it belongs to.
class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

} // namespace engine::network
