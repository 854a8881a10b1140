/*
 * Tests LayerGrid's cell words laid over world space: the 655 x 655 default, the mapping from
 * world points to cells, how loaded words are adjusted, and what happens to a refused file. A file
 * that is cut short or has a bad header leaves the grid as it was and logs one line. LayerFile
 * lays out the header's int32 fields and then the cell words, in host byte order.
 */
#include "game/model/LayerGrid.h"

#include "tests/support/AllocationWatch.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> LayerFile(std::vector<int32_t> header, const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes(header.size() * 4 + words.size() * 4);
    std::memcpy(bytes.data(), header.data(), header.size() * 4);
    // This copy is skipped for an empty list, whose data() may be null.
    if (!words.empty())
        std::memcpy(bytes.data() + header.size() * 4, words.data(), words.size() * 4);
    return bytes;
}

TEST(LayerGrid, DefaultsMakeEveryCellImpassableUntilAFileLoads)
{
    LayerGrid grid;
    EXPECT_EQ(grid.GetCells().size(), 655u * 655u);
    EXPECT_EQ(*grid.GetCell(654, 654), 1u);
    EXPECT_EQ(grid.GetCell(655, 0), nullptr);
    float x = 0.0f;
    float y = 0.0f;
    grid.CellToWorld(0, 0, x, y);
    // The default origin is -65400 and cells are 200 wide, so the centre of cell 0 is -65400 +
    // 100.
    EXPECT_EQ(x, -65300.0f);
    EXPECT_EQ(y, -65300.0f);
    // One unit left of the origin wraps far outside instead of into cell 0.
    EXPECT_EQ(grid.GetCellAtWorld(-65401, 0), nullptr);
    EXPECT_EQ(grid.GetCellAtWorld(-65400, -65400), grid.GetCell(0, 0));
    uint16_t cx = 0;
    uint16_t cy = 0;
    // For x, (-65199 + 65400) / 200 = 1.005 gives 1; for y, (100.5 + 65400) / 200 = 327.5 gives
    // 327.
    grid.WorldToCell({-65199.0f, 100.5f}, cx, cy);
    EXPECT_EQ(cx, 1);
    EXPECT_EQ(cy, 327);
}

TEST(LayerGrid, WordsGainTheFreeBitAndTheClearLineFollowsTheGround)
{
    LayerGrid grid;
    const std::vector<uint8_t> file = LayerFile({-400, -200, 800, 400, 200, 2, 2}, {0x1, 0x0, 0x1005, 0x1200});
    ASSERT_TRUE(grid.LoadBytes(file.data(), file.size()));
    // Every word gains 0x200, and 0x1000 ends up set exactly where bit 0x1 is: the word 0x1 gains
    // it and 0x1200 loses it.
    EXPECT_EQ(grid.GetCells(), (std::vector<uint32_t>{0x1201, 0x200, 0x1205, 0x200}));
    EXPECT_EQ(grid.GetOriginX(), -400);
    EXPECT_EQ(grid.GetWidth(), 800);
    // Since (-1 + 400) / 200 = 1 and (0 + 200) / 200 = 1, the world point (-1, 0) lies in cell (1,
    // 1).
    EXPECT_EQ(grid.GetCellAtWorld(-1, 0), grid.GetCell(1, 1));
    float x = 0.0f;
    float y = 0.0f;
    grid.CellToWorld(0, 1, x, y);
    // Cell (0, 1) has its centre at -400 + 100 and -200 + 200 + 100.
    EXPECT_EQ(x, -300.0f);
    EXPECT_EQ(y, 100.0f);
}

// A header may name up to 2^24 cells: a file that does not hold them all is
// refused before anything is made of the header, so that a file of a few
// bytes cannot make a world load ask for hundreds of megabytes.
TEST(LayerGrid, AFileThatEndsBeforeItsLastCellIsRefusedAndLeavesTheGridAsItWas)
{
    const std::vector<uint8_t> good = LayerFile({-400, -200, 800, 400, 200, 2, 2}, {0x1, 0x0, 0x1005, 0x1200});
    const auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"header only", LayerFile({0, 0, 400, 400, 200, 2, 2}, {})},
        {"one word of three", LayerFile({0, 0, 600, 200, 200, 3, 1}, {0x4})},
        {"the last word cut", cut(LayerFile({0, 0, 400, 400, 200, 2, 2}, {1, 1, 1, 1}), 28 + 15)},
        {"4096 x 4096, header only", LayerFile({0, 0, 819200, 819200, 200, 4096, 4096}, {})},
        {"4096 x 4096, one word", LayerFile({0, 0, 819200, 819200, 200, 4096, 4096}, {0x1})},
        // The cell counts stay the grid's own 2 x 2.
        {"header cut before the cell counts", cut(LayerFile({0, 0, 400, 400, 200, 2, 2}, {}), 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LayerGrid grid;
        ASSERT_TRUE(grid.LoadBytes(good.data(), good.size()));
        const std::vector<uint32_t> before = grid.GetCells();
        engine::testing::LogCapture capture;
        {
            engine::testing::AllocationWatch watch(engine::testing::AllocationWatch::Scope::ThisThread);
            EXPECT_FALSE(grid.LoadBytes(c.bytes.data(), c.bytes.size()));
            EXPECT_LT(watch.largest(), 1u << 20);
        }
        EXPECT_EQ(grid.GetCells(), before);
        EXPECT_EQ(grid.GetCellsX(), 2u);
        EXPECT_EQ(grid.GetOriginX(), -400);
        EXPECT_EQ(capture.lines().size(), 1u);
    }
}

TEST(LayerGrid, RefusedHeadersLeaveTheGridAsItWas)
{
    const struct {
        int32_t cell;
        int32_t nx;
        int32_t ny;
    } cases[] = {
        {0, 2, 2}, {-200, 2, 2}, {200, 0, 2}, {200, 2, -1}, {200, 65536, 1}, {200, 4097, 4097},
    };
    for (const auto& c : cases) {
        // Only nx is traced, so the first two cases show the same trace.
        SCOPED_TRACE(c.nx);
        engine::testing::LogCapture capture;
        LayerGrid grid;
        const std::vector<uint8_t> file = LayerFile({0, 0, 400, 400, c.cell, c.nx, c.ny}, {0x1, 0x1, 0x1, 0x1});
        EXPECT_FALSE(grid.LoadBytes(file.data(), file.size()));
        EXPECT_EQ(grid.GetCellsX(), 655u);
        EXPECT_EQ(grid.GetCellsY(), 655u);
        EXPECT_EQ(grid.GetOriginX(), -65400);
        EXPECT_EQ(grid.GetCells(), std::vector<uint32_t>(655u * 655u, 1u));
        EXPECT_EQ(capture.lines().size(), 1u);
    }
    // The largest grid the header allows loads when the file holds it.
    LayerGrid grid;
    // 65535 x 256 = 16776960 cells, just under 2^24, so this file loads.
    const std::vector<uint8_t> file = LayerFile({0, 0, 400, 400, 200, 65535, 256}, std::vector<uint32_t>(65535u * 256u));
    EXPECT_TRUE(grid.LoadBytes(file.data(), file.size()));
    EXPECT_EQ(grid.GetCells().size(), 65535u * 256u);
}

TEST(LayerGrid, AMissingFileKeepsTheDefaults)
{
    LayerGrid grid;
    EXPECT_FALSE(grid.Load("worlds/nowhere/Layer.mz"));
    EXPECT_EQ(grid.GetCellsX(), 655u);
}

} // namespace
