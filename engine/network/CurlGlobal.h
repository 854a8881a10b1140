#pragma once

namespace engine::network {

// libcurl's process-wide set-up, done once before the first handle. Main
// thread: libcurl's global initialisation is not thread-safe.
void initCurlOnce();

// What downloads and page requests may use and follow: addresses come from
// the network, and only web addresses may be fetched.
inline constexpr const char* kWebProtocols = "http,https";
inline constexpr const char* kSecureWebProtocols = "https";

} // namespace engine::network
