#pragma once

#include "game/ui/DialogManager.h"

#include "tests/support/DirectorGLFixture.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

#include <cstdint>
#include <vector>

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

// One frame of the window with the dialogs drawn on black, read back (rows
// from the bottom); the first call puts the dialogs' scene in the director.
inline std::vector<uint8_t> DrawDialogs(engine::testing::DirectorGLFixture& window, DialogManager& manager,
                                        bool& sceneRunning)
{
    engine::Director* director = window.director();
    if (!sceneRunning) {
        director->getRenderer()->setClearColor(engine::Color4F(0.0f, 0.0f, 0.0f, 1.0f));
        director->setProjection(engine::Director::Projection::_2D);
        engine::Scene* scene = engine::Scene::create();
        auto* node = new DialogsNode(manager);
        node->autorelease();
        scene->addChild(node);
        director->runWithScene(scene);
        sceneRunning = true;
    }
    return window.drawFrame();
}

} // namespace game::testing
