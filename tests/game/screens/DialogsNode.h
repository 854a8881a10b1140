#pragma once

#include "game/ui/DialogManager.h"

#include "engine/2d/Node.h"

#include <cstdint>

namespace game::testing {

// Draws the dialogs in the engine's scene, as the client's draw does.
class DialogsNode : public engine::Node {
public:
    explicit DialogsNode(DialogManager& manager)
        : _manager(manager)
    {
    }
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override { _manager.Draw(); }

private:
    DialogManager& _manager;
};

} // namespace game::testing
