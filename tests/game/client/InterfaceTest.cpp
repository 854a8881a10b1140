/*
 * Checks two links into Interface. An ObserverInterface attached to an Observers subject passes
 * events to its Interface only for numbers 0 to 38, storing itself, the event and both values. A
 * WorldManager's sky box, given the interface as its sink, resets the interface's sky transition
 * time when it reads an update from a bit stream.
 */
#include "game/client/ObserverInterface.h"
#include "game/model/Observers.h"
#include "game/client/Interface.h"
#include "game/world/SkyBoxEnvironment.h"
#include "game/world/WorldManager.h"

#include "netkit/BitStream.h"

#include <gtest/gtest.h>

namespace {

TEST(ObserverInterface, ForwardsTheEventsUpTo38)
{
    Interface target;
    Observers subject;
    ObserverInterface observer(&subject, target);
    // Events 39, 41 and -1 are dropped, which leaves two changes; the second carries 38 and 380.
    for (const int event : {0, 38, 39, 41, -1})
        subject.Notify(event, event * 10, 5);
    ASSERT_EQ(target.GetObservedChanges().size(), 2u);
    const Interface::ObservedChange& last = target.GetObservedChanges()[1];
    EXPECT_EQ(last.observer, &observer);
    EXPECT_EQ(last.event, 38);
    EXPECT_EQ(last.a, 380);
    EXPECT_EQ(last.b, 5);
}

TEST(Interface, TakesTheSkyBoxUpdatesOfTheWorldManager)
{
    Interface interface;
    WorldManager manager;
    manager.GetSkyBox().SetSink(&interface);
    interface.skyTransitionTime = 5.0f;
    netkit::BitStream fields;
    fields.Write(false);
    fields.Write(uint32_t{12});
    ASSERT_TRUE(manager.GetSkyBox().ReadFromStream(fields));
    EXPECT_EQ(interface.skyTransitionTime, 0.0f);
}

} // namespace
