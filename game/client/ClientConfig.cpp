/*
 * Fills a ClientConfig from "ClientConfig.xml", whose "Client" element has one child per setting
 * with the value in its "Value" attribute. ReadClientConfig returns false before changing anything
 * when the file does not load or has no root. The port is checked against the valid range.
 */
#include "game/client/ClientConfig.h"

#include "game/base/XmlHelpers.h"

#include "engine/base/Log.h"

#include <tinyxml2.h>

namespace {

const char* const kConfigFile = "ClientConfig.xml";

std::string ValueText(const tinyxml2::XMLElement* parent, const char* childName)
{
    const tinyxml2::XMLElement* child = parent->FirstChildElement(childName);
    const char* value = child ? child->Attribute("Value") : nullptr;
    // A missing child and a missing attribute both give an empty string, so callers cannot tell
    // them apart from an empty value.
    return value ? value : "";
}

} // namespace

void ReadVisionRange(const tinyxml2::XMLElement* element, int32_t& value)
{
    int read = 0;
    ReadXmlValueInt(element, read, "VisionRange");
    value = read;
}

bool ReadClientConfig(ClientConfig& config)
{
    tinyxml2::XMLDocument document;
    if (!LoadXmlDocument(document, kConfigFile))
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("Client");
    if (!root)
        return false;

    ReadVisionRange(root, config.visionRange);
    const tinyxml2::XMLElement* address = root->FirstChildElement("Address");
    CopyXmlAttribute(address, config.address, ClientConfig::kMaxAddressLength, "Value");
    config.loaded = true;
    int priority = 0;
    ReadXmlValueInt(root, priority, "RakThreadPriority");
    config.threadPriority = priority;

    int port = 0;
    // An absent port quietly gets the default; a value such as 70000 or 0 logs a line and also
    // falls back to 60000.
    if (!ReadXmlValueInt(root, port, "Port")) {
        config.port = ClientConfig::kDefaultPort;
    } else if (port < 1 || port > 65535) {
        engine::log("%s: Port %d is no port; %u is used", kConfigFile, port, static_cast<unsigned>(ClientConfig::kDefaultPort));
        config.port = ClientConfig::kDefaultPort;
    } else {
        config.port = static_cast<uint16_t>(port);
    }
    // Unlike the two site addresses below, these are overwritten with an empty string when absent.
    config.connectionPassword = ValueText(root, "ConnectionPassword");
    config.loginConstant = ValueText(root, "LoginConstant");
    if (const std::string site = ValueText(root, "SiteAddress"); !site.empty())
        config.siteAddress = site;
    if (const std::string help = ValueText(root, "HelpAddress"); !help.empty())
        config.helpAddress = help;
    return true;
}
