/*
 * Loads and saves `ClientSettings` through the engine's `UserDefault` store. One key list,
 * `ForEachField`, pairs each key with its member, and `Reader` and `Writer` both walk it, so a key
 * added there is read and written alike. Overload resolution picks the store getter or setter by
 * the member's type. Load resets to the defaults, fills in the two load-time defaults and then
 * reads every key. Save writes every key, then the window position, and then flushes the store.
 */
#include "game/client/ClientSettings.h"

#include "game/world/ViewCamera.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/GLCall.h"
#include "engine/platform/GLViewImpl.h"

#include <GLFW/glfw3.h>

namespace {

int32_t QueryDriverAnisotropy()
{
    // Without the extension the answer is 0; otherwise the maximum is truncated, so 16.0 gives 16.
    if (!engine::Configuration::getInstance()->checkForGLExtension("GL_EXT_texture_filter_anisotropic"))
        return 0;
    GLfloat maximum = 0.0f;
    engine::glcall::getFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    return static_cast<int32_t>(maximum);
}

// Null means the driver is asked through `QueryDriverAnisotropy`.
AnisotropyQuery s_anisotropyQuery = nullptr;

// Stored as integers, bools, floats and a text, each by the store's getter
// of its type.
template <class Visit>
void ForEachField(Visit&& visit, ClientSettings& s)
{
    visit("ShowFps", s.overlayMode);
    visit("ShowHeadObjects", s.showHeadObjects);
    visit("AttackRadius", s.attackRadius);
    visit("DisableSnow", s.disableSnow);
    visit("MoveType", s.moveType);
    visit("EnableDebug", s.enableDebug);
    visit("DisableSound", s.disableSound);
    visit("DisableColor", s.disableColor);
    visit("DisableDetail", s.disableDetail);
    visit("VSync", s.vSync);
    visit("MusicVolume", s.musicVolume);
    visit("SoundVolume", s.soundVolume);
    visit("RenderRange", s.renderRange);
    visit("CameraZ", s.cameraHeight);
    visit("LastEmail", s.lastEmail);
    visit("Chat:SystemNotification", s.chatSystemNotification);
    visit("DisableEffect", s.disableEffect);
    visit("AntialiasingLevel", s.antialiasingLevel);
    visit("AnisotropyLevel", s.anisotropyLevel);
    visit("FullScreen", s.fullScreen);
    visit("ResolutionMode", s.resolutionMode);
}

struct Reader {
    engine::UserDefault& store;
    // The member's current value is the fallback, so a missing key keeps the default that Load set
    // just before.
    void operator()(const char* key, int32_t& value) { value = store.getIntegerForKey(key, value); }
    void operator()(const char* key, bool& value) { value = store.getBoolForKey(key, value); }
    void operator()(const char* key, float& value) { value = store.getFloatForKey(key, value); }
    void operator()(const char* key, std::string& value) { value = store.getStringForKey(key, value); }
};

struct Writer {
    engine::UserDefault& store;
    void operator()(const char* key, int32_t& value) { store.setIntegerForKey(key, value); }
    void operator()(const char* key, bool& value) { store.setBoolForKey(key, value); }
    void operator()(const char* key, float& value) { store.setFloatForKey(key, value); }
    void operator()(const char* key, std::string& value) { store.setStringForKey(key, value); }
};

} // namespace

void ClientSettings::Load()
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (!store)
        return;
    // Defaults that depend on the moment of loading.
    *this = ClientSettings();
    // An installed query takes precedence over the driver.
    anisotropyLevel = s_anisotropyQuery ? s_anisotropyQuery() : QueryDriverAnisotropy();
    // Uses the camera distance in force at the moment of loading.
    cameraHeight = ViewCameraDistance;
    ForEachField(Reader{*store}, *this);
}

void ClientSettings::Save() const
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (!store)
        return;
    // A copy is needed because the visitors take non-const references while Save is const.
    ClientSettings copy = *this;
    ForEachField(Writer{*store}, copy);

    engine::Director* director = engine::Director::getInstanceIfExists();
    engine::GLView* view = director ? director->getOpenGLView() : nullptr;
    auto* desktop = dynamic_cast<engine::GLViewImpl*>(view);
    // With no director, no view, or a view that is not the desktop implementation, the position is
    // stored as 0, 0. An iconified window or one without a handle leaves both keys as they were.
    if (!desktop) {
        store->setIntegerForKey("WinPosX", 0);
        store->setIntegerForKey("WinPosY", 0);
    } else if (!desktop->isIconified() && desktop->getWindow()) {
        // A minimised window has no position worth keeping.
        int x = 0;
        int y = 0;
        glfwGetWindowPos(desktop->getWindow(), &x, &y);
        store->setIntegerForKey("WinPosX", x);
        store->setIntegerForKey("WinPosY", y);
    }
    store->flush();
}

void LoadLastEmail(std::string& text)
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Without a store the text is empty.
    text = store ? store->getStringForKey("LastEmail", "") : std::string();
}

void SetAnisotropyQuery(AnisotropyQuery query)
{
    s_anisotropyQuery = query;
}
