#include "engine/platform/Application.h"

#include "engine/base/Clock.h"
#include "engine/base/ControlCharacters.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/GLView.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

extern char** environ;

namespace engine {

namespace {

Application* s_sharedApplication = nullptr;

constexpr auto kIdleSleep = std::chrono::milliseconds(1);

// The variables that name the user's language, in the order they take effect.
constexpr const char* kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

struct LanguageEntry {
    const char* code;
    LanguageType language;
};

constexpr LanguageEntry kLanguages[] = {
    {"ar", LanguageType::ARABIC},     {"bg", LanguageType::BULGARIAN}, {"zh", LanguageType::CHINESE},
    {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},   {"fr", LanguageType::FRENCH},
    {"hu", LanguageType::HUNGARIAN},  {"it", LanguageType::ITALIAN},   {"ja", LanguageType::JAPANESE},
    {"ko", LanguageType::KOREAN},     {"nl", LanguageType::DUTCH},     {"nb", LanguageType::NORWEGIAN},
    {"nn", LanguageType::NORWEGIAN},  {"no", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
    {"pt", LanguageType::PORTUGUESE}, {"ro", LanguageType::ROMANIAN},  {"ru", LanguageType::RUSSIAN},
    {"tr", LanguageType::TURKISH},    {"uk", LanguageType::UKRAINIAN},
};

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char toLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The two-letter language of the first variable that is set ("ru" from
// "ru_RU.UTF-8", the first entry of a LANGUAGE list); "" for none, "C",
// "POSIX" or anything that does not start with a two-letter code.
std::string userLanguageCode()
{
    std::string setting;
    for (const char* name : kLanguageVariables) {
        const char* value = std::getenv(name);
        if (value && *value) {
            setting = value;
            break;
        }
    }
    setting = setting.substr(0, setting.find(':'));

    size_t letters = 0;
    while (letters < setting.size() && isAsciiLetter(setting[letters]))
        ++letters;
    const bool endsThere = letters == setting.size() || std::strchr("_.@", setting[letters]);
    if (letters != 2 || !endsThere)
        return std::string();
    return {toLowerAscii(setting[0]), toLowerAscii(setting[1])};
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (toLowerAscii(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// Only web addresses go to the opener; control characters could smuggle
// a second argument or line into whatever handles the address.
bool isOpenableUrl(const std::string& url)
{
    return (startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://"))
           && !hasControlCharacter(url);
}

} // namespace

Application::Application()
{
    s_sharedApplication = this;
}

Application::~Application()
{
    if (s_sharedApplication == this)
        s_sharedApplication = nullptr;
}

Application* Application::getInstance()
{
    return s_sharedApplication;
}

int Application::run()
{
    // The registry switch that hides the PowerVR emulator's control window
    // has no counterpart here.
    int64_t lastFrame = Clock::now();

    initGLContextAttrs();
    if (!applicationDidFinishLaunching())
        return 1;

    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        log("Application::run: the launch attached no GL view");
        director->end();
        director->mainLoop();
        return 1;
    }
    view->retain();

    while (!view->windowShouldClose()) {
        const int64_t now = Clock::now();
        // An interval below one tick would divide by zero.
        const int64_t interval = std::max<int64_t>(_animationInterval, 1);
        if (now - lastFrame > interval) {
            // Frames start on the grid of the interval; a late frame starts
            // at once and the grid ticks it missed are not made up.
            lastFrame = now - now % interval;
            // The director is gone once a main loop purged it (Director::end).
            director = Director::getInstanceIfExists();
            if (!director)
                break;
            director->mainLoop();
            view->pollEvents();
        } else {
            std::this_thread::sleep_for(kIdleSleep);
        }
    }

    if (view->isOpenGLReady()) {
        if (Director* last = Director::getInstanceIfExists()) {
            last->end();
            last->mainLoop();
        }
    }

    view->release();
    return 0;
}

void Application::setAnimationInterval(float interval)
{
    const float frequency = static_cast<float>(static_cast<double>(Clock::kTicksPerSecond));
    const float ticks = frequency * interval;
    // Below one tick (zero, negative or not a number) the loop could not
    // pace; an infinite interval never releases a frame.
    if (!(ticks >= 1.0f))
        _animationInterval = 1;
    else if (ticks >= static_cast<float>(std::numeric_limits<int64_t>::max()))
        _animationInterval = std::numeric_limits<int64_t>::max();
    else
        _animationInterval = static_cast<int64_t>(ticks);
}

LanguageType Application::getCurrentLanguage()
{
    const std::string code = userLanguageCode();
    for (const LanguageEntry& entry : kLanguages) {
        if (code == entry.code)
            return entry.language;
    }
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode()
{
    static char code[3];
    std::string language = userLanguageCode();
    if (language.empty())
        language = "en";
    code[0] = language[0];
    code[1] = language[1];
    code[2] = '\0';
    return code;
}

int Application::getTargetPlatform()
{
    return PLATFORM_DESKTOP;
}

bool Application::openURL(const std::string& url)
{
    if (!isOpenableUrl(url))
        return false;

    // An argument vector, never a shell: the address reaches the opener as
    // one argument whatever it contains.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;

    // Reap the opener when it ends, without holding up the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace engine
