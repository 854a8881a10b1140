/*
 * Draws the loading background and a progress animation from one sprite sheet, and holds the
 * director's frame interval at 1/24 s while the progress shows. Load registers the sheet, sizes
 * both pictures from ComputeSplashLayout and takes the hold. Draw reads SplashClock once per call,
 * advances each animation's SplashFrameTimer and then visits the current frame's sprite. Unload
 * releases the sprites, then the sheet's frames, then the hold. Sprites are retained on loading
 * and released only through releaseFrames, so every path that drops an animation goes through it;
 * the one splash lives in s_splash, made by GetLoadingSplash and deleted by DestroyLoadingSplash.
 */
#include "game/screens/LoadingSplash.h"

#include "game/base/StartupValues.h"
#include "game/client/Client.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/SpriteFrameCache.h"

#include <algorithm>

namespace {

constexpr float kLoadingFrameInterval = 1.0f / 24.0f;
// Milliseconds on SplashClock; a frame switches only once more than this has passed, so the 24
// progress frames take at least 2.4 s per round.
constexpr int32_t kProgressPeriod = 100;
constexpr int kProgressFrames = 24;

// The interface's design size, and the background picture's size.
constexpr float kDesignWidth = 800.0f;
constexpr float kDesignHeight = 600.0f;
constexpr float kBackgroundWidth = 1920.0f;
constexpr float kBackgroundHeight = 1080.0f;
// The progress square and its distance from the edges, in scaled units.
constexpr float kProgressSide = 60.0f;
constexpr float kProgressMargin = 20.0f;

const char* const kSheet = "textures/atlas/begin.plist";
const char* const kSheetTexture = "textures/atlas/begin.png";
const char* const kBackgroundFrame = "begin/background";
// Each name ends in ';', so the names strung together form one ';'-separated list for loadFrames.
const char* const kProgressFrameFormat = "begin/progress_%d;";

// The single splash; null before GetLoadingSplash and after DestroyLoadingSplash.
LoadingSplash* s_splash = nullptr;

// Drops the reference loadFrames took on each sprite and resets the shown frame, so a reloaded
// animation starts at its first frame.
void releaseFrames(LoadingSplash::Animation& animation)
{
    for (engine::Sprite* sprite : animation.frames)
        sprite->release();
    animation.frames.clear();
    animation.timer.index = 0;
}

// The frames of a name or a ';'-separated list that the sprite-frame cache
// has, retained, in order.
void loadFrames(LoadingSplash::Animation& animation, const std::string& list)
{
    // Frames the animation already had are released first, so loading again keeps no stale
    // references.
    releaseFrames(animation);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    size_t start = 0;
    // The loop runs once more after the last ';' to take the tail. Example "a;b;": names "a" and
    // "b", then start equals the size, the tail is empty and skipped, and start passes the size.
    // Names the cache lacks are skipped, so an animation can end up with fewer frames than names,
    // or none.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        engine::Sprite* sprite = frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
        if (sprite) {
            // Matched by the release in releaseFrames.
            sprite->retain();
            animation.frames.push_back(sprite);
        }
    }
}

// Each frame scaled to fill the rectangle and centred in it; y flipped to
// the engine's bottom-up coordinates.
void placeFrames(LoadingSplash::Animation& animation, const SplashRect& rect)
{
    const float visibleHeight = engine::Director::getInstance()->getVisibleSize().height;
    for (engine::Sprite* sprite : animation.frames) {
        const engine::Size& size = sprite->getContentSize();
        // A frame with a zero size keeps its scale and is only positioned.
        if (size.width > 0.0f && size.height > 0.0f)
            sprite->setScale(rect.width / size.width, rect.height / size.height);
        // Example: a rectangle at y 665.6 and 76.8 high in a 768-high view gets its centre at 768
        // - 665.6 - 38.4 = 64 from the bottom.
        sprite->setPosition(
            engine::Vec2(rect.x + rect.width / 2.0f, visibleHeight - rect.y - rect.height / 2.0f));
    }
}

void drawAnimation(LoadingSplash::Animation& animation, int32_t now)
{
    if (animation.frames.empty())
        return;
    // The timer moves only when drawn, so a switch waits for the next Draw after the period.
    animation.timer.Advance(animation.frames.size(), now);
    engine::Director* director = engine::Director::getInstance();
    animation.frames[static_cast<size_t>(animation.timer.index)]->visit(
        director->getRenderer(), director->getMatrix(engine::Director::MatrixStackType::MODELVIEW), 1);
}

} // namespace

SplashLayout ComputeSplashLayout(float viewWidth, float viewHeight)
{
    SplashLayout layout;
    // The unit fits the 800 x 600 design inside the window (min), while the background scale makes
    // the picture cover it (max). Example for 1024 x 768: unit 1.28; background scale max(0.533,
    // 0.711) = 0.711, so 1365.3 x 768 at x = -170.7, cut equally at both sides; progress side
    // 76.8, margin 25.6, placed at (921.6, 665.6).
    layout.scale = std::min(viewWidth / kDesignWidth, viewHeight / kDesignHeight);
    const float s = std::max(viewWidth / kBackgroundWidth, viewHeight / kBackgroundHeight);
    layout.backgroundScale = s;
    layout.background = {-(kBackgroundWidth * s - viewWidth) / 2.0f, 0.0f, kBackgroundWidth * s, kBackgroundHeight * s};
    const float side = kProgressSide * layout.scale;
    const float margin = kProgressMargin * layout.scale;
    layout.progress = {viewWidth - side - margin, viewHeight - side - margin, side, side};
    return layout;
}

void SplashFrameTimer::Advance(size_t frameCount, int32_t now)
{
    if (frameCount < 2)
        return;
    // In wrapping arithmetic: the clock is 32 bits of milliseconds.
    const auto elapsed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastSwitch));
    if (elapsed < 0) {
        // The clock went back (the client's origin was set): start anew.
        lastSwitch = now;
        return;
    }
    // With period 100 and lastSwitch 1000, now 1100 keeps the frame and 1101 switches; with 24
    // frames, index 23 goes back to 0.
    if (elapsed <= period)
        return;
    index = index + 1 >= static_cast<int32_t>(frameCount) ? 0 : index + 1;
    lastSwitch = now;
}

int32_t SplashClock()
{
    // The client's clock starts with its load; before there is a client
    // the process's serves.
    const uint32_t origin = GlobalClient ? ClockOrigin.load() : 0;
    // The difference is taken unsigned and then cast, so it wraps together with the 32-bit timer.
    return static_cast<int32_t>(MillisecondTimer() - origin);
}

LoadingSplash::LoadingSplash()
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (const engine::GLView* view = director ? director->getOpenGLView() : nullptr) {
        _viewWidth = view->getFrameSize().width;
        _viewHeight = view->getFrameSize().height;
    }
    _horizontalFactor = _viewWidth / kDesignWidth;
    _verticalFactor = _viewHeight / kDesignHeight;
    _scale = std::min(_horizontalFactor, _verticalFactor);
}

LoadingSplash::~LoadingSplash()
{
    Unload();
}

void LoadingSplash::Load()
{
    const uint32_t start = MillisecondTimer();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetTexture);
    engine::log("Register begin sprite sheet '%s' was time=%d", "begin.plist",
                static_cast<int>(MillisecondTimer() - start));

    // Uses the frame size taken at construction, not the current one.
    const SplashLayout layout = ComputeSplashLayout(_viewWidth, _viewHeight);
    AddAnimation(kBackgroundFrame, layout.background.x, layout.background.y, layout.background.width,
                 layout.background.height);

    std::string progressFrames;
    for (int i = 0; i < kProgressFrames; ++i) {
        std::string name = kProgressFrameFormat;
        // Replaces the "%d" with the number, giving kProgressFrames names that each end in ';'.
        progressFrames += name.replace(name.find("%d"), 2, std::to_string(i));
    }
    loadFrames(_progress, progressFrames);
    placeFrames(_progress, layout.progress);
    // The background keeps the default period of 300; with a single frame its timer never moves
    // anyway.
    _progress.timer.period = kProgressPeriod;

    HoldFrameInterval();
}

void LoadingSplash::AddAnimation(const std::string& frames, float x, float y, float width, float height)
{
    auto animation = std::make_unique<Animation>();
    loadFrames(*animation, frames);
    placeFrames(*animation, {x, y, width, height});
    // operator[] makes an empty slot for a new name.
    auto& slot = _animations[frames];
    // Animation does not release its sprites on destruction, so a replaced one is released here
    // before the unique_ptr deletes it.
    if (slot)
        releaseFrames(*slot);
    slot = std::move(animation);
}

void LoadingSplash::Draw()
{
    const int32_t now = SplashClock();
    for (auto& entry : _animations)
        drawAnimation(*entry.second, now);
    // The progress is drawn last, over the named animations, and only while the hold is taken.
    if (_holdsFrameInterval)
        drawAnimation(_progress, now);
}

void LoadingSplash::HoldFrameInterval()
{
    // Saving only when not holding keeps the real interval; a second hold would otherwise save
    // 1/24 s and restore that later.
    if (_holdsFrameInterval)
        return;
    engine::Director* director = engine::Director::getInstance();
    _savedFrameInterval = director->getAnimationInterval();
    director->setAnimationInterval(kLoadingFrameInterval);
    _holdsFrameInterval = true;
}

void LoadingSplash::ReleaseFrameInterval()
{
    if (!_holdsFrameInterval)
        return;
    // The flag clears even without a director, so the splash no longer counts as holding.
    _holdsFrameInterval = false;
    // At exit the director may be gone already; none is made for this.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->setAnimationInterval(_savedFrameInterval);
}

void LoadingSplash::Unload()
{
    for (auto& entry : _animations)
        releaseFrames(*entry.second);
    _animations.clear();
    releaseFrames(_progress);
    // Without a director the caches are gone already.
    if (engine::Director::getInstanceIfExists())
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    // The hold goes back last; the destructor reaches this through Unload.
    ReleaseFrameInterval();
}

LoadingSplash* GetLoadingSplash()
{
    // Made and loaded on the first call only; later calls return the same splash, whether or not
    // it still holds the interval.
    if (!s_splash) {
        s_splash = new LoadingSplash;
        s_splash->Load();
    }
    return s_splash;
}

void ReleaseLoadingSplashHold()
{
    if (s_splash)
        s_splash->ReleaseFrameInterval();
}

void DestroyLoadingSplash()
{
    if (!s_splash)
        return;
    LoadingSplash* splash = s_splash;
    // Cleared before the delete, so anything the destructor reaches that reads s_splash finds no
    // splash rather than the one being destroyed.
    s_splash = nullptr;
    delete splash;
}
