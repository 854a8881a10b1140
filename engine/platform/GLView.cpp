/*
 * Keeps the mapping between the window's frame in pixels and the design resolution the game lays
 * out in, and turns raw platform touch reports into engine touches. setDesignResolutionSize stores
 * the design size and policy and recomputes the two scale factors and the centred viewport
 * rectangle. The viewport, scissor and touch methods then use those values to convert between
 * design points and window pixels. The touch handlers share file-level state across every view: a
 * slot array of live touches, a bit set of taken slots and a map from platform id to slot, so an
 * id must begin before Move, End or Cancel can find it.
 */
#include "engine/platform/GLView.h"

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLCall.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

namespace {

// One set of context attributes for the whole process, starting from the struct's defaults; the
// setter and getter copy it by value.
GLContextAttrs s_glContextAttrs;

// The touches in progress, shared by every view: slot i holds a touch
// (one reference) while bit i of s_indexBitsUsed is set.
constexpr int kMaxTouches = EventTouch::MAX_TOUCHES;
Touch* s_touches[kMaxTouches] = {};
unsigned int s_indexBitsUsed = 0;
// The platform's touch id -> slot.
std::map<intptr_t, int> s_touchIdReorderMap;

// Returns the lowest slot whose bit is clear and marks it taken, so with slots 0 and 2 taken the
// next touch gets slot 1; returns -1 when all kMaxTouches slots are taken.
int takeUnusedIndex()
{
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!(s_indexBitsUsed & (1u << i))) {
            s_indexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

// Frees a slot's bit; an index outside 0 to kMaxTouches - 1, such as the -1 from a full
// takeUnusedIndex, is ignored.
void removeUsedIndexBit(int index)
{
    if (index < 0 || index >= kMaxTouches)
        return;
    s_indexBitsUsed &= ~(1u << index);
}

// Before the director exists the event goes nowhere, but the callers have already updated the
// slots and the id map.
void dispatchTouches(EventTouch* event)
{
    if (Director* director = Director::getInstanceIfExists())
        director->getEventDispatcher()->dispatchEvent(event);
}

} // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

bool GLView::windowShouldClose()
{
    return false;
}

void GLView::pollInputEvents()
{
    pollEvents();
}

void GLView::pollEvents()
{
}

const Size& GLView::getFrameSize() const
{
    return _screenSize;
}

// Only stores sizes; the scales and the viewport keep their old values until
// updateDesignResolutionSize runs.
void GLView::setFrameSize(float width, float height)
{
    _designResolutionSize = _screenSize = Size(width, height);
}

void GLView::setFrameZoomFactor(float)
{
}

float GLView::getFrameZoomFactor() const
{
    return 1.0f;
}

void GLView::setCursorVisible(bool)
{
}

int GLView::getRetinaFactor() const
{
    return 1;
}

bool GLView::setContentScaleFactor(float)
{
    return false;
}

float GLView::getContentScaleFactor() const
{
    return 1.0f;
}

bool GLView::isRetinaDisplay() const
{
    return false;
}

Size GLView::getVisibleSize() const
{
    // Under NO_BORDER the design area overflows the frame, so the visible part is the frame
    // expressed in design points: a 1000x640 frame over a 480x320 design gives scale 2.083 and a
    // visible size of 480x307.2. Other policies report the whole design size.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // Half of the cropped amount on each axis; in the example above (320 - 307.2) / 2 puts the
        // origin at (0, 6.4).
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const
{
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    // A zero size would divide by zero in updateDesignResolutionSize; negative sizes are stored
    // here but stopped by that method's own guard.
    if (width == 0.0f || height == 0.0f)
        return;
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

const Size& GLView::getDesignResolutionSize() const
{
    return _designResolutionSize;
}

void GLView::updateDesignResolutionSize()
{
    // Until both the frame and the design size are positive, the previous scales, viewport and
    // director size are kept.
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0
          && _designResolutionSize.height > 0))
        return;

    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    // For a 1000x640 frame over 480x320 the raw scales are 2.083 and 2. NO_BORDER uses 2.083 for
    // both and crops, and SHOW_ALL uses 2 and letterboxes. FIXED_HEIGHT uses 2 and widens the
    // design to ceil(1000 / 2) = 500. FIXED_WIDTH uses 2.083 and sets the height to ceil(640 /
    // 2.083) = 308. EXACT_FIT and UNKNOWN keep the two scales apart and stretch.
    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break;
    }

    // The design area is centred in the frame.
    const float viewPortWidth = _designResolutionSize.width * _scaleX;
    const float viewPortHeight = _designResolutionSize.height * _scaleY;
    // With SHOW_ALL in that example the viewport is 960x640 at (20, 0); with NO_BORDER it is
    // 1000x666.7 at (0, -13.3), a negative origin for the cropped edge.
    _viewPortRect = Rect((_screenSize.width - viewPortWidth) / 2, (_screenSize.height - viewPortHeight) / 2,
                         viewPortWidth, viewPortHeight);

    // The director's window size follows the design size, which FIXED_HEIGHT and FIXED_WIDTH may
    // have just changed, and its GL defaults are set again for the new size.
    Director* director = Director::getInstance();
    director->_winSizeInPoints = _designResolutionSize;
    director->_isStatusLabelUpdated = true;
    director->setGLDefaultValues();
}

void GLView::setViewPortInPoints(float x, float y, float width, float height)
{
    // Design points to window pixels: with scale 2 and viewport origin (20, 0), the rectangle (10,
    // 10, 100, 50) becomes (40, 20, 200, 100).
    Camera::setDefaultViewport(Rect(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                                    width * _scaleX, height * _scaleY));
}

void GLView::setScissorInPoints(float x, float y, float width, float height)
{
    // The casts truncate toward zero, so fractional pixels are dropped rather than rounded.
    glcall::scissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
                    static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y),
                    static_cast<GLsizei>(width * _scaleX), static_cast<GLsizei>(height * _scaleY));
}

bool GLView::isScissorEnabled()
{
    return glcall::isEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

Rect GLView::getScissorRect() const
{
    GLfloat box[4] = {};
    glcall::getFloatv(GL_SCISSOR_BOX, box);
    // Undoes setScissorInPoints: subtract the viewport origin, then divide by the scale.
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
                box[2] / _scaleX, box[3] / _scaleY);
}

void GLView::setViewName(const std::string& viewName)
{
    // Skips the copy when the argument is this view's own name.
    if (&viewName != &_viewName)
        _viewName = viewName;
}

bool GLView::isIconified() const
{
    return false;
}

void GLView::restore()
{
}

// Touches

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[])
{
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        // Already down: not a new touch.
        if (s_touchIdReorderMap.count(ids[i]))
            continue;
        // When every slot is taken the new touch is dropped, and later reports for its id are
        // skipped because the id never enters the map.
        const int unusedIndex = takeUnusedIndex();
        if (unusedIndex == -1)
            continue;

        Touch* touch = new Touch;
        s_touches[unusedIndex] = touch;
        // Window pixels to design points: with origin (20, 0) and scale 2, a touch at (420, 300)
        // lands at (200, 150). The slot index doubles as the touch's id.
        touch->setTouchInfo(unusedIndex, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        s_touchIdReorderMap[ids[i]] = unusedIndex;
        touchEvent.addTouch(touch);
    }

    // A report that holds only already-known or dropped ids dispatches nothing.
    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(EventTouch::EventCode::BEGAN);
    dispatchTouches(&touchEvent);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[])
{
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        // Ids that never began, or whose touch was dropped for lack of a slot, are skipped.
        auto it = s_touchIdReorderMap.find(ids[i]);
        if (it == s_touchIdReorderMap.end())
            continue;
        Touch* touch = s_touches[it->second];
        if (!touch)
            return;
        touch->setTouchInfo(it->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touchEvent.addTouch(touch);
    }

    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(EventTouch::EventCode::MOVED);
    dispatchTouches(&touchEvent);
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[],
                                        float ys[])
{
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto it = s_touchIdReorderMap.find(ids[i]);
        if (it == s_touchIdReorderMap.end())
            continue;
        // The slot, its bit and the id's map entry are all freed before dispatch, so a later Begin
        // with the same platform id starts a new touch in the lowest free slot.
        const int index = it->second;
        Touch* touch = s_touches[index];
        if (!touch)
            return;
        touch->setTouchInfo(index, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touchEvent.addTouch(touch);
        s_touches[index] = nullptr;
        removeUsedIndexBit(index);
        s_touchIdReorderMap.erase(it);
    }

    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(eventCode);
    dispatchTouches(&touchEvent);

    // The slots' references: a touch lives on only if a listener kept it.
    for (Touch* touch : touchEvent.getTouches())
        touch->release();
}

// Stored in the shared static, so every view created afterwards reads the same attributes.
void GLView::setGLContextAttrs(const GLContextAttrs& attrs)
{
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return s_glContextAttrs;
}

} // namespace engine
