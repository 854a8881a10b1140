#pragma once

#include "engine/renderer/RenderCommand.h"

#include <cstdint>

namespace engine {

// Stands for a render queue of its own in the director's renderer: commands
// added while its id is on top of the renderer's group stack go there, and
// the whole queue runs where the renderer meets this command. Holds the id
// for its whole life.
class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;

    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    int32_t getRenderQueueID() const { return _renderQueueID; }

protected:
    int32_t _renderQueueID = 0;
};

} // namespace engine
