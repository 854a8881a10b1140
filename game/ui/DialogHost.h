#pragma once

#include <cstdint>
#include <string>

// What the dialog manager asks of its owner, the client: the client clock,
// the window size, the sound volume, the interface language, the last
// frame's time and the debug setting. The base answers for a manager
// without a client (tools, tests): the engine clock, an 800 by 600 window,
// full volume, the application's language, the director's last frame time
// and no debug drawing.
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
};
