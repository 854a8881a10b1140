#pragma once

#include "engine/platform/Application.h"

struct GLFWwindow;

namespace engine {
class GLView;
} // namespace engine

// The game's application: chooses the GL context, opens the window from the
// stored settings, sets the frame interval and the resource search paths,
// runs the first scene, and pauses and resumes the music with the window's
// keyboard focus. Lives for the whole run; the settings store is installed
// before it runs.
class AppDelegate : public engine::Application {
public:
    AppDelegate();
    // Destroys the start-up splash and the sound player.
    ~AppDelegate() override;

    // RGBA 8 bits each, depth 24, stencil 8.
    void initGLContextAttrs() override;
    // Window, frame interval, search paths and the first scene; false when
    // the window cannot be opened ("glview fail").
    bool applicationDidFinishLaunching() override;
    // The window lost the focus: the music pauses.
    void applicationDidEnterBackground() override;
    // The window regained it: the music paused by the loss resumes.
    void applicationWillEnterForeground() override;

    // The window at the stored size ("ResolutionMode"), multisample count
    // ("AntialiasingLevel"), position ("WinPosX", "WinPosY") and swap
    // interval ("VSync"), given to the director; null when it cannot be made.
    engine::GLView* createGLView();
    // Start-up values, the focus callback, and the resource root with the
    // search paths root + "platforms/user", root + "platforms/win32", root.
    void setupSearchPaths();

    // Set before the run; cleared at launch when ".skip-update" is in the
    // working folder. It decides the resource root: the writable folder's
    // "game/" (where the update brings the assets) or the working folder's.
    bool updateNeeded = true;
};

// The window library's focus callback the delegate installs: the
// application's background or foreground notification, then the callback
// that was installed before, if any.
void OnWindowFocus(GLFWwindow* window, int focused);
using WindowFocusCallback = void (*)(GLFWwindow*, int);
extern WindowFocusCallback PreviousFocusCallback;
