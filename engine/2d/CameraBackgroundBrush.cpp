/*
 * The base brush clears nothing: drawBackground is empty and init always succeeds.
 * createDepthBrush builds the depth-clearing subclass.
 */
#include "engine/2d/CameraBackgroundBrush.h"

#include "engine/2d/CameraBackgroundDepthBrush.h"
#include "engine/renderer/GLProgramState.h"

namespace engine {

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth)
{
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundBrush::~CameraBackgroundBrush()
{
    // Releases the program state a subclass acquired; it is null when none was.
    safeRelease(_glProgramState);
}

CameraBackgroundBrush::BrushType CameraBackgroundBrush::getBrushType() const
{
    return BrushType::NONE;
}

void CameraBackgroundBrush::drawBackground(Camera*)
{
}

bool CameraBackgroundBrush::init()
{
    return true;
}

} // namespace engine
