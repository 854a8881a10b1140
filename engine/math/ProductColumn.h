#pragma once

#include <xmmintrin.h>

namespace engine {

// One column of a product m1 x m2: m1's columns a0..a3 weighted by the
// column (b0, b1, b2, b3) of m2 and summed in the order 0, 1, 2, 3.
// Mat4::multiply is made of it; code that has m2's column in registers
// rather than in a Mat4 uses it to get the same product to the bit.
inline __m128 productColumn(__m128 a0, __m128 a1, __m128 a2, __m128 a3, float b0, float b1, float b2, float b3)
{
    const __m128 sum01 = _mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(b0)), _mm_mul_ps(a1, _mm_set1_ps(b1)));
    const __m128 sum012 = _mm_add_ps(sum01, _mm_mul_ps(a2, _mm_set1_ps(b2)));
    return _mm_add_ps(sum012, _mm_mul_ps(a3, _mm_set1_ps(b3)));
}

} // namespace engine
