/*
 * Exercises the container that ties the interface to one entity at a time. RequestAttach sends a
 * request and waits in the requested state, and OnAttached confirms it. Later attach requests are
 * held as a single pending entry until OnDetached ends the current attachment. The fixture builds
 * a world with a location, an interactive object and a plain object, each with a server id, and
 * decodes the sent requests into message id, server id and flag. A recording observer on the
 * container logs every notification, so each test checks both the state and the events the
 * container relayed.
 */
#include "game/client/Client.h"
#include "game/model/ActivePrototype.h"
#include "game/model/Entity.h"
#include "game/model/LocationPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/client/Container.h"
#include "game/client/Interface.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "tests/support/RecordingObserver.h"
#include "tests/support/SentRequests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using game::testing::RecordingObserver;

namespace {

using Log = std::vector<std::string>;

// Both flags together make a prototype interactive; prototype 3 has only the global flag, so it
// counts as not interactive.
constexpr uint32_t kInteractive = EntityPrototype::kFlagGlobal | EntityPrototype::kFlagStatic;

class ContainerTest : public ::testing::Test {
protected:
    // Prototypes are stored before the world loads, and every entity gets a nonzero server id,
    // which RequestAttach needs before it sends anything.
    ContainerTest()
    {
        sent.messages.clear();
        Add(std::make_unique<LocationPrototype>(), 1, kInteractive);
        Add(std::make_unique<ActivePrototype>(), 2, kInteractive);
        Add(std::make_unique<ActivePrototype>(), 3, EntityPrototype::kFlagGlobal);
        manager.LoadWorld("test");
        world = manager.GetCurrentWorld();
        storage = Create(1, 501); // a location: always in reach
        shop = Create(1, 502);
        stall = Create(2, 503);   // an interactive object, no robot near it
        crate = Create(3, 504);   // not interactive
    }
    // Clears the global pointer that DetachIsAskedOnlyInGame sets to this fixture's client, so no
    // later test sees a destroyed client.
    ~ContainerTest() override { GlobalClient = nullptr; }

    void Add(std::unique_ptr<EntityPrototype> prototype, int32_t id, uint32_t flags)
    {
        prototype->SetId(id);
        prototype->SetFlags(flags);
        manager.GetPrototypes().Store(std::move(prototype));
    }

    // The container requests sent so far: id, server id and flag.
    struct ContainerRequest {
        int message;
        int32_t serverId;
        bool flag;
    };
    // Each sent message's first byte is its id, and its body is read as a compressed server id
    // followed by one bool.
    std::vector<ContainerRequest> Requests()
    {
        std::vector<ContainerRequest> requests;
        for (const auto& message : sent.messages) {
            netkit::BitStream body = game::testing::SentRequests::Body(message);
            uint32_t serverId = 0;
            bool flag = false;
            body.ReadCompressed(serverId);
            body.Read(flag);
            requests.push_back({message[0], static_cast<int32_t>(serverId), flag});
        }
        return requests;
    }

    Entity* Create(int32_t prototypeId, int32_t serverId)
    {
        Entity* entity = world->CreateEntityById(prototypeId, 0);
        entity->SetServerId(serverId);
        return entity;
    }

    // Skips the server round trip by doing the request and its confirmation in one step, which
    // leaves the container attached.
    void Attach(Entity* entity)
    {
        container().RequestAttach(entity, 0);
        container().OnAttached(entity);
    }

    Container& container() { return interface->GetContainer(); }

    // The client owns the process's one world manager.
    Client client;
    game::testing::SentRequests sent;
    WorldManager& manager = client.worldManager;
    World* world = nullptr;
    Entity* storage = nullptr;
    Entity* shop = nullptr;
    Entity* stall = nullptr;
    Entity* crate = nullptr;
    std::unique_ptr<Interface> interface = std::make_unique<Interface>();
    Log log;
    // Declared after interface and log so it is built from both and destroyed before them.
    RecordingObserver screen{&interface->GetContainer(), "screen", log};
};

TEST_F(ContainerTest, AttachIsRequestedThenConfirmedAndRelaysTheEntitysEvents)
{
    EXPECT_EQ(container().GetState(), Container::kNone);
    container().RequestAttach(storage, 1);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].message, 205);
    EXPECT_EQ(Requests()[0].serverId, 501);
    EXPECT_TRUE(Requests()[0].flag);
    EXPECT_EQ(container().GetState(), Container::kRequested);
    EXPECT_EQ(container().GetAttachedHandle(), storage->GetHandle());

    container().OnAttached(storage);
    EXPECT_EQ(container().GetState(), Container::kAttached);
    // The entity's own event reaches the screen through the container, with its first argument 77
    // kept.
    storage->Notify(kActiveContentEntered, 77, 0);
    EXPECT_EQ(log, Log({"screen:42", "screen:7"}));
    EXPECT_EQ(screen.lastA, 77);
}

TEST_F(ContainerTest, AnEntityWithoutServerIdIsNotRequested)
{
    storage->SetServerId(0);
    container().RequestAttach(storage, 0);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(container().GetState(), Container::kNone);
}

TEST_F(ContainerTest, SecondAttachWaitsAndIsRequestedAfterTheDetachment)
{
    Attach(storage);
    container().RequestAttach(shop, 7);
    // While an entity is attached, a different entity becomes the pending one along with its
    // argument. A request for the attached entity itself is ignored, and neither call sends
    // anything.
    container().RequestAttach(storage, 9); // the attached one itself changes nothing
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(container().GetPendingHandle(), shop->GetHandle());
    EXPECT_EQ(container().GetPendingArgument(), 7);

    // Detaching sends the pending request at once, with server id 502, and clears the pending
    // slot.
    container().OnDetached();
    EXPECT_EQ(log, Log({"screen:42", "screen:43"}));
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1].serverId, 502);
    EXPECT_TRUE(Requests()[1].flag);
    EXPECT_EQ(container().GetState(), Container::kRequested);
    EXPECT_EQ(container().GetAttachedHandle(), shop->GetHandle());
    EXPECT_EQ(container().GetPendingHandle(), 0u);
}

TEST_F(ContainerTest, PendingEntityOutOfReachOrGoneIsDropped)
{
    // stall is interactive but has no robot near it, crate is not interactive, and shop is deleted
    // before the detachment. Each is dropped rather than requested, and the container ends with
    // nothing pending.
    for (Entity* pending : {stall, crate, shop}) {
        Attach(storage);
        container().RequestAttach(pending, 3);
        if (pending == shop)
            world->DeleteEntity(shop);
        container().OnDetached();
        EXPECT_EQ(Requests().size(), 1u);
        EXPECT_EQ(container().GetState(), Container::kNone);
        EXPECT_EQ(container().GetPendingHandle(), 0u);
        EXPECT_EQ(container().GetPendingArgument(), 0);
        // Cleared so each round again expects only its own attach request.
        sent.messages.clear();
    }
}

TEST_F(ContainerTest, DestroyingTheAttachedEntityEndsTheAttachment)
{
    Attach(storage);
    world->DeleteEntity(storage);
    EXPECT_EQ(container().GetState(), Container::kNone);
    EXPECT_EQ(container().GetAttachedHandle(), 0u);
    EXPECT_EQ(log, Log({"screen:42", "screen:43"}));
    // Tick frees the deleted entity; Reset afterwards must not touch the observer it already
    // dropped.
    manager.Tick(); // the entity is freed; the watcher is long gone
    container().Reset();
}

TEST_F(ContainerTest, DetachIsAskedOnlyInGame)
{
    Attach(storage);
    // With GlobalClient unset, and then with connectionState at 3, RequestDetach sends nothing and
    // the state stays attached; only state 4 sends message 206.
    container().RequestDetach(1);
    EXPECT_EQ(container().GetState(), Container::kAttached);

    GlobalClient = &client;
    client.connectionState = 3;
    container().RequestDetach(1);
    EXPECT_EQ(Requests().size(), 1u);

    client.connectionState = 4;
    container().RequestDetach(1);
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1].message, 206);
    EXPECT_EQ(Requests()[1].serverId, 501);
    EXPECT_EQ(container().GetState(), Container::kDetachRequested);
    EXPECT_EQ(log, Log({"screen:42", "screen:44"}));

    // While the detachment runs, a new attachment waits for its end.
    container().RequestAttach(shop, 0);
    EXPECT_EQ(container().GetPendingHandle(), shop->GetHandle());
    // The pending shop is requested as soon as the detachment ends.
    container().OnDetached();
    EXPECT_EQ(Requests().back().serverId, 502);
}

TEST_F(ContainerTest, ResetForgetsEverythingSilently)
{
    Attach(storage);
    container().RequestAttach(shop, 2);
    // Reset drops both the attachment and the pending entry without notifying anyone, and it
    // unregisters from the entity.
    container().Reset();
    EXPECT_EQ(container().GetState(), Container::kNone);
    EXPECT_EQ(container().GetAttachedHandle(), 0u);
    EXPECT_EQ(container().GetPendingHandle(), 0u);
    EXPECT_EQ(storage->GetObserverCount(), 0u);
    EXPECT_EQ(log, Log({"screen:42"}));
}

TEST_F(ContainerTest, DestroyedContainerTellsItsObservers)
{
    Attach(storage);
    // Destroying the interface destroys its container, which notifies its observers once more and
    // leaves both the screen and the entity unlinked.
    interface.reset();
    EXPECT_EQ(log, Log({"screen:42", "screen:0"}));
    EXPECT_EQ(screen.GetSubject(), nullptr);
    EXPECT_EQ(storage->GetObserverCount(), 0u);
}

TEST_F(ContainerTest, ReachCountsInteractiveLocationsOnly)
{
    // A location is in reach with no robot near it, and null gives false.
    EXPECT_TRUE(interface->IsInReach(storage));
    EXPECT_FALSE(interface->IsInReach(stall));
    EXPECT_FALSE(interface->IsInReach(crate));
    EXPECT_FALSE(interface->IsInReach(nullptr));
}

} // namespace
