#pragma once

#include "game/base/RandomRange.h"
#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/ActivePrototype.h"
#include "game/model/HeroPrototype.h"
#include "game/model/PersonPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/SoundPlayer.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "tests/support/RecordingEntity.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/ScopedEnvironment.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace object_model_testing {

using game::testing::EntityEventRecord;

// A person or robot prototype that reads the active body only: the person's
// and robot's own fields have readers of their own.
template <typename Prototype>
class ActiveBodyPrototype : public Prototype {
public:
    bool ReadFromFile(FileBuffer& file) override { return ActivePrototype::ReadFromFile(file); }
};

// The fixture's client as the game's client while the scope lives: its
// interface knows the player's hero, its settings are the user's.
struct ClientScope {
    explicit ClientScope(Client& fixtureClient)
        : client(fixtureClient)
    {
        GlobalClient = &client;
    }
    ~ClientScope() { GlobalClient = nullptr; }
    Client& client;
};

// A loaded world with prototypes made from records of the prototype file,
// a resource registry with named sounds, the sound player recording, and
// the shared generator reset.
class ObjectModelTest : public ::testing::Test {
protected:
    // The prototype of the player's hero.
    static constexpr uint32_t kPilot = 3990;

    ObjectModelTest()
    {
        ResetRandomRange();
        manager.LoadWorld("test");
        world = manager.GetCurrentWorld();
        SetResourceRegistry(&registry);
        for (const char* sound : {"shot", "hit", "death", "step", "idle", "work"})
            registry.GetSounds().Add(sound);
        SoundPlayer::GetInstance()->Enable(false);
        SoundPlayer::GetInstance()->SetRecorder(&sounds);
    }

    ~ObjectModelTest() override
    {
        SetResourceRegistry(nullptr);
        SoundPlayer::DestroyInstance();
    }

    // Reads the record's body (written as the writer's class) into a new
    // prototype of type P and stores it.
    template <typename P>
    const P* AddAs(const PrototypeRecord& record, const std::string& writerClass)
    {
        PrototypeRecord written = record;
        written.className = writerClass;
        ByteWriter out;
        std::string error;
        EXPECT_TRUE(WritePrototypeRecord(written, out, error)) << error;
        FileBuffer file;
        const std::vector<uint8_t>& bytes = out.Bytes();
        // Past the kind code: the prototype reads its body.
        EXPECT_TRUE(file.Assign(bytes.data() + 4, bytes.size() - 4));
        auto prototype = std::make_unique<P>();
        prototype->ReadFromFile(file);
        const P* stored = prototype.get();
        manager.GetPrototypes().Store(std::move(prototype));
        return stored;
    }

    const ActivePrototype* AddActive(const PrototypeRecord& record)
    {
        return AddAs<ActivePrototype>(record, "Active");
    }
    const PersonPrototype* AddPerson(const PrototypeRecord& record)
    {
        return AddAs<ActiveBodyPrototype<PersonPrototype>>(record, "Active");
    }
    const RobotPrototype* AddRobot(const PrototypeRecord& record)
    {
        return AddAs<ActiveBodyPrototype<RobotPrototype>>(record, "Active");
    }
    // Records of classes the writer knows, through the store's own reader.
    void AddRecords(const std::vector<PrototypeRecord>& records)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildPrototypeFile(records, bytes, error)) << error;
        FileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        manager.GetPrototypes().Read(file);
    }

    template <typename T>
    T* Create(const EntityPrototype* prototype)
    {
        Entity* entity = world->CreateEntity(prototype, 0);
        EXPECT_NE(entity, nullptr);
        return static_cast<T*>(entity);
    }

    std::vector<SoundPlayer::PlayedSound>& Sounds() { return sounds; }

    // A robot of the prototype with the interface's hero in it: the player's
    // robot.
    Active* MakePlayerRobot(ClientScope& scope, const EntityPrototype* robotPrototype, int32_t serverId)
    {
        const EntityPrototype* heroPrototype = GetPrototypeById(kPilot);
        if (!heroPrototype)
            heroPrototype = AddAs<ActiveBodyPrototype<HeroPrototype>>(PrototypeRecord("Hero", kPilot, "Pilot"), "Active");
        Active* robot = Create<Active>(robotPrototype);
        robot->SetServerId(serverId);
        Active* hero = Create<Active>(heroPrototype);
        ItemPlace inRobot;
        inRobot.container = robot->GetHandle();
        hero->SetPlace(inRobot);
        scope.client.interface.SetHeroHandle(hero->GetHandle());
        return robot;
    }

    // The entities the world creates while the action runs.
    std::vector<Entity*> CreatedDuring(const std::function<void()>& action)
    {
        std::vector<Entity*> created;
        std::vector<std::string> log;
        game::testing::RecordingObserver observer(world, "world", log);
        observer.action = [&](int event) {
            if (event == kWorldEntityCreated)
                created.push_back(reinterpret_cast<Entity*>(observer.lastA));
        };
        action();
        return created;
    }

    // The sound player starts on OpenAL's null output: no sound card needed.
    engine::testing::ScopedEnvironment soundOutput{"ALSOFT_DRIVERS", "null"};
    // Made before the fixture's world manager, which is thereby the
    // process-wide one that entity handles are looked up in; the game's
    // client only inside a ClientScope.
    Client client;
    WorldManager manager;
    World* world = nullptr;
    ResourceRegistry registry;
    std::vector<SoundPlayer::PlayedSound> sounds;
};

} // namespace object_model_testing
