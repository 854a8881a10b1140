#pragma once

#include <cstdint>
#include <string>

// The user's settings of the client, kept in the settings store
// ("UserDefault.xml"): loaded when the client is made, saved when the game
// ends while it runs.
struct ClientSettings {
    int32_t overlayMode = 0;
    bool showHeadObjects = true;
    bool attackRadius = true;
    bool disableSnow = false;
    bool moveType = false;
    bool enableDebug = false;
    bool disableSound = false;
    bool disableColor = false;
    bool disableDetail = false;
    bool vSync = true;
    int32_t musicVolume = 50;
    int32_t soundVolume = 50;
    float renderRange = 0.5f;
    float cameraHeight = 0.0f;
    std::string lastEmail;
    bool chatSystemNotification = true;
    bool disableEffect = false;
    int32_t antialiasingLevel = 4;
    int32_t anisotropyLevel = 0;
    bool fullScreen = false;
    int32_t resolutionMode = 6;

    // Every field from the store, with its default when the key is missing
    // (which the store then records). The anisotropy default is the
    // driver's maximum, the camera height's the camera distance in force.
    void Load();
    // Every field, then the window position ("WinPosX", "WinPosY"; left as
    // stored while the window is minimised, 0 and 0 without a desktop
    // window), then the store is written.
    void Save() const;
};

// The last login e-mail, empty by default.
void LoadLastEmail(std::string& text);

// The driver's maximum texture anisotropy, cut to an integer (0 without the
// extension). Tests put their own query in; null restores the driver's.
using AnisotropyQuery = int32_t (*)();
void SetAnisotropyQuery(AnisotropyQuery query);
