#pragma once

// The look of the 3D view's overlays, read from "ClientRenderSettings.xml"
// when the start menu is shown. The world's settings replace this file.
class RenderSettings {
public:
    void Load() { ++loadCalls; }
    int loadCalls = 0;
};
