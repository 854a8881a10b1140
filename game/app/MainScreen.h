#pragma once

#include "engine/2d/Layer.h"
#include "engine/base/EventKeyboard.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerMouse;
class EventListenerTouchOneByOne;
class EventMouse;
class Label;
class Sprite;
class Vec2;
} // namespace engine

// The layer that hosts the game: on entry it starts the 3D toolkit, creates
// the client and has it loaded on a worker; every frame it runs the console
// command buffer and, once the client runs, its update; it draws the splash
// and the client, shows the client's overlay text over a dark box, takes
// screenshots on request and routes keys, mouse and touches to the client's
// dialog manager. Leaving the stage shuts the game down.
class MainScreen : public engine::Layer {
public:
    // Autoreleased; null when init fails.
    static MainScreen* create();

    // Shuts the game down when the screen never left the stage.
    ~MainScreen() override;

    bool init() override;
    void update(float delta) override;
    // Replaces the layer's own drawing.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void onExit() override;
    void cleanup() override;

    // Keys, mouse and touches reach the dialog manager only while the client
    // runs (run state 3).
    void onKeyPressed(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;
    // The left button arrives as a touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onMouseDown(engine::EventMouse* event);
    void onMouseUp(engine::EventMouse* event);
    void onMouseMove(engine::EventMouse* event);
    void onMouseScroll(engine::EventMouse* event);

private:
    MainScreen() = default;

    // Escape goes to the first open dialog of the Escape list, else to the
    // dialog manager's key entry.
    void sendEscape(uint32_t event);
    // Stores the window point, truncated, as the dialog manager's pointer.
    void storePointer(const engine::Vec2& windowPoint);
    void movePointer(int x, int y);

    engine::EventListenerMouse* _mouseListener = nullptr;
    engine::EventListenerKeyboard* _keyboardListener = nullptr;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    engine::Label* _infoLabel = nullptr;
    engine::Sprite* _darkOverlay = nullptr;
    // From the creation of the client until the game is shut down.
    bool _gameStarted = false;
};
