/*
 * Loads the camera range, camera height and party position update time from the settings XML into
 * the object's fields.
 */
#include "game/world/GameSettingsStandIn.h"

#include "game/app/XmlHelpers.h"

#include <tinyxml2.h>

#include <algorithm>

namespace {

float ValueOf(const tinyxml2::XMLElement* root, const char* name)
{
    const tinyxml2::XMLElement* element = root->FirstChildElement(name);
    // A missing element, or a "Value" that is absent or not a number, reads as 0.
    return element ? element->FloatAttribute("Value", 0.0f) : 0.0f;
}

} // namespace

bool GameSettings::LoadXml(const std::string& fileName)
{
    tinyxml2::XMLDocument document;
    if (!LoadXmlDocument(document, fileName))
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("GameSettings");
    // On either failure the fields keep their previous values.
    if (!root)
        return false;
    // A present root overwrites all four fields, so an absent element replaces the default with 0.
    cameraRangeMin = ValueOf(root, "InterfaceCameraRangeMin");
    cameraRangeMax = ValueOf(root, "InterfaceCameraRangeMax");
    // A height of 0 becomes 300 and 900 becomes 800.
    cameraHeight = std::clamp(ValueOf(root, "CameraHeight"), 300.0f, 800.0f);
    partyPositionUpdateTime = ValueOf(root, "TimeUpdatePosInParty");
    return true;
}
