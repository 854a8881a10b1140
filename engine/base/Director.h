#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/math/Mat4.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scheduler;
class TextureCache;

namespace experimental {
class FrameBuffer;
} // namespace experimental

// The engine's single root object: the per-run services (scheduler, action
// manager, console), the scene stack with the running and the pending
// scene, the three matrix stacks, the GL view and the projection. The only
// concrete class is DisplayLinkDirector, which runs the frames.
// Main thread only, except getInstanceIfExists and performInMainThread.
class Director : public Ref {
public:
    enum class Projection {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
    };

    enum class MatrixStackType {
        MODELVIEW = 0,
        PROJECTION = 1,
        TEXTURE = 2,
    };

    // Names of the director's frame events (custom events whose user data
    // is the director).
    static constexpr const char* EVENT_PROJECTION_CHANGED = "director_projection_changed";
    static constexpr const char* EVENT_AFTER_DRAW = "director_after_draw";
    static constexpr const char* EVENT_AFTER_VISIT = "director_after_visit";
    static constexpr const char* EVENT_AFTER_UPDATE = "director_after_update";

    // The single director, created on first use (on the main thread, before
    // any worker starts).
    static Director* getInstance();
    // The director if one exists; never creates one. For the log and for
    // worker threads, which must not build or resurrect a director.
    static Director* getInstanceIfExists();
    // Any thread: queues the function for the main thread's next scheduler
    // tick. Without a director the function is dropped and the result is false.
    static bool performInMainThread(const std::function<void()>& function);

    ~Director() override;

    virtual bool init();
    virtual void setAnimationInterval(float interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    GLView* getOpenGLView() const { return _openGLView; }
    // Attaches the view (retained): GPU facts, window size, GL defaults and
    // projection. A null view is ignored.
    void setOpenGLView(GLView* openGLView);

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Console* getConsole() const { return _console; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }

    Scene* getRunningScene() const { return _runningScene; }
    // Window size in points.
    const Size& getWinSize() const { return _winSizeInPoints; }
    float getContentScaleFactor() const { return _contentScaleFactor; }
    float getAnimationInterval() const { return _animationInterval; }
    float getDeltaTime() const { return _deltaTime; }
    uint32_t getTotalFrames() const { return _totalFrames; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    float getFrameRate() const { return _frameRate; }
    // The statistics labels, null until the first frame that shows them.
    LabelAtlas* getFrameRateLabel() const { return _frameRateLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    // The eye distance of the 3D projection for the window height.
    float getZEye() const;

    Node* getNotificationNode() const { return _notificationNode; }
    // Retained; visited after the running scene.
    void setNotificationNode(Node* node);

    void setGLDefaultValues();
    Projection getProjection() const { return _projection; }
    // Sets the matrices for the window size (other values change none) and
    // stores the projection.
    void setProjection(Projection projection);
    void setAlphaBlending(bool on);
    void setViewport();

    // The GL view's visible area, or zero without a view.
    Vec2 getVisibleOrigin() const;
    Size getVisibleSize() const;

    // The first scene: pushed (retained), made the next scene, animation started.
    void runWithScene(Scene* scene);
    // Takes effect at the next drawn frame.
    void replaceScene(Scene* scene);
    // Switches to the pending scene (drawScene calls it).
    void setNextScene();

    // Every node's visit pushes and pops: kept inline.
    void pushMatrix(MatrixStackType type) { matrixStack(type).push(); }
    void popMatrix(MatrixStackType type) { matrixStack(type).pop(); }
    // Model-view and projection only.
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& matrix) { matrixStack(type).top() = matrix; }
    // top = top x matrix.
    void multiplyMatrix(MatrixStackType type, const Mat4& matrix);
    const Mat4& getMatrix(MatrixStackType type) const { return matrixStack(type).top(); }
    // Empties the stacks and pushes the identity on each.
    void initMatrixStack();

    // out = projection x model-view.
    void GLToClipTransform(Mat4* transform) const;
    // Window point (y downwards) to GL point.
    Vec2 convertToGL(const Vec2& point) const;

    // The next main loop purges the director.
    void end();
    bool isEnding() const { return _purgeDirectorInNextLoop; }
    // The next main loop restarts the director.
    void restart();
    // Exits the running scene, empties the scheduler and the scene stack,
    // stops the animation and tears down the engine's caches.
    void reset();
    void restartDirector();
    // Ends the texture cache's loader thread and releases the cache.
    void destroyTextureCache();
    void purgeCachedData();

    // One frame, in a fixed order.
    void drawScene();
    void calculateDeltaTime();
    void calculateMPF();
    // Updates and draws the statistics labels, creating them when needed.
    void showStats();
    // (Re)creates the labels over the built-in digits picture, cached under
    // kStatsTextureKey; an existing label's text is kept.
    void createStatsLabel();

    static constexpr const char* kStatsTextureKey = "/engine_fps_images";

protected:
    // The view tells the director when its design resolution changes.
    friend class GLView;

    Director();

    // Frame time as read from the clock: whole seconds and microseconds.
    struct TimeOfDay {
        int32_t seconds = 0;
        int32_t microseconds = 0;
    };
    static TimeOfDay readTimeOfDay();

    void setDefaultValues();
    // The render-state default block, created and retained when missing.
    static void createDefaultStateBlock();
    void registerActionManagerUpdate();
    // A matrix stack whose levels, once made, are kept: the push and pop of
    // every node's visit allocate nothing, and a reference to a level stays
    // valid while levels above it come and go.
    struct MatrixStack {
        std::vector<std::unique_ptr<Mat4>> levels;
        size_t depth = 0;

        Mat4& top() { return *levels[depth - 1]; }
        const Mat4& top() const { return *levels[depth - 1]; }
        void push()
        {
            if (depth == levels.size())
                levels.push_back(std::make_unique<Mat4>(top()));
            else
                *levels[depth] = top();
            ++depth;
        }
        void pop()
        {
            if (depth > 0)
                --depth;
        }
    };

    MatrixStack& matrixStack(MatrixStackType type)
    {
        switch (type) {
        case MatrixStackType::PROJECTION:
            return _projectionMatrixStack;
        case MatrixStackType::TEXTURE:
            return _textureMatrixStack;
        default:
            return _modelViewMatrixStack;
        }
    }
    const MatrixStack& matrixStack(MatrixStackType type) const
    {
        return const_cast<Director*>(this)->matrixStack(type);
    }

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;

    MatrixStack _modelViewMatrixStack;
    MatrixStack _projectionMatrixStack;
    MatrixStack _textureMatrixStack;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    // Owned, with the director as user data.
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;

    float _deltaTime = 0.0f;

    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;

    float _animationInterval = 0.0f;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    // One reference each.
    LabelAtlas* _frameRateLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;

    uint32_t _totalFrames = 0;
    float _secondsPerFrame = 1.0f;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr; // no reference of its own
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    TimeOfDay _lastUpdate;
    bool _nextDeltaTimeZero = false;

    // Until the configuration says otherwise (an unknown text leaves it).
    Projection _projection = Projection::_3D;

    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;

    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    // Retained.
    experimental::FrameBuffer* _defaultFBO = nullptr;
    Console* _console = nullptr;
    bool _isStatusLabelUpdated = true;

    // Smoothing state of calculateMPF.
    float _prevSecondsPerFrame = 0.0f;
    // Smoothing state of showStats and the counts its labels last showed;
    // kept per director so a new one starts afresh.
    float _prevStatsDeltaTime = 0.016f;
    uint32_t _shownDrawnBatches = 0;
    uint32_t _shownDrawnVertices = 0;
};

} // namespace engine
