/*
 * Checks how a render queue files commands into its sub-queues and how sorting orders them. The
 * first test pushes one custom command per case into a fresh queue and reads back which sub-queue
 * holds it. The second pushes eight 2D commands, sorts, compares the order within each list and
 * then clears the queue.
 */
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/RenderQueue.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// The queue stores only the raw pointer, so the caller keeps ownership and must keep the command
// alive while the queue holds it.
std::unique_ptr<CustomCommand> command(float globalOrder, bool is3D, bool transparent)
{
    auto made = std::make_unique<CustomCommand>();
    made->init(globalOrder, Mat4::IDENTITY, is3D ? RenderCommand::FLAGS_RENDER_AS_3D : 0);
    made->setTransparent(transparent);
    return made;
}

} // namespace

TEST(RenderQueue, FilesCommandsByGlobalOrderAnd3DFlags)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float order;
        bool is3D;
        bool transparent;
        RenderQueue::QUEUE_GROUP list;
    };
    // A non-zero order picks the negative or positive list whatever the flags. Only at zero do the
    // 3D and transparency flags choose the list, and NaN and negative zero count as zero.
    const Case cases[] = {
        {-0.5f, false, true, RenderQueue::GLOBALZ_NEG},
        {-0.5f, true, false, RenderQueue::GLOBALZ_NEG},
        {1.0f, true, true, RenderQueue::GLOBALZ_POS},
        {0.0f, false, true, RenderQueue::GLOBALZ_ZERO},
        {0.0f, true, true, RenderQueue::TRANSPARENT_3D},
        {0.0f, true, false, RenderQueue::OPAQUE_3D},
        {nan, false, true, RenderQueue::GLOBALZ_ZERO},
        {-0.0f, false, false, RenderQueue::GLOBALZ_ZERO},
    };
    for (const Case& c : cases) {
        RenderQueue queue;
        auto made = command(c.order, c.is3D, c.transparent);
        queue.push_back(made.get());
        EXPECT_EQ(queue.size(), 1u);
        ASSERT_EQ(queue.getSubQueueSize(c.list), 1u) << c.order << " " << c.is3D << " " << c.transparent;
        EXPECT_EQ(queue.getSubQueue(c.list)[0], made.get());
    }
}

TEST(RenderQueue, SortsTheOrderedListsByGlobalOrderAndKeepsTheOthersAsAdded)
{
    std::vector<std::unique_ptr<CustomCommand>> commands;
    // The two zero orders, at indices 2 and 5, check that the zero list keeps the order of adding
    // after sort.
    for (float order : {3.0f, -0.25f, 0.0f, 1.0f, -0.5f, 0.0f, 2.0f, -1.0f})
        commands.push_back(command(order, false, true));

    RenderQueue queue;
    for (auto& made : commands)
        queue.push_back(made.get());
    queue.sort();

    auto orders = [&](RenderQueue::QUEUE_GROUP list) {
        std::vector<float> values;
        for (RenderCommand* entry : queue.getSubQueue(list))
            values.push_back(entry->getGlobalOrder());
        return values;
    };
    EXPECT_EQ(orders(RenderQueue::GLOBALZ_NEG), (std::vector<float>{-1.0f, -0.5f, -0.25f}));
    EXPECT_EQ(orders(RenderQueue::GLOBALZ_POS), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    ASSERT_EQ(queue.getSubQueueSize(RenderQueue::GLOBALZ_ZERO), 2u);
    EXPECT_EQ(queue.getSubQueue(RenderQueue::GLOBALZ_ZERO)[0], commands[2].get());
    EXPECT_EQ(queue.getSubQueue(RenderQueue::GLOBALZ_ZERO)[1], commands[5].get());

    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
}
