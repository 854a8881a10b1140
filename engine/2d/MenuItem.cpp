/*
 * Holds an item's state: the menu sets the selected flag as the pointer takes and leaves the item,
 * and activate hands the item as sender to the callback.
 */
#include "engine/2d/MenuItem.h"

#include "engine/base/StringUtils.h"

namespace engine {

MenuItem::MenuItem() = default;

MenuItem::~MenuItem() = default;

std::string MenuItem::getDescription() const
{
    return StringUtils::format("<MenuItem | tag = %d>", _tag);
}

void MenuItem::activate()
{
    if (_enabled && _callback)
        _callback(this);
}

void MenuItem::selected()
{
    _selected = true;
}

void MenuItem::unselected()
{
    _selected = false;
}

bool MenuItem::isEnabled() const
{
    return _enabled;
}

void MenuItem::setEnabled(bool enabled)
{
    _enabled = enabled;
}

bool MenuItem::isSelected() const
{
    return _selected;
}

} // namespace engine
