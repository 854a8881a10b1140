#pragma once

#include "engine/platform/Application.h"

// The game's application: sets the GL context up, opens the window and runs
// the first scene. For now the first scene is empty; the screens come later.
class AppDelegate : public engine::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    // RGBA 8 bits each, depth 24, stencil 8.
    void initGLContextAttrs() override;
    // False when the window cannot be opened ("glview fail").
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
