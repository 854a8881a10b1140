#pragma once

#include "engine/2d/Node.h"

#include <functional>
#include <string>

namespace engine {

// A clickable node of a Menu: an enabled flag, a selected flag while the
// pointer holds it, and a callback that receives the item as sender.
// Main thread only.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    ~MenuItem() override;

    // "<MenuItem | tag = %d>".
    std::string getDescription() const override;

    // Runs the callback when enabled and set.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const;

protected:
    // Disabled, unselected, without a callback.
    MenuItem();

    bool _selected = false;
    bool _enabled = false;
    Callback _callback;
};

} // namespace engine
