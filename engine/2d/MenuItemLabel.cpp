/*
 * Implements a menu item drawn by one label child. initWithLabel sets its defaults and installs
 * the label. selected and unselected run a tagged ScaleTo between the base scale and 1.2 times it.
 * activate cancels that zoom and restores the base scale before the inherited activation, and
 * setEnabled swaps the item's colour for a grey that cascades to the label. activate, selected and
 * unselected do nothing while the item is disabled.
 */
#include "engine/2d/MenuItemLabel.h"

#include "engine/base/ActionManager.h"
#include "engine/base/ScaleTo.h"

namespace engine {

namespace {

constexpr float kZoomDuration = 0.1f;
constexpr float kZoomFactor = 1.2f;
constexpr Color3B kDisabledColor{126, 126, 126};

} // namespace

MenuItemLabel* MenuItemLabel::create(Node* label, const Callback& callback)
{
    auto* item = new MenuItemLabel;
    item->initWithLabel(label, callback);
    item->autorelease();
    return item;
}

MenuItemLabel::MenuItemLabel() = default;

MenuItemLabel::~MenuItemLabel() = default;

bool MenuItemLabel::initWithLabel(Node* label, const Callback& callback)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    _baseScale = 1.0f;
    _colorBackup = Color3B::WHITE;
    _disabledColor = kDisabledColor;
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label)
{
    // Re-adding the current label would fail and then remove it, leaving a
    // pointer to a node we no longer hold.
    if (label == _label)
        return;
    if (label) {
        // A bottom-left anchor puts the label's origin on the item's origin, so the label fills
        // the content box the item copies from it.
        label->setAnchorPoint(Vec2(0.0f, 0.0f));
        setContentSize(label->getContentSize());
        addChild(label);
    }
    if (_label)
        removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::activate()
{
    if (!_enabled)
        return;
    // Stopping the zoom first keeps it from rescaling the item after the scale is reset here.
    _actionManager->removeAllActionsFromTarget(this);
    setScale(_baseScale);
    MenuItem::activate();
}

void MenuItemLabel::selected()
{
    if (!_enabled)
        return;
    MenuItem::selected();

    // A zoom still running started from the base scale, not from where it is now.
    if (_actionManager->getActionByTag(ZOOM_ACTION_TAG, this))
        _actionManager->removeActionByTag(ZOOM_ACTION_TAG, this);
    else
        _baseScale = getScale();

    // With a base scale of 1 the item grows to 1.2 over 0.1 seconds. The base scale is captured
    // only when no zoom is running.
    Action* zoom = ScaleTo::create(kZoomDuration, _baseScale * kZoomFactor);
    zoom->setTag(ZOOM_ACTION_TAG);
    runAction(zoom);
}

void MenuItemLabel::unselected()
{
    if (!_enabled)
        return;
    MenuItem::unselected();
    _actionManager->removeActionByTag(ZOOM_ACTION_TAG, this);
    Action* zoom = ScaleTo::create(kZoomDuration, _baseScale);
    zoom->setTag(ZOOM_ACTION_TAG);
    runAction(zoom);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    // Only a real change touches the colours: a second disable would otherwise back up the grey,
    // and enabling could never bring back the original.
    if (enabled != _enabled) {
        if (enabled) {
            setColor(_colorBackup);
        } else {
            _colorBackup = getColor();
            setColor(_disabledColor);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace engine
