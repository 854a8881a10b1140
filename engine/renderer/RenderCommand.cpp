#include "engine/renderer/RenderCommand.h"

#include "engine/2d/Camera.h"

namespace engine {

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalOrder, const Mat4& transform, uint32_t flags)
{
    _globalOrder = globalOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        // Without a visiting camera the depth keeps its value.
        if (Camera::visitingCamera)
            _depth = Camera::visitingCamera->getDepthInView(transform);
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

} // namespace engine
