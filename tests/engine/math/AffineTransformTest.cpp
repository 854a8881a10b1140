/*
 * Checks AffineTransform by composing two transforms, undoing one with its inverse and mapping a
 * rectangle. The fixed transforms are given as (a, b, c, d, tx, ty), and each expected value is
 * traced by hand from them.
 */
#include "engine/math/AffineTransform.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A quarter turn counter-clockwise, then a move by (10, 20).
constexpr AffineTransform kTurnAndMove{0.0f, 1.0f, -1.0f, 0.0f, 10.0f, 20.0f};
constexpr AffineTransform kScale{2.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f};

// Compares all six elements within a tolerance; the translation terms, built from offsets such as
// 10, 20 and -7, get the looser 1e-5.
void expectNear(const AffineTransform& actual, const AffineTransform& expected)
{
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.c, expected.c, 1e-6f);
    EXPECT_NEAR(actual.d, expected.d, 1e-6f);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-5f);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-5f);
}

} // namespace

TEST(AffineTransform, ConcatAppliesTheFirstTransformFirst)
{
    const Vec2 point(1.0f, 2.0f);
    const AffineTransform scaleThenTurn = AffineTransform::concat(kScale, kTurnAndMove);
    const Vec2 expected = kTurnAndMove.applyToPoint(kScale.applyToPoint(point));
    const Vec2 actual = scaleThenTurn.applyToPoint(point);
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    // (2, 6) turned is (-6, 2), moved (4, 22).
    EXPECT_EQ(actual, Vec2(4.0f, 22.0f));
}

TEST(AffineTransform, InvertUndoesTheTransform)
{
    // concat(t, inverse) applies t and then its inverse, so every sample, the sheared third one
    // included, must come back to IDENTITY.
    for (const AffineTransform& t : {kTurnAndMove, kScale, AffineTransform{1.0f, 0.5f, -0.25f, 2.0f, 3.0f, -7.0f}})
        expectNear(AffineTransform::concat(t, t.invert()), AffineTransform::IDENTITY);
}

TEST(AffineTransform, RectMapsToTheBoundsOfItsCorners)
{
    // Corners (0,0), (4,0), (0,2), (4,2) turn to (0,0), (0,4), (-2,0), (-2,4) and move to x 8..10,
    // y 20..24, so the bounds start at (8, 20) with width 2 and height 4.
    const Rect mapped = kTurnAndMove.applyToRect(Rect(0.0f, 0.0f, 4.0f, 2.0f));
    EXPECT_TRUE(mapped.equals(Rect(8.0f, 20.0f, 2.0f, 4.0f)));
    const Rect plain(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(AffineTransform::IDENTITY.applyToRect(plain).equals(plain));
}
