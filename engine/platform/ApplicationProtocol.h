#pragma once

#include <string>

namespace engine {

enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
    TURKISH = 15,
    UKRAINIAN = 16,
    ROMANIAN = 17,
    BULGARIAN = 18,
};

// What the engine expects of the application object. The game's delegate
// implements the launch and background callbacks and may set the GL
// context attributes.
class ApplicationProtocol {
public:
    // The one platform number the game knows.
    static constexpr int PLATFORM_DESKTOP = 0;

    // Destroys the autorelease pool manager: the application outlives every frame.
    virtual ~ApplicationProtocol();

    // False makes Application::run return 1 at once.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    // Called once before the launch callback, before any window exists.
    virtual void initGLContextAttrs();
    virtual LanguageType getCurrentLanguage() = 0;
    // Two lower-case letters.
    virtual const char* getCurrentLanguageCode() = 0;
    virtual int getTargetPlatform() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

} // namespace engine
