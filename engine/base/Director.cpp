/*
 * Runs the engine's single Director. It creates and owns the scheduler, action manager, event
 * dispatcher, renderer and texture cache, and it drives each frame. drawScene measures time,
 * updates the scheduler, switches to a pending scene, queues the scene, notification node and
 * statistics labels, renders and swaps. Scene changes only set _nextScene and take effect in the
 * next drawScene. end and restart only raise flags for the loop to act on. reset tears down engine
 * services in a fixed order, and restartDirector rebuilds what reset removed.
 */
#include "engine/base/Director.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"

#include "engine/2d/AnimationCache.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/Node.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/ActionManager.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Configuration.h"
#include "engine/base/Console.h"
#include "engine/base/DisplayLinkDirector.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Scheduler.h"
#include "engine/base/StatsDigitsImage.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/DrawPrimitives.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <atomic>
#include <span>
#include <string>
#include <utility>

namespace engine {

namespace {

// Written on the main thread only; read by the log and by workers.
std::atomic<Director*> s_sharedDirector{nullptr};

constexpr size_t kSceneStackCapacity = 15;
constexpr float kEyeDistanceDivisor = 1.1566f;
constexpr float kFieldOfView = 60.0f;
constexpr float kNearPlane3D = 10.0f;
// The 2D projection keeps depths from -1024 to 1024.
constexpr float kOrthoDepth = 1024.0f;

// The statistics labels: cells of the digits picture, the first cell's
// character, the line spacing in points and how often the frame rate shows.
constexpr int kStatsItemWidth = 12;
constexpr int kStatsItemHeight = 32;
constexpr char kStatsFirstChar = '.';
constexpr float kStatsLineSpacing = 22.0f;
constexpr float kStatsInterval = 0.1f;

// A retained label over the texture, or null when it cannot be made.
LabelAtlas* makeStatsLabel(const std::string& text, Texture2D* texture, float scale)
{
    LabelAtlas* label = LabelAtlas::create();
    label->setIgnoreContentScaleFactor(true);
    if (!label->initWithString(text, texture, kStatsItemWidth, kStatsItemHeight, kStatsFirstChar))
        return nullptr;
    // The label is retained only once init succeeds, so callers hold, and later release, only
    // working labels.
    label->retain();
    // The labels ignore the content scale factor, so they are scaled back by its inverse; a factor
    // of 2 gives 0.5.
    label->setScale(scale);
    return label;
}

} // namespace

Director* Director::getInstance()
{
    Director* director = s_sharedDirector.load(std::memory_order_acquire);
    // Later calls return the existing director and never build a second one.
    if (director)
        return director;
    // The shared director is a DisplayLinkDirector, whatever the caller expects.
    director = new DisplayLinkDirector;
    // Stored before init, so code that asks during init gets this one.
    s_sharedDirector.store(director, std::memory_order_release);
    director->init();
    return director;
}

Director* Director::getInstanceIfExists()
{
    return s_sharedDirector.load(std::memory_order_acquire);
}

bool Director::performInMainThread(const std::function<void()>& function)
{
    Director* director = getInstanceIfExists();
    // This never creates a director: with none yet, or no scheduler, nothing is queued and false
    // is returned.
    if (!director || !director->_scheduler)
        return false;
    director->_scheduler->performFunctionInMainThread(function);
    return true;
}

Director::Director() = default;

Director::~Director()
{
    safeRelease(_frameRateLabel);
    safeRelease(_drawnBatchesLabel);
    safeRelease(_drawnVerticesLabel);
    safeRelease(_runningScene);
    safeRelease(_notificationNode);
    // The action manager's per-frame update was scheduled with the manager itself as target, so it
    // is unscheduled before either object is released.
    if (_scheduler && _actionManager)
        _scheduler->unscheduleUpdate(_actionManager);
    // Normally gone with the reset; its loader thread must not outlive us.
    destroyTextureCache();
    safeRelease(_scheduler);
    safeRelease(_actionManager);
    safeRelease(_defaultFBO);
    safeRelease(_eventAfterDraw);
    safeRelease(_eventAfterVisit);
    safeRelease(_eventAfterUpdate);
    safeRelease(_eventProjectionChanged);
    // The renderer is owned by plain new and delete, not by reference counting.
    delete _renderer;
    _renderer = nullptr;
    safeRelease(_console);
    safeRelease(_eventDispatcher);

    Configuration::destroyInstance();
    Director* self = this;
    // The shared pointer is cleared only if it still names this director, so destroying any other
    // Director leaves it alone.
    s_sharedDirector.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    _scenesStack.clear();
}

bool Director::init()
{
    // This runs before the view exists, so the projection read here is only stored; setOpenGLView
    // applies it.
    setDefaultValues();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _notificationNode = nullptr;
    _scenesStack.reserve(kSceneStackCapacity);
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = 0;
    _lastUpdate = TimeOfDay();
    _secondsPerFrame = 1.0f;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;

    _console = new Console;
    // The scheduler must exist before registerActionManagerUpdate, which schedules on it.
    _scheduler = new Scheduler;
    _actionManager = new ActionManager;
    registerActionManagerUpdate();
    _eventDispatcher = new EventDispatcher;
    _eventAfterDraw = new EventCustom(EVENT_AFTER_DRAW);
    _eventAfterDraw->setUserData(this);
    _eventAfterVisit = new EventCustom(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventAfterUpdate = new EventCustom(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = new EventCustom(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);
    _textureCache = new TextureCache;

    // The matrix stacks are ready before anything can call setProjection.
    initMatrixStack();

    _renderer = new Renderer;
    createDefaultStateBlock();
    return true;
}

void Director::createDefaultStateBlock()
{
    // This makes one block at most; it is called again by restartDirector after reset released the
    // old one.
    if (RenderState::StateBlock::defaultState)
        return;
    RenderState::StateBlock::defaultState = RenderState::StateBlock::create();
    RenderState::StateBlock::defaultState->retain();
}

void Director::registerActionManagerUpdate()
{
    ActionManager* actionManager = _actionManager;
    // The lambda captures a plain pointer, and the manager serves as the target key that
    // unscheduleUpdate in the destructor looks up.
    _scheduler->schedulePerFrame([actionManager](float dt) { actionManager->update(dt); }, actionManager,
                                 Scheduler::PRIORITY_SYSTEM, false);
}

void Director::setDefaultValues()
{
    Configuration* configuration = Configuration::getInstance();

    const double fps = configuration->getValue("engine.fps", Value(60)).asDouble();
    // The default 60 fps gives an interval of 1/60, about 0.0167 seconds.
    _animationInterval = static_cast<float>(1.0 / fps);

    _displayStats = configuration->getValue("engine.display_fps", Value(false)).asBool();

    const std::string projection = configuration->getValue("engine.gl.projection", Value("3d")).asString();
    // Any other string leaves _projection as it was.
    if (projection == "3d")
        _projection = Projection::_3D;
    else if (projection == "2d")
        _projection = Projection::_2D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;

    const std::string pixelFormat =
        configuration->getValue("engine.texture.pixel_format_for_png", Value("rgba8888")).asString();
    // Any other string leaves the default alpha pixel format unchanged.
    if (pixelFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    else if (pixelFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    else if (pixelFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB5A1);

    Image::setPVRImagesHavePremultipliedAlpha(
        configuration->getValue("engine.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

float Director::getZEye() const
{
    return _winSizeInPoints.height / kEyeDistanceDivisor;
}

void Director::setOpenGLView(GLView* openGLView)
{
    // A null view, or the one already set, returns before the GPU information is gathered again.
    if (!openGLView || openGLView == _openGLView)
        return;

    Configuration::getInstance()->gatherGPUInfo();

    openGLView->retain();
    if (_openGLView)
        _openGLView->release();
    _openGLView = openGLView;

    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    // The next showStats rebuilds the statistics labels for this view.
    _isStatusLabelUpdated = true;

    // This runs after _winSizeInPoints is set, because setProjection sizes the viewport and
    // matrices from it.
    setGLDefaultValues();

    _renderer->initGLView();
    _eventDispatcher->setEnabled(true);
    experimental::FrameBuffer* defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(openGLView);
    if (defaultFBO != _defaultFBO) {
        setRetained(_defaultFBO, defaultFBO);
    }
}

void Director::setNotificationNode(Node* node)
{
    // The new node is retained before the old one is released, so passing the current node again
    // keeps it alive.
    if (node)
        node->retain();
    if (_notificationNode)
        _notificationNode->release();
    _notificationNode = node;
}

void Director::setGLDefaultValues()
{
    setAlphaBlending(true);
    _renderer->setDepthTest(false);
    setProjection(_projection);
}

void Director::setAlphaBlending(bool on)
{
    // This blend is for premultiplied alpha; switching it off makes the source replace the
    // destination.
    if (on)
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        GL::blendFunc(GL_ONE, GL_ZERO);
}

void Director::setProjection(Projection projection)
{
    const Size size = _winSizeInPoints;
    if (_openGLView)
        _openGLView->setViewPortInPoints(0, 0, size.width, size.height);

    switch (projection) {
    case Projection::_2D: {
        loadIdentityMatrix(MatrixStackType::PROJECTION);
        Mat4 orthographic;
        // The origin is at the bottom left, with x from 0 to width and y from 0 to height.
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -kOrthoDepth, kOrthoDepth, &orthographic);
        multiplyMatrix(MatrixStackType::PROJECTION, orthographic);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    case Projection::_3D: {
        const float zEye = getZEye();
        Mat4 perspective;
        // For a 960 by 640 window, zEye is about 553.35, the aspect is 1.5 and the far plane is
        // about 873.35. The eye sits at (480, 320, 553.35) looking at the window centre with y up,
        // and the projection becomes perspective times look-at.
        Mat4::createPerspective(kFieldOfView, size.width / size.height, kNearPlane3D, zEye + size.height / 2,
                                &perspective);
        Mat4 lookAt;
        Mat4::createLookAt(size.width / 2, size.height / 2, zEye, size.width / 2, size.height / 2, 0, 0, 1, 0,
                           &lookAt);
        loadIdentityMatrix(MatrixStackType::PROJECTION);
        multiplyMatrix(MatrixStackType::PROJECTION, perspective);
        multiplyMatrix(MatrixStackType::PROJECTION, lookAt);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    // CUSTOM leaves both matrices untouched but is still recorded and announced.
    default:
        break;
    }

    _projection = projection;
    // Listeners are told even when the projection did not change.
    _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

void Director::setViewport()
{
    if (_openGLView)
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

Vec2 Director::getVisibleOrigin() const
{
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

Size Director::getVisibleSize() const
{
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

// Scenes

void Director::runWithScene(Scene* scene)
{
    if (!scene)
        return;
    // The first scene is never cleaned up when it is later replaced; replaceScene turns cleanup
    // on.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene)
{
    if (!scene)
        return;
    // Before any scene has been entered, replacing behaves like running.
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene)
        return;

    // A pending scene that never became the running one is exited if needed and cleaned up, since
    // it will never be shown.
    if (_nextScene) {
        if (_nextScene->isRunning())
            _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    // The top of the stack is replaced, so the stack depth stays the same.
    if (_scenesStack.empty())
        _scenesStack.pushBack(scene);
    else
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

void Director::setNextScene()
{
    if (_runningScene) {
        // The outgoing scene gets its exit calls and, only when it was replaced, cleanup, before
        // its reference is dropped.
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene)
            _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = _nextScene;
    if (_runningScene)
        _runningScene->retain();
    _nextScene = nullptr;

    if (_runningScene) {
        // The incoming scene is retained first, so it stays alive through its enter callbacks.
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// Matrix stacks

void Director::initMatrixStack()
{
    for (MatrixStack* stack : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        stack->levels.clear();
        // Each stack restarts with one newly constructed matrix at depth 1.
        stack->levels.push_back(std::make_unique<Mat4>());
        stack->depth = 1;
    }
}

void Director::loadIdentityMatrix(MatrixStackType type)
{
    // Texture-matrix requests are ignored here.
    if (type == MatrixStackType::MODELVIEW || type == MatrixStackType::PROJECTION)
        matrixStack(type).top().setIdentity();
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& matrix)
{
    Mat4& top = matrixStack(type).top();
    // The top is multiplied on the right in place: top = top × matrix.
    Mat4::multiply(top, matrix, &top);
}

void Director::GLToClipTransform(Mat4* transform) const
{
    if (!transform)
        return;
    // The transform from GL coordinates to clip space is projection × modelview.
    Mat4::multiply(getMatrix(MatrixStackType::PROJECTION), getMatrix(MatrixStackType::MODELVIEW), transform);
}

Vec2 Director::convertToGL(const Vec2& point) const
{
    if (!_openGLView)
        return Vec2::ZERO;

    Mat4 transform;
    GLToClipTransform(&transform);
    const Mat4 inverse = transform.getInversed();

    // This is the depth of the GL origin in normalized coordinates. Under the projections set here
    // the camera looks straight down, so every point of the z = 0 plane shares it.
    const float zClip = transform.m[14] / transform.m[15];
    const Size glSize = _openGLView->getDesignResolutionSize();
    // Screen y grows downwards and is flipped; in a 960 by 640 design, the point (480, 0) becomes
    // clip (0, 1).
    const Vec4 clip(2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height, zClip, 1.0f);

    Vec4 glCoord;
    inverse.transformVector(clip, &glCoord);
    // Dividing by w undoes the perspective, giving a point on the GL plane.
    const float factor = static_cast<float>(1.0 / static_cast<double>(glCoord.w));
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

// Lifecycle

void Director::end()
{
    // This only raises the flag; the director is torn down later by the code that reads it.
    _purgeDirectorInNextLoop = true;
}

void Director::restart()
{
    _restartDirectorInNextLoop = true;
}

void Director::reset()
{
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    // This also drops the action manager's per-frame update, which restartDirector registers
    // again.
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();

    _scenesStack.clear();
    // Animation stops before the services the frame uses are destroyed.
    stopAnimation();

    safeRelease(_notificationNode);
    safeRelease(_frameRateLabel);
    safeRelease(_drawnBatchesLabel);
    safeRelease(_drawnVerticesLabel);

    // Engine caches and singletons, in this order. Steps whose service does
    // not exist yet are named where they go.
    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    // Sound ends after the scene's exit (which may still stop sounds) and
    // before the services its threads use go; a restart's unscheduleAll
    // would otherwise leave the back end waiting for a tick that never comes.
    experimental::AudioEngine::end();
    // The texture cache's loader and the task pool's workers read through
    // the file utilities: they end before those go (the cache itself goes
    // last).
    if (_textureCache)
        _textureCache->waitForQuit();
    AsyncTaskPool::destroyInstance();
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    GL::invalidateStateCache();
    // The shared default state block goes here, and restartDirector makes a new one.
    safeRelease(RenderState::StateBlock::defaultState);
    destroyTextureCache();
}

void Director::destroyTextureCache()
{
    if (!_textureCache)
        return;
    // The loader thread is stopped before the cache it works for is released.
    _textureCache->waitForQuit();
    safeRelease(_textureCache);
}

void Director::restartDirector()
{
    // Every service reset removed and the frame needs is rebuilt in this order. Objects that were
    // autoreleased during the teardown are then drained from the current pool.
    reset();
    createDefaultStateBlock();
    _textureCache = new TextureCache;
    registerActionManagerUpdate();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void Director::purgeCachedData()
{
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    // Textures are only touched while a view and a cache exist.
    if (_openGLView && _textureCache) {
        // Frames hold their textures: they go first.
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        _textureCache->removeUnusedTextures();
        log("%s\n", _textureCache->getCachedTextureInfo().c_str());
    }
    FileUtils::getInstance()->purgeCachedEntries();
}

// The frame

void Director::drawScene()
{
    // Time is measured first, so the scheduler and the statistics see this frame's delta.
    calculateDeltaTime();

    if (_openGLView)
        _openGLView->pollEvents();

    _scheduler->update(_deltaTime);
    _eventDispatcher->dispatchEvent(_eventAfterUpdate);

    _renderer->clear();

    experimental::FrameBuffer::clearAllFBOs();

    // The switch comes after the scheduler update, so a new scene is drawn this frame but first
    // updated in the next.
    if (_nextScene)
        setNextScene();

    // The modelview push here is matched by the pop after rendering, so each frame starts from the
    // same matrix.
    pushMatrix(MatrixStackType::MODELVIEW);

    if (_runningScene) {
        // Draw counts are reset only when a scene is drawn, so the labels count this frame's
        // scene.
        _renderer->clearDrawStats();
        _runningScene->render(_renderer);
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }

    if (_notificationNode)
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);

    // The labels are queued after the scene and the notification node, so they are drawn over
    // them.
    if (_displayStats)
        showStats();

    _renderer->render();
    _eventDispatcher->dispatchEvent(_eventAfterDraw);

    popMatrix(MatrixStackType::MODELVIEW);

    _totalFrames++;

    if (_openGLView)
        _openGLView->swapBuffers();

    // This runs after the swap and reads the time against the start of the frame, so it covers all
    // of the frame's work.
    if (_displayStats)
        calculateMPF();
}

Director::TimeOfDay Director::readTimeOfDay()
{
    const int64_t counter = Clock::now();
    const int64_t frequency = Clock::kTicksPerSecond;
    TimeOfDay time;
    time.seconds = static_cast<int32_t>(counter / frequency);
    // A counter worth 2.5 seconds of ticks gives 2 seconds and 500000 microseconds.
    time.microseconds = static_cast<int32_t>(static_cast<double>(counter) * 1000000.0 / static_cast<double>(frequency)
                                             - static_cast<double>(time.seconds) * 1000000.0);
    return time;
}

void Director::calculateDeltaTime()
{
    const TimeOfDay now = readTimeOfDay();
    // One flagged frame gets a delta of 0, and the flag is then cleared.
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    } else {
        // The microsecond difference can be negative and is made up by the seconds: from (2 s,
        // 900000 µs) to (3 s, 100000 µs) gives -0.9 + 1 = 0.1 seconds.
        _deltaTime = static_cast<float>(now.microseconds - _lastUpdate.microseconds) / 1000000.0f
            + static_cast<float>(now.seconds - _lastUpdate.seconds);
        // A clock that went backwards gives 0; a long stall is not capped.
        if (!(_deltaTime > 0.0f))
            _deltaTime = 0.0f;
    }
    _lastUpdate = now;
}

void Director::calculateMPF()
{
    const TimeOfDay now = readTimeOfDay();
    const float raw = static_cast<float>(now.microseconds - _lastUpdate.microseconds) / 1000000.0f
        + static_cast<float>(now.seconds - _lastUpdate.seconds);
    // This smooths the value, weighting the new reading at 10%. A previous value of 0.016 and a
    // reading of 0.026 give 0.017.
    _secondsPerFrame = raw * 0.1f + 0.9f * _prevSecondsPerFrame;
    _prevSecondsPerFrame = _secondsPerFrame;
}

void Director::showStats()
{
    if (_isStatusLabelUpdated) {
        // Labels are built lazily on the first frame after a view is set, not when it is set.
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }

    _accumDt += _deltaTime;

    if (!_displayStats || !_frameRateLabel || !_drawnBatchesLabel || !_drawnVerticesLabel)
        return;

    // The same 10% smoothing applies to the delta. A previous 0.0167 and a delta of 0.0333 give
    // 0.01836, so about 54.5 frames per second.
    const float dt = _deltaTime * 0.1f + _prevStatsDeltaTime * 0.9f;
    _prevStatsDeltaTime = dt;
    _frameRate = 1.0f / dt;

    // The frame-rate text changes only after more than 0.1 seconds have built up, for example
    // "59.9 / 0.017".
    if (_accumDt > kStatsInterval) {
        _frameRateLabel->setString(StringUtils::format("%.1f / %.3f", _frameRate, _secondsPerFrame));
        _accumDt = 0.0f;
    }

    const auto drawnBatches = static_cast<uint32_t>(_renderer->getDrawnBatches());
    const auto drawnVertices = static_cast<uint32_t>(_renderer->getDrawnVertices());
    // The batch and vertex labels are only rebuilt when their counts change.
    if (drawnBatches != _shownDrawnBatches) {
        _drawnBatchesLabel->setString(
            StringUtils::format("GL calls:%6lu", static_cast<unsigned long>(drawnBatches)));
        _shownDrawnBatches = drawnBatches;
    }
    if (drawnVertices != _shownDrawnVertices) {
        _drawnVerticesLabel->setString(
            StringUtils::format("GL verts:%6lu", static_cast<unsigned long>(drawnVertices)));
        _shownDrawnVertices = drawnVertices;
    }

    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _frameRateLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::createStatsLabel()
{
    // These texts are used for the first build; a rebuild carries over what the old labels showed.
    std::string frameRateText = "00.0";
    std::string drawnBatchesText = "000";
    std::string drawnVerticesText = "00000";
    bool hadLabels = false;
    for (auto [label, text] : {std::pair{&_frameRateLabel, &frameRateText},
                               std::pair{&_drawnBatchesLabel, &drawnBatchesText},
                               std::pair{&_drawnVerticesLabel, &drawnVerticesText}}) {
        if (!*label)
            continue;
        *text = (*label)->getString();
        safeRelease(*label);
        hadLabels = true;
    }
    if (hadLabels) {
        // The old labels used the cached digits texture, so it is dropped under its key and
        // decoded again below.
        _textureCache->removeTextureForKey(kStatsTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }

    const PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The digits texture is made as RGBA4444, and the previous default is restored on both the
    // failure path and the success path.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);

    const std::span<const unsigned char> png = statsDigitsImage();
    auto* image = new Image;
    Texture2D* texture = nullptr;
    if (image->initWithImageData(png.data(), static_cast<ssize_t>(png.size())))
        texture = _textureCache->addImage(image, kStatsTextureKey);
    // The image is released whether or not the texture was made; on success the cache was handed
    // the image.
    image->release();
    if (!texture) {
        log("Director: the statistics digits could not be decoded");
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }

    const float scale = 1.0f / _contentScaleFactor;
    _frameRateLabel = makeStatsLabel(frameRateText, texture, scale);
    _drawnBatchesLabel = makeStatsLabel(drawnBatchesText, texture, scale);
    _drawnVerticesLabel = makeStatsLabel(drawnVerticesText, texture, scale);

    Texture2D::setDefaultAlphaPixelFormat(savedFormat);

    if (!_frameRateLabel || !_drawnBatchesLabel || !_drawnVerticesLabel)
        return;
    // The spacing is cut to whole points: 22 at factor 2 gives 11, and at factor 3 gives 7.
    const auto spacing = static_cast<float>(static_cast<int>(kStatsLineSpacing / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    // The labels stack up from the visible origin: the frame rate at the bottom, the batches above
    // it and the vertices on top.
    _drawnVerticesLabel->setPosition(origin + Vec2(0.0f, spacing * 2.0f));
    _drawnBatchesLabel->setPosition(origin + Vec2(0.0f, spacing));
    _frameRateLabel->setPosition(origin);
}

} // namespace engine
