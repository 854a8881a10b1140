#pragma once

#include "engine/2d/Layer.h"
#include "engine/base/Vector.h"

#include <initializer_list>
#include <string>

namespace engine {

class Camera;
class Event;
class MenuItem;
class Touch;

// A window-sized layer whose children are menu items. Its own one-by-one
// touch listener (scene-graph priority, swallowing) highlights the item
// under the pointer while the button is held and activates it when the
// button is released over it. Main thread only.
class Menu : public Layer {
public:
    // Autoreleased, or null when the set-up fails.
    static Menu* create();
    // A list of items ended by a null pointer; the first may be null itself.
    // The arguments are read back as MenuItem pointers and nothing checks
    // the terminator: prefer the form below.
    static Menu* create(MenuItem* item, ...);
    // The type-safe form: Menu::create({first, second}); null entries are
    // skipped rather than ending the list.
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    ~Menu() override;

    // "<Menu | Tag = %d>".
    std::string getDescription() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onExit() override;
    bool init() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);
    // The last visible, enabled item in the children vector whose content
    // rectangle holds the touch as seen through the camera; else null.
    virtual MenuItem* getItemForTouch(Touch* touch, Camera* camera);

    // Items in order at local z 0, 1, ...; covers the window, its origin at
    // the window's centre.
    bool initWithArray(const Vector<MenuItem*>& items);

    // Stacks the children from the top down, centred on the menu's origin,
    // gap points apart.
    void alignItemsVerticallyWithPadding(float gap);

protected:
    Menu();

    bool _enabled = false;
    int _state = 0; // 0 waiting, 1 tracking a touch
    MenuItem* _selectedItem = nullptr; // a child, not retained
    Camera* _selectedWithCamera = nullptr;
};

} // namespace engine
