/*
 * A scene is the root node of a tree. It creates and adds its own default camera and reinitializes
 * that camera whenever the director reports a projection change. render visits the whole tree once
 * per visible camera, in render order. Each pass loads that camera's view-projection and applies
 * its viewport and background. The shared Camera::visitingCamera names the current camera during a
 * pass and is null outside one.
 */
#include "engine/2d/Scene.h"

#include "engine/2d/Camera.h"
#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>

namespace engine {

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));

    _cameraOrderDirty = true;
    _defaultCamera = Camera::create();
    addChild(_defaultCamera);

    // The lambda captures this, so the destructor removes the listener before the scene goes away;
    // the retain keeps it alive until the matching release there.
    _projectionChangedListener = EventListenerCustom::create(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    _projectionChangedListener->retain();
    _eventDispatcher->addEventListenerWithFixedPriority(_projectionChangedListener, 1);

    // With no visiting camera, visits outside render treat every node as visible to the camera.
    Camera::visitingCamera = nullptr;
}

Scene::~Scene()
{
    _eventDispatcher->removeEventListener(_projectionChangedListener);
    safeRelease(_projectionChangedListener);
    // A camera that outlives the scene must not reach back into it.
    for (Camera* camera : _cameras)
        camera->_scene = nullptr;
    _cameras.clear();
}

Scene* Scene::create()
{
    auto* scene = new Scene;
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

bool Scene::init()
{
    setContentSize(_director->getWinSize());
    return true;
}

void Scene::removeAllChildren()
{
    // Retained so removal with cleanup does not free the default camera; it is re-added
    // afterwards, with its actions and scheduled callbacks already stopped.
    Camera* camera = _defaultCamera;
    if (camera)
        camera->retain();
    removeAllChildrenWithCleanup(true);
    if (camera) {
        addChild(camera);
        camera->release();
    }
}

const std::vector<Camera*>& Scene::getCameras()
{
    // The stable sort keeps insertion order among equal render orders: cameras A(1), B(0), C(0)
    // become B, C, A.
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::onProjectionChanged(EventCustom*)
{
    if (_defaultCamera)
        _defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer)
{
    // Computed once and passed as the parent transform to every camera's visit, with no dirty
    // flags from above.
    const Mat4 transform = getNodeToParentTransform();
    getCameras();

    // Indexed afresh: a pass may add or remove cameras.
    for (size_t i = 0; i < _cameras.size(); ++i) {
        Camera* camera = _cameras[i];
        if (!camera->isVisible())
            continue;

        Camera::visitingCamera = camera;
        _director->pushMatrix(Director::MatrixStackType::PROJECTION);
        _director->loadMatrix(Director::MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());

        if (experimental::FrameBuffer* frameBuffer = experimental::FrameBuffer::getDefaultFBO())
            frameBuffer->applyFBO();

        camera->applyViewport();
        if (CameraBackgroundBrush* brush = camera->getBackgroundBrush())
            brush->drawBackground(camera);

        visit(renderer, transform, 0);
        // Flushes this camera's queued commands while its projection is still loaded.
        renderer->render();

        _director->popMatrix(Director::MatrixStackType::PROJECTION);
    }

    // Cleared so later visits outside render are not filtered by the last camera's mask.
    Camera::visitingCamera = nullptr;
    if (experimental::FrameBuffer* frameBuffer = experimental::FrameBuffer::getDefaultFBO())
        frameBuffer->applyFBO();
}

} // namespace engine
