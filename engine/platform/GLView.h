#pragma once

#include "engine/base/EventTouch.h"
#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <string>

namespace engine {

// How the design resolution maps onto the frame. Nothing in the system sets
// one, so views keep UNKNOWN.
enum class ResolutionPolicy {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// Bit counts the window asks for when it creates its GL context.
struct GLContextAttrs {
    int redBits = 5;
    int greenBits = 6;
    int blueBits = 5;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
};

// The engine's view of the window: the frame size, the design resolution
// the game lays its scenes out in, and the scale and viewport between them.
// It also turns raw touch reports (window pixels, origin top left) into
// touches and touch events. A platform window derives from it and supplies
// the window itself. Main thread only.
class GLView : public Ref {
public:
    ~GLView() override;

    // Closes the window and drops the view's own reference.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose();
    virtual void pollInputEvents();
    virtual void pollEvents();

    virtual const Size& getFrameSize() const;
    // The design size follows the frame size.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoomFactor);
    virtual float getFrameZoomFactor() const;
    virtual void setCursorVisible(bool visible);
    virtual int getRetinaFactor() const;
    virtual bool setContentScaleFactor(float scaleFactor);
    virtual float getContentScaleFactor() const;
    virtual bool isRetinaDisplay() const;

    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // A zero width or height is ignored.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const;
    // Sets the cameras' default viewport in window pixels; no GL call.
    virtual void setViewPortInPoints(float x, float y, float width, float height);
    // glScissor of the rectangle in design points.
    virtual void setScissorInPoints(float x, float y, float width, float height);
    virtual bool isScissorEnabled();
    // The GL scissor box back in design points.
    virtual Rect getScissorRect() const;
    virtual void setViewName(const std::string& viewName);

    // Raw touch reports: num touches with the platform's ids and their
    // window-pixel positions. Began takes the lowest free of 15 slots;
    // unknown ids are skipped elsewhere.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    // Whether the window is minimised, and bringing it back; a view without
    // a window is never minimised.
    virtual bool isIconified() const;
    virtual void restore();

    const std::string& getViewName() const { return _viewName; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // Set by the application's context-attribute callback before the window
    // exists; read when the window creates its context.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    GLView();

    // Scale and viewport from the frame size, design size and policy; the
    // director takes the design size as its window size.
    void updateDesignResolutionSize();
    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[], float ys[]);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

} // namespace engine
