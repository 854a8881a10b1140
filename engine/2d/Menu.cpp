/*
 * A window-sized layer of item children whose own touch listener drives a two-state machine. A
 * touch that begins over a visible, enabled item moves the menu from waiting to tracking and
 * highlights that item. Moves shift the highlight to whatever item is under the pointer, or to
 * none. Release activates the item still highlighted, and release or cancel return to waiting.
 * _selectedItem is a raw pointer to a child, so removal paths and onExit clear it.
 */
#include "engine/2d/Menu.h"

#include "engine/2d/Camera.h"
#include "engine/2d/MenuItem.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Touch.h"

#include <cstdarg>

namespace engine {

namespace {

constexpr int kStateWaiting = 0;
constexpr int kStateTrackingTouch = 1;

} // namespace

Menu::Menu() = default;

// The node's destructor removes the menu's touch listener.
Menu::~Menu() = default;

Menu* Menu::create()
{
    return createWithArray(Vector<MenuItem*>());
}

Menu* Menu::create(MenuItem* item, ...)
{
    Vector<MenuItem*> items;
    // A null first argument gives an empty menu without reading the variable arguments.
    if (item) {
        items.pushBack(item);
        va_list args;
        va_start(args, item);
        for (MenuItem* next = va_arg(args, MenuItem*); next; next = va_arg(args, MenuItem*))
            items.pushBack(next);
        va_end(args);
    }
    return createWithArray(items);
}

Menu* Menu::create(std::initializer_list<MenuItem*> items)
{
    Vector<MenuItem*> collected;
    for (MenuItem* item : items) {
        if (item)
            collected.pushBack(item);
    }
    return createWithArray(collected);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    auto* menu = new Menu;
    if (!menu->initWithArray(items)) {
        // release drops the only reference, the one taken by new.
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

std::string Menu::getDescription() const
{
    return StringUtils::format("<Menu | Tag = %d>", _tag);
}

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init())
        return false;
    _enabled = true;

    const Size winSize = _director->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    // With the anchor ignored, this puts the menu's origin at the window centre: a 960 by 640
    // window gives (480, 320), where a child at (0, 0) then sits.
    setPosition(winSize.width / 2, winSize.height / 2);

    int z = 0;
    for (MenuItem* item : items)
        addChild(item, z++);

    _selectedItem = nullptr;
    _state = kStateWaiting;
    // Cascading lets the menu's colour and opacity reach its items.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    // Not the layer's own touch listener: the menu's is always one by one.
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // Cleared before removal, since removal may free the item.
    if (child && child == _selectedItem)
        _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup)
{
    // The selected item is not retained: it must not outlive its place here.
    _selectedItem = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit()
{
    // Leaving the scene mid-touch would otherwise leave the state tracking, and onTouchBegan would
    // refuse every later touch.
    if (_state == kStateTrackingTouch) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = kStateWaiting;
    }
    Layer::onExit();
}

bool Menu::isEnabled() const
{
    return _enabled;
}

void Menu::setEnabled(bool enabled)
{
    _enabled = enabled;
}

bool Menu::onTouchBegan(Touch* touch, Event*)
{
    // Items are hit-tested through the camera now visiting; with none, the touch is refused.
    Camera* camera = Camera::visitingCamera;
    if (_state != kStateWaiting || !_visible || !_enabled || !camera)
        return false;
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible())
            return false;
    }

    _selectedItem = getItemForTouch(touch, camera);
    if (!_selectedItem)
        return false;

    _state = kStateTrackingTouch;
    // Moves are tested through the same camera the touch began with.
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*)
{
    // Null once the pointer is over no item: the old highlight goes and a release then activates
    // nothing.
    MenuItem* item = getItemForTouch(touch, _selectedWithCamera);
    if (item == _selectedItem)
        return;
    if (_selectedItem)
        _selectedItem->unselected();
    _selectedItem = item;
    if (_selectedItem)
        _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*)
{
    // The item's callback may drop the last other reference to the menu or
    // to the item; both must live until this handler is done.
    retain();
    if (MenuItem* item = _selectedItem) {
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    _state = kStateWaiting;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*)
{
    retain();
    if (_selectedItem)
        _selectedItem->unselected();
    _state = kStateWaiting;
    release();
}

MenuItem* Menu::getItemForTouch(Touch* touch, Camera* camera)
{
    const Vec2 location = touch->getLocation();
    // Counts down from the size, so an empty vector runs no pass, and the last child in the vector
    // wins where items overlap.
    for (size_t i = _children.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(_children.at(i));
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const Size& size = item->getContentSize();
        // The item's own rectangle, from its origin to its content size, in its local space.
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(),
                                Rect(0.0f, 0.0f, size.width, size.height)))
            return item;
    }
    return nullptr;
}

void Menu::alignItemsVerticallyWithPadding(float gap)
{
    // Starting at minus the gap gives n children n - 1 gaps. Three children 40 high at scale 1
    // with gap 10 total 140, so y starts at 70 and they are placed at 50, 0 and -50.
    float height = -gap;
    for (Node* child : _children)
        height += child->getContentSize().height * child->getScaleY() + gap;

    float y = height / 2.0f;
    for (Node* child : _children) {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - childHeight / 2.0f);
        y -= childHeight + gap;
    }
}

} // namespace engine
