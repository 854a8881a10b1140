#pragma once

#include "engine/math/Rect.h"

#include <gtest/gtest.h>

namespace engine::testing {

// Exact comparison, one expectation per field, so a failure names the field.
inline void expectRect(const Rect& rect, float x, float y, float width, float height)
{
    EXPECT_EQ(rect.origin.x, x);
    EXPECT_EQ(rect.origin.y, y);
    EXPECT_EQ(rect.size.width, width);
    EXPECT_EQ(rect.size.height, height);
}

} // namespace engine::testing
