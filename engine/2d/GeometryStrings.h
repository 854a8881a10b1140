#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

#include <string>

namespace engine {

// The geometry texts of sprite-sheet property lists: "{x,y}", "{w,h}" and
// "{{x,y},{w,h}}". Text that does not match gives zero. Numbers are read
// with utils::atof, whatever the user's locale.
Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

} // namespace engine
