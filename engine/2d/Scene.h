#pragma once

#include "engine/2d/Node.h"

#include <vector>

namespace engine {

class Camera;
class EventCustom;
class EventListenerCustom;
class Renderer;

// The root of a running node tree; the director runs one scene at a time.
// Covers the window: content size = the director's window size in points.
// Renders once per visible camera, cameras in depth order; its own default
// camera follows the director's projection.
class Scene : public Node {
public:
    // Null when init fails.
    static Scene* create();

    ~Scene() override;

    std::string getDescription() const override;
    // The default camera survives: it is added back afterwards.
    void removeAllChildren() override;
    bool init() override;

    // One pass per visible camera: the camera's projection, viewport and
    // background, a visit of the whole scene and a render of what it queued.
    void render(Renderer* renderer);

    Camera* getDefaultCamera() const { return _defaultCamera; }
    // The cameras of the scene in render order (sorted first when a camera
    // joined or changed its depth).
    const std::vector<Camera*>& getCameras();
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // Re-fits the default camera to the director's projection and window.
    void onProjectionChanged(EventCustom* event);

protected:
    Scene();

    // Not retained: each camera is also a child.
    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionChangedListener = nullptr; // retained

    friend class Camera;
};

} // namespace engine
