/*
 * Starts the game: sets the GL context attributes, opens the window from stored settings, picks
 * the frame interval, points resource lookup at the writable folder or the current search root,
 * and runs a scene whose first layer is the update screen or the main screen.
 * applicationDidFinishLaunching calls createGLView only when the director has no view yet, then
 * setupSearchPaths, which reads the view's frame size and hooks its focus callback, so it needs
 * the view first. OnWindowFocus turns focus changes into the background and foreground
 * notifications, which pause and resume the sound player, and then calls any earlier callback.
 */
#include "game/app/AppDelegate.h"

#include "game/screens/LoadingSplash.h"
#include "game/app/MainScreen.h"
#include "game/base/StartupValues.h"
#include "game/app/UpdateScreen.h"
#include "game/render3d/SoundPlayer.h"
#include "game/render3d/SpriteSheetManager.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/math/Rect.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"

#include <GLFW/glfw3.h>

#include <iterator>
#include <string>
#include <vector>

// The focus callback found on the window before OnWindowFocus was installed; null when there was
// none or when it was OnWindowFocus itself.
WindowFocusCallback PreviousFocusCallback = nullptr;

namespace {

const char* const kWindowTitle = "Корвант";
const char* const kSkipUpdateMarker = ".skip-update";
const char* const kGameFolder = "game/";

constexpr float kFrameInterval = 1.0f / 60.0f;
constexpr float kFastestFrameInterval = 0.001f;

struct ResolutionMode {
    int width;
    int height;
};

// Indexed by the stored "ResolutionMode"; the order belongs to the settings
// format, not to the sizes.
constexpr ResolutionMode kResolutionModes[] = {
    {320, 240},   {400, 300},   {512, 384},  {640, 480},   {800, 600},   {960, 720},   {1024, 768},
    {1152, 864},  {1280, 1024}, {1280, 720}, {1600, 1200}, {1920, 1080}, {1024, 480}, {1600, 1024},
};
constexpr ResolutionMode kOtherResolution = {800, 600};

// Stored mode 6, the default in createGLView, gives 1024x768 and mode 13 gives 1600x1024; 14, or
// -1 which becomes a huge unsigned value, falls back to 800x600.
ResolutionMode resolutionFor(int mode)
{
    // Compared as unsigned: negative modes are out of the table too.
    const auto index = static_cast<unsigned>(mode);
    return index < std::size(kResolutionModes) ? kResolutionModes[index] : kOtherResolution;
}

} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    DestroyLoadingSplash();
    SpriteSheetManager::DestroyInstance();
    SoundPlayer::DestroyInstance();
    // Its thread ends before the process's exit tears libcurl down.
    engine::network::HttpClient::destroyInstance();
}

void AppDelegate::initGLContextAttrs()
{
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    // A view set on the director before launch is reused; only when there is none is one made from
    // the settings.
    if (!director->getOpenGLView() && !createGLView()) {
        engine::log("glview fail");
        return false;
    }
    engine::log("glview ok");

    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // Without a settings store, or with UseMaxFps unset, the interval is 1/60 s; UseMaxFps set
    // asks for 1 ms.
    const bool useMaxFps = settings && settings->getBoolForKey("UseMaxFps", false);
    director->setAnimationInterval(useMaxFps ? kFastestFrameInterval : kFrameInterval);

    // Looked up before the game's search paths exist: in the working folder.
    if (engine::FileUtils::getInstance()->isFileExist(kSkipUpdateMarker))
        updateNeeded = false;
    // Must follow the skip-update check, because updateNeeded chooses the resource root there.
    setupSearchPaths();

    engine::Scene* scene = engine::Scene::create();
    engine::Layer* first = nullptr;
    if (updateNeeded)
        first = UpdateScreen::create();
    else
        first = MainScreen::create();
    // If the layer cannot be created, the scene still runs, empty.
    if (first)
        scene->addChild(first);
    director->runWithScene(scene);
    return true;
}

engine::GLView* AppDelegate::createGLView()
{
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // Reads an integer setting, or gives the default when there is no settings store.
    auto setting = [settings](const char* key, int defaultValue) {
        return settings ? settings->getIntegerForKey(key, defaultValue) : defaultValue;
    };

    const ResolutionMode size = resolutionFor(setting("ResolutionMode", 6));
    // Provisional: setupSearchPaths replaces these with the view's actual frame size.
    WindowWidth = size.width;
    WindowHeight = size.height;
    engine::GLViewImpl::antialiasingSamples = setting("AntialiasingLevel", 4);

    engine::GLViewImpl* view = engine::GLViewImpl::create(
        kWindowTitle, engine::Rect(0, 0, static_cast<float>(WindowWidth), static_cast<float>(WindowHeight)), 1.0f);
    if (!view)
        return nullptr;
    engine::Director::getInstance()->setOpenGLView(view);

    // Both default to 40; the window is placed only after the view has been given to the director.
    const int y = setting("WinPosY", 40);
    const int x = setting("WinPosX", 40);
    engine::PlaceWindowOnMonitor(x, y);

    const bool vsync = settings ? settings->getBoolForKey("VSync", true) : true;
    // The swap interval is set only when the view has a window.
    if (view->getWindow())
        glfwSwapInterval(vsync ? 1 : 0);
    return view;
}

void AppDelegate::setupSearchPaths()
{
    // The system timer needs no finer resolution: the frame loop sleeps in
    // 1 ms steps on a steady clock.
    LaunchTime = MillisecondTimer();

    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (view) {
        // movePointer in the main screen tests the pointer against these, so they must match the
        // real frame.
        WindowWidth = static_cast<int32_t>(view->getFrameSize().width);
        WindowHeight = static_cast<int32_t>(view->getFrameSize().height);
    }

    // Focus changes alone drive the background and foreground
    // notifications; minimising no longer does.
    auto* desktop = dynamic_cast<engine::GLViewImpl*>(view);
    // Only a desktop view with a window gets the focus hook; any other view skips it.
    if (GLFWwindow* window = desktop ? desktop->getWindow() : nullptr) {
        const WindowFocusCallback previous = glfwSetWindowFocusCallback(window, OnWindowFocus);
        // Installed twice on one window, ours must not call itself.
        PreviousFocusCallback = previous == OnWindowFocus ? nullptr : previous;
        glfwSetWindowIconifyCallback(window, nullptr);
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string root;
    // With an update pending, root is the writable folder's game/ subfolder, created if missing;
    // otherwise game/ under the first search path, or under the default root when the list is
    // empty, so a first path /data/ gives /data/game/.
    if (updateNeeded) {
        root = files->getWritablePath() + kGameFolder;
        files->createDirectory(root);
    } else {
        const std::vector<std::string>& paths = files->getSearchPaths();
        root = (paths.empty() ? files->getDefaultResourceRootPath() : paths.front()) + kGameFolder;
    }
    files->setDefaultResourceRootPath(root);
    // The old list, already used above to build root, is discarded before the two platform folders
    // are set.
    files->setSearchPaths({});
    files->setSearchPaths({"platforms/user", "platforms/win32"});
}

void AppDelegate::applicationDidEnterBackground()
{
    SoundPlayer::GetInstance()->Pause();
}

void AppDelegate::applicationWillEnterForeground()
{
    SoundPlayer::GetInstance()->Resume();
}

void OnWindowFocus(GLFWwindow* window, int focused)
{
    // With no application instance, only the earlier callback runs.
    if (engine::Application* application = engine::Application::getInstance()) {
        if (focused)
            application->applicationWillEnterForeground();
        else
            application->applicationDidEnterBackground();
    }
    // The self-check in setupSearchPaths keeps this call from re-entering OnWindowFocus.
    if (PreviousFocusCallback)
        PreviousFocusCallback(window, focused);
}
