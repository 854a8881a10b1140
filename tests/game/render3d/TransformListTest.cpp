/*
 * Tests a growable list of 4x4 matrices whose capacity is one after its first push. Each matrix is
 * tagged by its element 12, so the list's order reads back as plain numbers. The tests check that
 * order survives growth, that at() is bounds-checked, and that clear keeps the capacity. They also
 * push and assign the list's own elements, copy and move lists of 0, 1 and 4 matrices, resize with
 * zero padding and append ranges.
 */
#include "game/render3d/TransformList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Starts from the identity and overwrites element 12 with n. Translations reads that element back
// as the matrix's tag.
Matrix4x4 Numbered(float n)
{
    Matrix4x4 m = kIdentityMatrix;
    m[12] = n;
    return m;
}

// The matrices' translations, in order.
std::vector<float> Translations(const TransformList& list)
{
    std::vector<float> out;
    for (const Matrix4x4& m : list)
        out.push_back(m[12]);
    return out;
}

TEST(TransformList, GrowsFromTheInlineMatrixToTheHeapAndKeepsItsMatrices)
{
    TransformList list;
    EXPECT_TRUE(list.empty());
    list.push_back(Numbered(1.0f));
    // One push leaves the capacity at exactly one, so the eight pushes that follow must grow the
    // storage while keeping every earlier matrix in order.
    EXPECT_EQ(list.capacity(), 1u);
    for (int i = 2; i <= 9; ++i)
        list.push_back(Numbered(static_cast<float>(i)));
    EXPECT_EQ(Translations(list), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(list.front()[12], 1.0f);
    EXPECT_EQ(list.back()[12], 9.0f);
    // Nine matrices hold indices 0 to 8, so index 9 is one past the end and at() must throw
    // instead of reading.
    EXPECT_THROW(static_cast<void>(list.at(9)), std::out_of_range);

    // Emptying keeps the memory, as a vector's clear does.
    const size_t capacity = list.capacity();
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), capacity);

    // A list's own matrix pushed while the list grows is copied first.
    TransformList one;
    one.push_back(Numbered(5.0f));
    // one[0] refers into the list's own storage while the list is at capacity one. The push
    // therefore grows the list while reading from it, so the value must be taken before the old
    // storage goes. assign does the same with three copies of element 1.
    one.push_back(one[0]);
    one.assign(3, one[1]);
    EXPECT_EQ(Translations(one), (std::vector<float>{5, 5, 5}));
}

TEST(TransformList, CopiesAndMovesInlineAndHeapLists)
{
    // The counts are an empty list, one within the first capacity and one that has grown past it.
    // Copies and moves are exercised for each.
    for (const size_t count : {size_t{0}, size_t{1}, size_t{4}}) {
        TransformList source;
        for (size_t i = 0; i < count; ++i)
            source.push_back(Numbered(static_cast<float>(i + 1)));
        const std::vector<float> expected = Translations(source);

        TransformList copy(source);
        EXPECT_EQ(Translations(copy), expected);
        copy.push_back(Numbered(99.0f));
        EXPECT_EQ(Translations(source), expected) << "a copy shares no matrices";

        TransformList assigned;
        assigned.push_back(Numbered(42.0f));
        // The target already holds one matrix, so assignment must replace it rather than add to
        // it.
        assigned = source;
        EXPECT_EQ(Translations(assigned), expected);

        TransformList moved(std::move(copy));
        EXPECT_EQ(moved.size(), count + 1);
        // The move leaves the source empty, and the next lines show it still accepts a push.
        EXPECT_TRUE(copy.empty());
        copy.push_back(Numbered(7.0f));
        EXPECT_EQ(copy[0][12], 7.0f) << "a moved-from list is usable";

        TransformList target;
        for (int i = 0; i < 3; ++i)
            target.push_back(Numbered(-1.0f));
        // Move assignment must drop the target's three matrices, take the source's and leave the
        // source empty.
        target = std::move(assigned);
        EXPECT_EQ(Translations(target), expected);
        EXPECT_TRUE(assigned.empty());
    }
}

TEST(TransformList, ResizesWithZeroMatricesAndAppends)
{
    TransformList list;
    list.push_back(Numbered(1.0f));
    // Growing from one to three adds value-initialised matrices, all zero rather than identity, as
    // the comparison with Matrix4x4{} below shows.
    list.resize(3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0][12], 1.0f);
    EXPECT_EQ(list[2], Matrix4x4{});
    list.resize(1);
    EXPECT_EQ(list.size(), 1u);

    const Matrix4x4 more[3] = {Numbered(2.0f), Numbered(3.0f), Numbered(4.0f)};
    list.append(more, more + 1);
    list.append(more + 1, more + 3);
    // The range more..more is empty, so this append must add nothing; the result stays 1, 2, 3, 4.
    list.append(more, more);
    EXPECT_EQ(Translations(list), (std::vector<float>{1, 2, 3, 4}));
}

} // namespace
