/*
 * Checks the default font definition: empty name, size 0, centred and top-aligned, zero
 * dimensions, opaque white fill, shadow and stroke off, and an opaque black stroke colour.
 */
#include "engine/platform/FontDefinition.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(FontDefinition, DefaultIsCentredTopAlignedOpaqueWhiteWithoutEffects)
{
    const FontDefinition def;
    EXPECT_TRUE(def.fontName.empty());
    EXPECT_EQ(def.fontSize, 0);
    EXPECT_EQ(def.alignment, TextHAlignment::CENTER);
    EXPECT_EQ(def.vertAlignment, TextVAlignment::TOP);
    EXPECT_EQ(def.dimensions, Size(0, 0));
    EXPECT_EQ(def.fontFillColor, Color3B(255, 255, 255));
    EXPECT_EQ(def.fontAlpha, 255);
    EXPECT_FALSE(def.shadow.shadowEnabled);
    EXPECT_FALSE(def.stroke.strokeEnabled);
    EXPECT_EQ(def.stroke.strokeColor, Color3B(0, 0, 0));
    EXPECT_EQ(def.stroke.strokeAlpha, 255);
}
