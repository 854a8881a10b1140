#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

// The client configuration "ClientConfig.xml", a resource shipped with the
// game: root element "Client" with children whose attribute "Value" holds
// the setting.
struct ClientConfig {
    static constexpr uint16_t kDefaultPort = 60000;
    // The longest address kept; longer ones keep their first 31 characters.
    static constexpr size_t kMaxAddressLength = 31;

    int32_t visionRange = 0;
    bool loaded = false;
    // Host name or dotted address of the game server.
    char address[kMaxAddressLength + 1] = {};
    // Passed to the kit's Startup.
    int32_t threadPriority = 0;
    uint16_t port = kDefaultPort;
    // Shared with the server; never logged.
    std::string connectionPassword;
    std::string loginConstant;
    // The publisher's web site, ending in "/": the main menu fetches
    // "client/version_2.xml" from it and opens its pages.
    std::string siteAddress = "https://korvant.example/";
    // The help site's folder of pages, ending in "/": the help screen
    // fetches "begin.xml" and the pages it links to from it.
    std::string helpAddress = "https://korvant.example/faq/";
};

// Reads "ClientConfig.xml" through the resource search paths. False, and
// nothing changed, when the file does not load or has no element "Client";
// missing children keep their defaults ("Port" also when it is no port).
bool ReadClientConfig(ClientConfig& config);
// The "Value" of the child "VisionRange" as a decimal integer; 0 without it.
void ReadVisionRange(const tinyxml2::XMLElement* element, int32_t& value);
