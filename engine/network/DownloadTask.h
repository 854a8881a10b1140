#pragma once

#include "engine/network/IDownloadTask.h"

#include <memory>
#include <string>

namespace engine::network {

// One file to fetch. Shared between the user and the downloader, which
// keeps it alive until it has reported the task's end; its back-end state
// goes with it.
class DownloadTask {
public:
    static constexpr int ERROR_NO_ERROR = 0;
    static constexpr int ERROR_INVALID_PARAMS = -1;
    static constexpr int ERROR_FILE_OP_FAILED = -2;
    static constexpr int ERROR_IMPL_INTERNAL = -3;

    virtual ~DownloadTask() = default;

    std::string identifier;
    std::string requestURL;
    // Full path of the target file.
    std::string storagePath;

    std::unique_ptr<IDownloadTask> coTask;
};

} // namespace engine::network
