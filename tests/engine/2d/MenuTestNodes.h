#pragma once

#include "engine/2d/Node.h"

namespace engine::testing {

// A plain node standing in for a label: only its size matters to a menu.
class Box : public Node {
public:
    static Box* create(float width, float height)
    {
        auto* box = new Box;
        box->setContentSize(Size(width, height));
        box->autorelease();
        return box;
    }
};

} // namespace engine::testing
