#include "engine/network/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace engine::network {

void initCurlOnce()
{
    // Never cleaned up: a worker of another library may still use libcurl
    // while the process exits.
    static std::once_flag ready;
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

} // namespace engine::network
