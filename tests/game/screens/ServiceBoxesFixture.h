/*
 * Fixture for screens reached in a city. ScriptCity scripts a town entity whose last field carries
 * the offered services, and EnterCity sends a replacement that moves the player's robot into that
 * town and waits for the Location dialog. EnterGameInCity chains the two, and it needs the
 * scripting to come before entry. The remaining helpers click items by a local id under a dialog's
 * root, render list rows with their selectability, push hero insurance changes, and drive frames
 * through Until, which also runs queued commands.
 */
#pragma once

#include "game/client/EntityMessages.h"
#include "game/client/RequestSenders.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "game/model/Hero.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogText.h"
#include "tests/game/screens/InGameFixture.h"

#include <chrono>
#include <string>

namespace game::testing {

inline constexpr uint32_t kCity = 60;
// Together 0x88, written as the city's last compressed field.
inline constexpr uint32_t kInsuranceAndTeleport = 0x8 | 0x80;

// The player in game; with EnterCity its robot stands in a city that offers
// insurance and a teleport.
class ServiceBoxes : public InGameTest {
protected:
    void TearDown() override
    {
        // The tap may capture test state, so it is cleared before the base teardown.
        SetRequestTap({});
        InGameTest::TearDown();
    }

    void ScriptCity()
    {
        Script(game::testing::Created(kCity, game::testing::kTown, [&](netkit::BitStream& out) {
            game::testing::WriteActiveState(out, "Avalon", At(20, 20));
            BitStreamWriteString(out, "Welcome");
            // These two zero values and the service mask follow the welcome text in this order.
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(kInsuranceAndTeleport);
        }));
    }

    bool EnterCity()
    {
        EntityReplacedMessage replaced;
        replaced.entityId = kRobot;
        // The robot moves into the city's container with kind 0 and slot -1.
        replaced.place.container = kCity;
        replaced.place.kind = 0;
        replaced.place.slot = -1;
        SendBytes(game::testing::BytesOf(replaced));
        // False if Location never opens; Settle then lets the messages still pending be processed.
        return FramesUntil([&] { return dialogs().IsOpen("Location"); }) && Settle();
    }

    bool EnterGameInCity()
    {
        ScriptCity();
        ScriptPlayer();
        // Short-circuiting skips EnterCity when entering the game fails.
        return EnterGame() && EnterCity();
    }

    static void LeftUp(DialogItem* item)
    {
        ASSERT_NE(item, nullptr);
        PointerEvent pointer;
        item->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
    void ClickLocal(const char* dialog, int32_t localId)
    {
        DialogItem* root = Root(dialog);
        // Local ids are offsets from the dialog root's id; a missing dialog fails with its name.
        ASSERT_NE(root, nullptr) << dialog;
        LeftUp(dialogs().FindItem(root->id + localId));
    }
    void SelectRow(DialogList* list, int32_t row)
    {
        ASSERT_NE(list, nullptr);
        LeftUp(list->GetRowButton(row));
    }

    // The hero's insurance (and the price mark) as the server changes them.
    void SendInsurance(uint8_t insurance, uint8_t mark)
    {
        EntityChangedMessage changed;
        changed.entityId = kHero;
        netkit::BitStream fields;
        fields.WriteBits(&insurance, 8);
        fields.WriteBits(&mark, 8);
        netkit::BitStream out;
        // The two 8-bit fields follow the parameter range kInsurance to kMark, in that order.
        changed.Write(out, Hero::kInsurance, Hero::kMark, &fields);
        server.Send(out, address);
    }

    std::string Rows(DialogList* list)
    {
        if (!list)
            return "(none)";
        std::string rows;
        for (int32_t i = 0; i < list->GetRowCount(); ++i)
            rows += list->GetRowText(i) + (list->rows[static_cast<size_t>(i)].selectable ? "+" : "-") + ";";
        return rows;
    }
    std::string Text(DialogItem* item)
    {
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    // Set by a window fixture before its base SetUp, so that Until also ticks the scheduler.
    bool inWindow = false;

    std::string Loc(const char* key) { return dialogs().GetLocalization().Get(key); }

    // Frames as the main loop runs them, with the commands the buttons
    // queued and, in a window, the director's scheduler, which completes the
    // world's background work.
    template <class Done>
    bool Until(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(15))
    {
        return FramesUntil(
            [&] {
                // Commands the clicks queued run on every frame before the check, so their effects
                // can satisfy done.
                ExecuteCommandBuffer();
                if (inWindow)
                    engine::Director::getInstance()->getScheduler()->update(0.04f);
                return done();
            },
            deadline);
    }
};

} // namespace game::testing
