#pragma once

#include "engine/math/Vec2.h"

namespace engine::DrawPrimitives {

// Immediate drawing of coloured lines for outlines, outside the render
// queues: each line is one draw with the built-in "ShaderPosition_uColor"
// program and the top of the director's model-view stack. The program is
// fetched on first use and kept. Main thread only (GL context).

// The colour of the following lines; (1, 1, 1, 1) at start.
void setDrawColor4F(float r, float g, float b, float a);
void drawLine(const Vec2& origin, const Vec2& destination);
// The outline of the rectangle spanned by the two corners: four lines.
void drawRect(const Vec2& origin, const Vec2& destination);
// Releases the program and forgets the uniform location (the director's
// reset); the next line fetches them again.
void free();

} // namespace engine::DrawPrimitives
