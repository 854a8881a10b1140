#pragma once

#include "engine/platform/ApplicationProtocol.h"

#include <cstdint>

namespace engine {

// The process's application object and frame loop. The game's delegate
// derives from it; exactly one exists.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    // Launches the delegate and runs frames on the grid of the animation
    // interval until the window closes, then one last frame that purges the
    // director. 1 when the launch callback returned false (or attached no
    // view), else 0.
    int run();

    // The single application, or null.
    static Application* getInstance();

    // Called by the director when its animation starts.
    void setAnimationInterval(float interval) override;
    // From LANGUAGE, LC_ALL, LC_MESSAGES or LANG (the first one set);
    // unset, "C" and "POSIX" give English.
    LanguageType getCurrentLanguage() override;
    // The same variable's two-letter code ("en" by default), in a buffer
    // the next call overwrites.
    const char* getCurrentLanguageCode() override;
    int getTargetPlatform() override;
    // Opens an http:// or https:// URL in the user's browser (xdg-open,
    // started without a shell). Anything else, or a URL with control
    // characters, is refused. True when the opener was started.
    bool openURL(const std::string& url) override;

protected:
    // Performance-counter ticks per frame; 0 until set.
    int64_t _animationInterval = 0;
};

} // namespace engine
