#pragma once

#include "engine/renderer/RenderCommand.h"

#include <functional>

namespace engine {

// A callback that the renderer runs in its turn, after drawing the batches
// pending before it.
class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    using RenderCommand::init;
    // Only the global order (screen capture).
    void init(float globalOrder);

    // Empty by default; an empty callback is skipped.
    std::function<void()> func;
};

} // namespace engine
