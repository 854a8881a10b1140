#pragma once

#include <string>

// The client's camera limits from "ClientGameSettings.xml", as the client
// load reads them. The world's settings replace this file.
class GameSettings {
public:
    // Whether the file loaded (a root "GameSettings" is required). Each of
    // "InterfaceCameraRangeMin", "InterfaceCameraRangeMax", "CameraHeight"
    // and "TimeUpdatePosInParty" gives its "Value" (0 when absent); the
    // camera height is then clamped to 300..800.
    bool LoadXml(const std::string& fileName);

    float cameraRangeMin = 300.0f;
    float cameraRangeMax = 1600.0f;
    float cameraHeight = 375.0f;
    float partyPositionUpdateTime = 1000.0f;
};
