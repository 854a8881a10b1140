#include "engine/renderer/RenderCommand.h"

namespace engine {

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalOrder, const Mat4&, uint32_t flags)
{
    _globalOrder = globalOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        // camera: with a visiting camera, depth = its getDepthInView(transform);
        // without one the depth keeps its value.
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

} // namespace engine
