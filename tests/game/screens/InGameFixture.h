#pragma once

#include "game/screens/LoadingSplash.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/client/LoginMessages.h"
#include "game/client/LoginRequests.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/client/Interface.h"
#include "game/screens/MenuDataLogin.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/model/GameSettings.h"
#include "game/world/WorldManager.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/support/GameTestLogin.h"
#include "tests/support/ServerMessageScript.h"
#include "tests/support/WaitFor.h"

#include "engine/math/Vec3.h"
#include "engine/platform/FileUtils.h"

#include "netkit/BitStream.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>

namespace game::testing {

// The player in game: the client on the sample resources (the game's own
// interface, prototypes and world), logged in on loopback against the
// scripted game server, which creates what the test scripted before the game
// is entered. Frames run as the main loop runs them: 40 ms of the game clock
// each, the network first, then the world's and the dialogs' ticks.
class InGameTest : public LoopbackClient {
protected:
    static constexpr uint32_t kRobot = 7;
    static constexpr uint32_t kHero = 1007;
    static constexpr uint16_t kRobotCellX = 12;
    static constexpr uint16_t kRobotCellY = 8;
    static constexpr uint32_t kHeroMoney = 1000;
    static constexpr uint32_t kQuestPrototype = 1800;

    void SetUp() override
    {
        LoopbackClient::SetUp();
        // The fixture's small interface gives way to the game's own.
        std::filesystem::remove(folder.path() + "ui/ui.xml");
        engine::FileUtils::getInstance()->setSearchPaths({folder.path(), KORVANT_RESOURCES});
        ASSERT_TRUE(StartClientSession());
        aim(server.Port());

        login.loginResponse.kind = LoginResponse::kHeroList;
        login.loginResponse.text = "hi";
        login.loginResponse.entries.push_back({"Ann", "", 5, 0, "", ""});
        login.heroResponse.kind = HeroResponse::kHeroReady;
        login.heroResponse.worldName = "Sample";
        login.heroResponse.SetStart(1000.0f, 1000.0f, 0);
        login.Play();
    }

    void TearDown() override
    {
        // The game's loading screens make the splash under this test's
        // director; it goes before that director does, as it goes with the
        // main screen in the game. A splash left behind would draw its
        // sprites with the next test's director through the dead one.
        DestroyLoadingSplash();
        LoopbackClient::TearDown();
    }

    // Places for the script: a cell of the sample world, or a slot of a
    // holder's list of a place kind (-1 any free position).
    static NewPlace At(uint16_t x, uint16_t y)
    {
        NewPlace place;
        place.cellX = x;
        place.cellY = y;
        return place;
    }
    static NewPlace In(uint32_t holder, int32_t kind = 0, int32_t slot = -1)
    {
        NewPlace place;
        place.inWorld = false;
        place.holderId = holder;
        place.kind = kind;
        place.slot = slot;
        return place;
    }

    // What the server sends after the game enter, in order, before the game
    // entered (100).
    void Script(const MessageBytes& bytes) { login.afterGameEnter.push_back(Stream(bytes)); }
    void ScriptRobot(uint32_t id, const NewPlace& place, const std::string& name = "Scout", uint32_t clanId = 0,
                     const NamedValues& variables = {})
    {
        Script(Created(id, kScout, [&](netkit::BitStream& out) {
            WriteRobotState(out, name, place, clanId, 100, variables);
        }));
    }
    void ScriptHero(uint32_t id, const NewPlace& place, uint32_t money = kHeroMoney)
    {
        Script(Created(id, kPilot, [&](netkit::BitStream& out) { WriteHeroState(out, place, money); }));
    }
    // Weapons and ammunition carry a full magazine of 50.
    void ScriptItem(uint32_t id, uint32_t prototype, const NewPlace& place, uint32_t stack = 1)
    {
        const auto* item = dynamic_cast<const ItemPrototype*>(GetPrototypeById(prototype));
        const bool loads = item
                           && (item->GetItemKind() == ItemPrototype::kWeapon
                               || item->GetItemKind() == ItemPrototype::kAmmunition);
        Script(Created(id, prototype, [&](netkit::BitStream& out) { WriteItemState(out, place, loads, 50, stack); }));
    }
    // The player's robot standing at its cell with the hero in it; the game
    // enter scripts it when the test did not.
    void ScriptPlayer(const NewPlace& robotPlace = At(kRobotCellX, kRobotCellY), uint32_t clanId = 0)
    {
        ScriptRobot(kRobot, robotPlace, "Scout", clanId);
        ScriptHero(kHero, In(kRobot));
        _playerScripted = true;
    }
    // The same with a hero of the given values.
    void ScriptPlayer(const HeroValues& hero)
    {
        ScriptRobot(kRobot, At(kRobotCellX, kRobotCellY));
        Script(Created(kHero, kPilot, [&](netkit::BitStream& out) { WriteHeroState(out, In(kRobot), hero); }));
        _playerScripted = true;
    }

    // A quest of the sample set's one quest prototype in the hero's list.
    void ScriptQuest(uint32_t id, const std::string& title, const std::string& text)
    {
        Script(Created(id, kQuestPrototype, [&](netkit::BitStream& out) {
            WriteActiveState(out, "", In(kHero));
            BitStreamWriteString(out, title);
            BitStreamWriteString(out, text);
        }));
    }

    // The login as the login screen plays it, then the game enter; true once
    // the game is entered and "Game" is open.
    bool EnterGame()
    {
        if (!_playerScripted)
            ScriptPlayer();
        login.afterGameEnter.push_back(GameEntered(kHero));

        LoginCredentials account;
        account.login = "player1";
        account.passwordDigest = "1d915844727d7e491b3574103a8df00a";
        if (!connect())
            return false;
        SendLoginRequest(account);
        const LoginResponse& shown = DlgWrk::MenuDataLoginInstance->lastResponse;
        if (!pumpUntil([&] { return client().connectionState == 2; }) || shown.entries.empty())
            return false;
        SendLoginHero(shown.entries[0]);
        if (!pumpUntil([&] { return client().connectionState == 3; }) || !ResetGameView(0))
            return false;
        SendGameEnter();
        return FramesUntil([&] { return client().connectionState == 4 && dialogs().IsOpen("Game"); });
    }

    // The player's robot moved into the city, whose screen opens; true once
    // it is open and everything sent before has been handled.
    bool EnterCity(uint32_t city)
    {
        EntityReplacedMessage replaced;
        replaced.entityId = kRobot;
        replaced.place.container = city;
        replaced.place.kind = 0;
        replaced.place.slot = -1;
        Send(replaced);
        return FramesUntil([&] { return dialogs().IsOpen("Location"); }) && Settle();
    }

    // One frame of the main loop.
    void Frame()
    {
        UpdateClient(0.04f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    template <class Done>
    bool FramesUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(15))
    {
        return engine::testing::waitFor(done, [this] { Frame(); }, deadline);
    }

    // A message of the server to the client, written by its record or whole.
    template <typename Record>
    void Send(const Record& record)
    {
        netkit::BitStream out;
        record.Write(out);
        server.Send(out, address);
    }
    void SendBytes(const MessageBytes& bytes) { server.Send(Stream(bytes), address); }
    // Frames until everything the server sent so far has been handled: a
    // server text (51) of its own goes last and is waited for.
    bool Settle()
    {
        const std::string marker = "settled " + std::to_string(++_settles);
        server.Send(GameTestLogin::ServerText(marker), address);
        return FramesUntil([&] { return client().serverText == marker; });
    }

    // Escape pressed and released as the main screen hands it on: to the
    // first open dialog of the Escape list, else as any key.
    void EscapeAsTheMainScreenSendsIt()
    {
        constexpr int32_t kEscape = 6;
        for (uint32_t event : {kEventKeyDown, kEventKeyUp}) {
            if (DialogItem* root = dialogs().FindEscapeDialogRoot())
                root->Call(event, kEscape, 0);
            else
                dialogs().OnKey(event, kEscape);
        }
    }

    // The shipped texts of a language over the ones loaded, as a player of
    // that language reads them.
    void ReadTexts(const std::string& language)
    {
        tinyxml2::XMLDocument texts;
        const std::string path = std::string(KORVANT_RESOURCES) + "ui/localization/" + language + ".xml";
        ASSERT_EQ(texts.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << path;
        dialogs().GetLocalization().Load(texts);
    }

    Entity* Find(uint32_t serverId) { return client().worldManager.FindEntityById(serverId); }
    // The volume a sound at the place is played at: the sound volume, faded
    // to nothing at 6,000 units from the camera's eye.
    float HeardVolume(const engine::Vec3& place)
    {
        const float* eye = client().interface.camera.eye;
        const engine::Vec3 offset(place.x - eye[0], place.y - eye[1], place.z - eye[2]);
        const float distance = std::sqrt(offset.dot(offset));
        return (1.0f - std::min(distance, 6000.0f) / 6000.0f) * static_cast<float>(client().settings.soundVolume)
               / 100.0f;
    }
    DialogManager& dialogs() { return client().dialogManager; }
    // The open dialog's root, null while it is closed.
    DialogItem* Root(const std::string& dialog)
    {
        DialogInfo* info = dialogs().GetDialogInfo(dialog);
        return info ? info->openRoot : nullptr;
    }
    // The item down the path of child names from the open dialog's root.
    DialogItem* ItemOf(const std::string& dialog, std::initializer_list<const char*> path)
    {
        DialogItem* item = Root(dialog);
        for (const char* name : path) {
            if (!item)
                return nullptr;
            item = item->FindChild(name);
        }
        return item;
    }

    static netkit::BitStream Stream(const MessageBytes& bytes)
    {
        return netkit::BitStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    GameTestLogin login{server};

private:
    bool _playerScripted = false;
    int _settles = 0;
};

} // namespace game::testing
