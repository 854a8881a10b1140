#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Camera;
class CameraBackgroundDepthBrush;
class GLProgramState;

// What a camera clears before its pass. The base brush clears nothing.
class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType {
        NONE = 0,
        DEPTH = 1,
    };

    // Autoreleased; sets the depth buffer to depth (1 is the far plane).
    static CameraBackgroundDepthBrush* createDepthBrush(float depth);

    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const;
    virtual void drawBackground(Camera* camera);
    virtual bool init();

    GLProgramState* getGLProgramState() const { return _glProgramState; }

protected:
    CameraBackgroundBrush() = default;

    GLProgramState* _glProgramState = nullptr; // retained
};

} // namespace engine
