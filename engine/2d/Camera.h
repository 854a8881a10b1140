#pragma once

#include "engine/2d/Node.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstdint>

namespace engine {

class CameraBackgroundBrush;
class Scene;

// A node that gives one rendering pass of a scene its view and projection.
// Every scene owns a default camera that follows the director's projection
// (orthographic over the window in 2D, a 60-degree perspective looking at
// the window centre in 3D). Nodes are drawn by the cameras whose flag shares
// a bit with their camera mask. Main thread only.
class Camera : public Node {
public:
    // The camera of the render pass or event-delivery pass in progress; null
    // outside them, so nodes visited by hand are never hidden by their mask.
    static Camera* visitingCamera;

    // Autoreleased, set up for the director's projection, at depth 0.
    static Camera* create();
    // The running scene's default camera, or null when no scene runs.
    static Camera* getDefaultCamera();

    // The GL view sets it (window pixels: left, bottom, width, height);
    // cameras apply it before they draw.
    static void setDefaultViewport(const Rect& viewport);
    static const Rect& getDefaultViewport();

    ~Camera() override;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Turns the camera so that it looks from its position at the target.
    virtual void lookAt(const Vec3& target, const Vec3& up);

    // Fits the camera to the director's projection and window size.
    bool initDefault();
    // The volume from (0, 0, near) to (zoomX, zoomY, far).
    bool initOrthographic(float zoomX, float zoomY, float nearClip, float farClip);

    // The inverse of the node-to-world transform, recomputed only when that
    // transform changed.
    const Mat4& getViewMatrix();
    const Mat4& getViewProjectionMatrix();
    const Mat4& getProjectionMatrix() const { return _projection; }
    // Whether the camera's transform changed since the visit before its last.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    // World point to window point (points, origin bottom left). A point on
    // the eye plane is not divided by its zero w.
    Vec2 project(const Vec3& src);
    // Window point with a depth (0 near, 1 far) back to the world.
    Vec3 unproject(const Vec3& src);
    // How far in front of the camera the transform's origin lies.
    float getDepthInView(const Mat4& transform) const;

    // glViewport of the default viewport.
    void applyViewport();

    uint16_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(uint16_t flag) { _cameraFlag = flag; }
    int8_t getDepth() const { return _depth; }
    // Lower depths draw first; a change re-sorts the scene's cameras.
    void setDepth(int8_t depth);
    int getRenderOrder() const;

    // Cleared before each pass; retained, may be null.
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }
    void setBackgroundBrush(CameraBackgroundBrush* brush);

    // Joins the scene's camera list (once) after leaving the current scene's.
    void setScene(Scene* scene);

protected:
    Camera();

    Scene* _scene = nullptr; // not retained
    Mat4 _projection;
    Mat4 _view;
    Mat4 _viewInv;
    Mat4 _viewProjection;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearClip = 0.0f;
    float _farClip = 0.0f;
    bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    uint16_t _cameraFlag = 1;
    int8_t _depth = -1;
    CameraBackgroundBrush* _clearBrush = nullptr;

    static Rect s_defaultViewport;

    friend class Scene;
};

} // namespace engine
