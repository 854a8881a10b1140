#pragma once

#include "engine/2d/MenuItem.h"
#include "engine/renderer/Color3B.h"

namespace engine {

// A menu item that shows a label child: it zooms to 1.2 times its scale
// while pressed and turns grey while disabled. The label is any node (a
// Label, a LabelAtlas, a Sprite); its colour follows the item's by cascade.
// Main thread only.
class MenuItemLabel : public MenuItem {
public:
    // Tag of the press zoom on the item.
    static constexpr int ZOOM_ACTION_TAG = static_cast<int>(0xC0C05002u);

    // Autoreleased.
    static MenuItemLabel* create(Node* label, const Callback& callback);

    // Everything zeroed; initWithLabel gives the working values (the game
    // creates its items this way and autoreleases them itself).
    MenuItemLabel();
    ~MenuItemLabel() override;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    bool initWithLabel(Node* label, const Callback& callback);

    // The new label is added before the old one is removed (with cleanup);
    // the item takes the label's content size.
    void setLabel(Node* label);
    Node* getLabel() const { return _label; }

protected:
    Color3B _colorBackup;
    float _baseScale = 0.0f;
    Color3B _disabledColor;
    Node* _label = nullptr; // a child, so retained by the children vector
};

} // namespace engine
