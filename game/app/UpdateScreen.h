#pragma once

#include "engine/2d/Layer.h"
#include "engine/2d/MenuItem.h"
#include "engine/renderer/Types.h"

#include <cstdint>
#include <list>
#include <string>

namespace engine {
class Label;
class Menu;
} // namespace engine

namespace engine::extension {
class AssetsManagerEx;
class EventAssetsManagerEx;
class EventListenerAssetsManagerEx;
} // namespace engine::extension

// The first scene of a run that needs an update: over its background it
// keeps the update root in step with the update server through the asset
// manager, shows the manager's states, progress and errors, offers an error
// menu, performs "repair", writes the built-in manifest when none is
// installed (a setup run), and ends in the executable's self-update or the
// main screen.
class UpdateScreen : public engine::Layer {
public:
    // Autoreleased; null when init fails.
    static UpdateScreen* create();

    ~UpdateScreen() override;

    // Background, labels and "repair"; the first tick starts the update.
    bool init() override;
    // Creates a manager when there is none, moves the floating labels and
    // shows a new manager state.
    void update(float delta) override;
    void onExit() override;
    // Also purges the engine's caches, so that files the update changed are
    // looked up afresh.
    void cleanup() override;

    void onUpdateEvent(engine::extension::EventAssetsManagerEx* event);
    // Listens to the manager and starts it; without a loaded local manifest
    // the main screen follows at once.
    void startUpdate();
    void onUpdateFinished();
    void runMainScreen();
    // Newest at the bottom right; the older ones move up by its height.
    void addFloatingLabel(const std::string& text, const engine::Color4B& colour);
    // The text in red, the status "Ошибка обновления" and the four items.
    void showErrorMenu(const std::string& text);
    void addMenuItem(const std::string& key, const engine::MenuItem::Callback& callback);
    void onMenuLaunch(engine::Ref* sender);
    void onMenuReupdate(engine::Ref* sender);
    void onMenuClose(engine::Ref* sender);
    void onMenuSetup(engine::Ref* sender);

    engine::extension::AssetsManagerEx* assetsManager() const { return _assetsManager; }
    bool isSetupRun() const { return _setupRun; }
    engine::Label* statusLabel() const { return _statusLabel; }
    engine::Label* progressLabel() const { return _progressLabel; }
    engine::Label* errorLabel() const { return _errorLabel; }
    engine::Menu* errorMenu() const { return _errorMenu; }
    // Newest first.
    const std::list<engine::Label*>& floatingLabels() const { return _floatingLabels; }

private:
    UpdateScreen() = default;

    void createManager();
    // Removes the update root with its content, unless another update runs
    // in it: false then, and nothing is removed.
    bool removeUpdateRoot();
    // The manager goes, and with it its listener: a later manager may get
    // the same address and so the same event name.
    void dropManager();
    void moveFloatingLabels(float delta);

    int32_t _lastState = 0;
    bool _setupRun = false;
    engine::Menu* _errorMenu = nullptr;
    // One reference each.
    engine::extension::AssetsManagerEx* _assetsManager = nullptr;
    engine::extension::EventListenerAssetsManagerEx* _assetsListener = nullptr;
    // Children of the screen.
    engine::Label* _statusLabel = nullptr;
    engine::Label* _progressLabel = nullptr;
    engine::Label* _errorLabel = nullptr;
    std::list<engine::Label*> _floatingLabels;
    bool _mainScreenRequested = false;
};

// The update root: the last search path. The asset manager keeps it in step
// and the self-update finds the downloaded executable there.
std::string GetUpdateRoot();

// The update screen's text of the key in the user's language ("ru" for any
// language the table lacks); an unknown key gives the key itself.
std::string GetUpdateText(const std::string& key);

// Seconds the floating labels have not moved for yet.
extern float FloatingLabelClock;
// UPDATE_FAILED events since the error menu last reported them; kept across
// managers.
extern int32_t UpdateFailureCount;
// The update server the built-in manifest names ("https://host[:port]",
// without a trailing "/"); tests point it at a server of their own.
extern std::string UpdateServerAddress;
