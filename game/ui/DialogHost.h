#pragma once

#include <cstdint>
#include <string>

// What the dialog manager asks of its owner, the client: the client clock,
// the window size, the sound volume, the interface language, the last
// frame's time, the debug setting and the 3D view's angles. The base answers
// for a manager without a client (tools, tests): the engine clock, an 800 by
// 600 window, full volume, the application's language, the director's last
// frame time, no debug drawing and the world camera's 60 degrees upright
// with the window's aspect across.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    // The client clock in milliseconds.
    virtual int32_t GetClientTime() const;
    // The window's client area in pixels.
    virtual int32_t GetWindowWidth() const;
    virtual int32_t GetWindowHeight() const;
    // 0 to 100.
    virtual int32_t GetSoundVolume() const;
    // Two letters, "en" without an application.
    virtual std::string GetLanguageCode() const;
    // Seconds; the text fields' cursors blink by it.
    virtual float GetLastFrameTime() const;
    // The client setting "EnableDebug": texts and fields draw their outline.
    virtual bool IsDebugEnabled() const;
    // The client clock of whole 40 ms ticks (ms); the model views animate by it.
    virtual int32_t GetSimulatedTime() const;
    // The field-of-view angles of the current 3D view in degrees, which the
    // model views share.
    virtual float GetFieldOfViewHorizontal() const;
    virtual float GetFieldOfViewVertical() const;
};
