/*
 * Holds a camera's projection and caches its view and view-projection matrices, rebuilding them
 * lazily from the node's world transform. initDefault or initOrthographic fill the projection.
 * getViewMatrix compares the current world transform with the last one seen and marks the product
 * stale when it differs. getViewProjectionMatrix recomputes the product only then, and project and
 * unproject rely on it. setScene keeps the scene's camera list in step with onEnter and onExit,
 * depth changes ask the scene to re-sort, and one static viewport serves every camera.
 */
#include "engine/2d/Camera.h"

#include "engine/2d/CameraBackgroundDepthBrush.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"

#include <algorithm>
#include <cstring>

namespace engine {

Camera* Camera::visitingCamera = nullptr;
Rect Camera::s_defaultViewport;

namespace {

constexpr float kOrthoNear = -1024.0f;
constexpr float kOrthoFar = 1024.0f;
constexpr float kFieldOfView = 60.0f;
constexpr float kPerspectiveNear = 10.0f;
constexpr float kDefaultBrushDepth = 1.0f;
// Cameras sort by depth within one band of render orders.
constexpr int kRenderOrderBase = 127 * 256;

} // namespace

Camera::Camera()
{
    // createDepthBrush returns an autoreleased brush, so the camera takes its own reference here
    // and drops it in the destructor.
    _clearBrush = CameraBackgroundBrush::createDepthBrush(kDefaultBrushDepth);
    _clearBrush->retain();
}

Camera::~Camera()
{
    safeRelease(_clearBrush);
}

Camera* Camera::create()
{
    auto* camera = new Camera;
    camera->initDefault();
    camera->autorelease();
    // The constructor leaves the depth at -1, so this call really changes it to 0; with no scene
    // set yet it only stores the value.
    camera->setDepth(0);
    return camera;
}

Camera* Camera::getDefaultCamera()
{
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

void Camera::setDefaultViewport(const Rect& viewport)
{
    s_defaultViewport = viewport;
}

const Rect& Camera::getDefaultViewport()
{
    return s_defaultViewport;
}

bool Camera::initDefault()
{
    const Size& size = _director->getWinSize();
    switch (_director->getProjection()) {
    case Director::Projection::_2D:
        // In 2D the projection spans the window in points from the origin with a depth range of
        // -1024 to 1024, and the camera sits at the origin unrotated.
        initOrthographic(size.width, size.height, kOrthoNear, kOrthoFar);
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    case Director::Projection::_3D: {
        const float zEye = _director->getZEye();
        _fieldOfView = kFieldOfView;
        _nearClip = kPerspectiveNear;
        _aspectRatio = size.width / size.height;
        // The far plane lies half a window height beyond the eye distance, so the z = 0 plane,
        // zEye away from the eye, is inside the volume with room behind it.
        _farClip = zEye + size.height * 0.5f;
        Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearClip, _farClip, &_projection);
        // The perspective is built directly here, so the product is flagged stale by hand, as
        // initOrthographic does.
        _viewProjectionDirty = true;
        setPosition3D(Vec3(size.width * 0.5f, size.height * 0.5f, zEye));
        lookAt(Vec3(size.width * 0.5f, size.height * 0.5f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    default:
        break;
    }
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearClip, float farClip)
{
    _zoom[0] = zoomX;
    _zoom[1] = zoomY;
    _nearClip = nearClip;
    _farClip = farClip;
    Mat4::createOrthographicOffCenter(0.0f, zoomX, 0.0f, zoomY, nearClip, farClip, &_projection);
    _viewProjectionDirty = true;
    return true;
}

void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    Vec3 upAxis = up;
    upAxis.normalize();
    Vec3 zAxis;
    // The camera looks down its local -z, so the z axis points from the target back to the eye. x
    // and y are rebuilt by cross products, so all three are orthonormal even when up is not
    // perpendicular to the view.
    Vec3::subtract(getPosition3D(), target, &zAxis);
    zAxis.normalize();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    // m is column-major, so m[0..2] is the first column. The basis becomes a quaternion so that
    // the node's rotation drives the world transform.
    Mat4 rotation;
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;

    Quaternion quat;
    rotation.decompose(&quat);
    quat.normalize();
    setRotationQuat(quat);
}

const Mat4& Camera::getViewMatrix()
{
    const Mat4 viewInv = getNodeToWorldTransform();
    // A bitwise compare of all 16 floats with the transform the cached view came from. Any change,
    // however small, rebuilds the view and flags the view-projection product stale.
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof(viewInv.m)) == 0)
        return _view;
    _viewProjectionDirty = true;
    _viewInv = viewInv;
    _view = viewInv.getInversed();
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix()
{
    // Called for its side effect: it refreshes _view and sets the dirty flag when the camera
    // moved.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        _viewProjection = _projection * _view;
    }
    return _viewProjection;
}

Vec2 Camera::project(const Vec3& src)
{
    const Size& size = _director->getWinSize();
    Vec4 clip = getViewProjectionMatrix() * Vec4(src.x, src.y, src.z, 1.0f);
    // A point on the eye plane has no projection; it is left undivided
    // rather than sent to infinity.
    if (clip.w != 0.0f) {
        clip.x /= clip.w;
        clip.y /= clip.w;
    }
    // Clip space to window: an NDC x of -1 maps to 0 and +1 to the window width. With a width of
    // 960, an NDC x of 0 gives 480.
    return Vec2((clip.x + 1.0f) * 0.5f * size.width, (clip.y + 1.0f) * 0.5f * size.height);
}

Vec3 Camera::unproject(const Vec3& src)
{
    const Size& size = _director->getWinSize();
    // The reverse of project: window x 480 of 960 gives NDC 0, and a depth of 0 gives NDC z -1,
    // the near plane. The inverse matrix is computed again on every call.
    const Vec4 screen(src.x / size.width * 2.0f - 1.0f, src.y / size.height * 2.0f - 1.0f, src.z * 2.0f - 1.0f, 1.0f);
    Vec4 world = getViewProjectionMatrix().getInversed() * screen;
    if (world.w != 0.0f) {
        world.x /= world.w;
        world.y /= world.w;
        world.z /= world.w;
    }
    return Vec3(world.x, world.y, world.z);
}

float Camera::getDepthInView(const Mat4& transform) const
{
    // Only the view's third row matters. Dotted with the transform's translation (t[12..14]) it
    // gives the origin's view-space z, negated because points in front of the camera have negative
    // z. A camera at z 100 with no rotation and an origin at z 0 give v[14] = -100 and a depth of
    // 100.
    const Mat4 view = getNodeToWorldTransform().getInversed();
    const float* v = view.m;
    const float* t = transform.m;
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

void Camera::applyViewport()
{
    // The float rectangle is truncated to integers.
    glcall::viewport(static_cast<GLint>(s_defaultViewport.origin.x), static_cast<GLint>(s_defaultViewport.origin.y),
                     static_cast<GLsizei>(s_defaultViewport.size.width),
                     static_cast<GLsizei>(s_defaultViewport.size.height));
}

void Camera::setDepth(int8_t depth)
{
    if (depth == _depth)
        return;
    _depth = depth;
    if (_scene)
        _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const
{
    // The depth is an int8_t, so orders range from 32512 - 128 = 32384 to 32512 + 127 = 32639; a
    // lower depth gives a lower order.
    return kRenderOrderBase + _depth;
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush)
{
    setRetained(_clearBrush, brush);
}

void Camera::setScene(Scene* scene)
{
    if (scene == _scene)
        return;
    // The camera leaves the old scene's list before joining the new one.
    if (_scene) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto found = std::find(cameras.begin(), cameras.end(), this);
        if (found != cameras.end())
            cameras.erase(found);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        std::vector<Camera*>& cameras = scene->_cameras;
        // Only an actual insertion marks the order dirty; rejoining a list that already holds the
        // camera changes nothing.
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->setCameraOrderDirty();
        }
    }
}

void Camera::onEnter()
{
    // A camera added to a running scene joins it here; one already given a scene through setScene
    // keeps it.
    if (!_scene) {
        if (Scene* scene = getScene())
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit()
{
    // Leaving the tree takes the camera out of its scene's camera list.
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Records whether the transform changed, before the base visit handles this pass.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace engine
