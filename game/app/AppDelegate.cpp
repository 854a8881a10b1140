#include "game/app/AppDelegate.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/math/Rect.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"

namespace {

const char* const kWindowTitle = "Корвант";
// "ResolutionMode" 6, the default row, until the settings store exists.
constexpr float kWindowWidth = 1024.0f;
constexpr float kWindowHeight = 768.0f;
constexpr float kFrameInterval = 1.0f / 60.0f;

} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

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
    if (!director->getOpenGLView()) {
        engine::GLViewImpl* view =
            engine::GLViewImpl::create(kWindowTitle, engine::Rect(0, 0, kWindowWidth, kWindowHeight), 1.0f);
        if (!view) {
            engine::log("glview fail");
            return false;
        }
        director->setOpenGLView(view);
    }
    engine::log("glview ok");

    director->setAnimationInterval(kFrameInterval);
    director->runWithScene(engine::Scene::create());
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
}

void AppDelegate::applicationWillEnterForeground()
{
}
