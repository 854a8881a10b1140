#pragma once

#include "game/client/Client.h"
#include "game/render3d/ToolkitState.h"

namespace object_model_testing {

// The client's 800 x 600 view looking straight down at the origin from the
// height, with near and far planes that take in everything below; the
// toolkit's planes are put back when it goes. The overlays' label mask is
// sized to the view.
class OverheadView {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    OverheadView(Client& client, float height)
        : _near(Toolkit().nearDistance)
        , _far(Toolkit().farDistance)
    {
        client.screenWidth = kWidth;
        client.screenHeight = kHeight;
        ViewCamera& camera = client.interface.camera;
        camera.fieldOfView = 60.0f;
        camera.eye[0] = camera.eye[1] = 0.0f;
        camera.eye[2] = height;
        camera.forward[0] = camera.forward[1] = 0.0f;
        camera.forward[2] = -1.0f;
        camera.right[0] = 1.0f;
        camera.up[1] = 1.0f;
        Toolkit().nearDistance = 10.0f;
        Toolkit().farDistance = 100000.0f;
        client.renderSettings.GetLabelMask().Allocate(kWidth, kHeight);
    }

    ~OverheadView()
    {
        Toolkit().nearDistance = _near;
        Toolkit().farDistance = _far;
    }

    OverheadView(const OverheadView&) = delete;
    OverheadView& operator=(const OverheadView&) = delete;

private:
    float _near;
    float _far;
};

} // namespace object_model_testing
