/*
 * Checks how render queue ids are handed out. The tests expect each GroupCommand to take an id
 * from the renderer's GroupCommandManager when constructed and to return it when destroyed.
 * Released ids are expected back last-in-first-out before new ones are issued. All tests share the
 * Director's one renderer, so they expect ids to start at 1.
 */
#include "engine/base/Director.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

TEST(GroupCommand, IdsAreHandedOutAndTheReleasedOneComesBackFirst)
{
    auto first = std::make_unique<GroupCommand>();
    auto second = std::make_unique<GroupCommand>();
    EXPECT_EQ(first->getRenderQueueID(), 1);
    EXPECT_EQ(second->getRenderQueueID(), 2);
    EXPECT_EQ(first->getType(), RenderCommand::Type::GROUP_COMMAND);

    // Destroying the first command frees id 1, which the next command takes instead of a new 3.
    first.reset();
    auto third = std::make_unique<GroupCommand>();
    EXPECT_EQ(third->getRenderQueueID(), 1);

    auto fourth = std::make_unique<GroupCommand>();
    EXPECT_EQ(fourth->getRenderQueueID(), 3);
}

TEST(GroupCommandManager, MostRecentlyReleasedIdIsReusedFirst)
{
    GroupCommandManager* manager = Director::getInstance()->getRenderer()->getGroupCommandManager();
    const int32_t a = manager->getGroupID();
    const int32_t b = manager->getGroupID();
    const int32_t c = manager->getGroupID();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 3);

    // With a, then c released, c comes back first, then a, and only after both the new id 4.
    manager->releaseGroupID(a);
    manager->releaseGroupID(c);
    EXPECT_EQ(manager->getGroupID(), c);
    EXPECT_EQ(manager->getGroupID(), a);
    EXPECT_EQ(manager->getGroupID(), 4);
    (void)b;
}

TEST(GroupCommandManager, ReleasingAnIdTwiceIsIgnored)
{
    GroupCommandManager* manager = Director::getInstance()->getRenderer()->getGroupCommandManager();
    const int32_t id = manager->getGroupID();
    manager->releaseGroupID(id);
    // The repeated release and the release of 99, which was never handed out, must change nothing:
    // id comes back exactly once.
    manager->releaseGroupID(id);
    manager->releaseGroupID(99);

    // Otherwise two groups would share one queue.
    EXPECT_EQ(manager->getGroupID(), id);
    EXPECT_NE(manager->getGroupID(), id);
}
