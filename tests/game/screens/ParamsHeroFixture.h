/*
 * Gives the hero parameter tests one fixture. EnterWith scripts the player's hero and enters the
 * game, OpenHero opens the screen, and lookups walk named paths under its MainPanel. Changes reach
 * the client as server messages built here: entity field changes, variables and a premium system
 * line. What the client sends back is read from the server's received chat requests or from the
 * client's chat store.
 */
#pragma once

// The hero parameters screen and the premium purchase in game: the hero's
// values come from the test server's messages, the points, names and
// purchases the player sends are read back by the server with the shared
// readers.

#include "game/base/StringHash.h"
#include "game/client/ChatMessages.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/RequestRecords.h"
#include "game/model/Hero.h"
#include "game/screens/ParamsHeroScreen.h"
#include "game/screens/ParamsPanels.h"
#include "game/ui/ChatStore.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogProgress.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/client/Interface.h"
#include "game/ui/TextMarkup.h"
#include "tests/game/screens/InGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::testing {

class ParamsHeroInGame : public InGameTest {
protected:
    // These are bits of the entity-changed mask. ChangeHero writes free points, the lower bit,
    // before shield.
    static constexpr uint32_t kShieldBit = 0x40000;
    static constexpr uint32_t kFreePointsBit = 0x100;
    static constexpr int32_t kPremiumGranted = 127;

    void SetUp() override
    {
        InGameTest::SetUp();
        // The screen's fixed texts as a player reads them in Russian.
        if (!HasFatalFailure())
            ReadTexts("ru");
    }

    // The player's robot with a hero of these values; the game entered.
    bool EnterWith(const HeroValues& values)
    {
        ScriptPlayer(values);
        return EnterGame();
    }
    bool OpenHero()
    {
        return dialogs().OpenDialog("ParamsHero") && Root("ParamsHero") != nullptr;
    }

    DialogItem* Part(std::initializer_list<const char*> path)
    {
        DialogItem* item = ItemOf("ParamsHero", {"MainPanel"});
        // A missing name turns every later step into null, so a bad path gives null rather than a
        // crash.
        for (const char* name : path)
            item = item ? item->FindChild(name) : nullptr;
        return item;
    }
    std::string Shown(std::initializer_list<const char*> path)
    {
        DialogItem* item = Part(path);
        // Markup is stripped from the shown text. "(none)" marks a missing or non-text item, which
        // is not the same as an empty text.
        return item && item->AsText() ? StripTextMarkup(item->AsText()->GetShownText()) : "(none)";
    }
    std::string Source(std::initializer_list<const char*> path)
    {
        DialogItem* item = Part(path);
        return item && item->AsText() ? item->AsText()->GetSourceText() : "(none)";
    }
    std::string Skill(const char* line) { return Shown({"Skill", line}); }
    static bool Visible(const DialogItem* item)
    {
        // Looks only at the item's own hidden flag, and null counts as not visible.
        return item && (item->flags & DialogItem::kFlagHidden) == 0;
    }

    void Click(DialogItem* item)
    {
        DialogButton* button = item ? item->AsButton() : nullptr;
        // A failed assert returns from Click only, and the calling test goes on unless it checks
        // for a fatal failure.
        ASSERT_NE(button, nullptr);
        PointerEvent pointer;
        button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
    void Press(const char* button, int times = 1)
    {
        const std::string name(button);
        // A name ending in Inc lives under SkillInc and any other under SkillDec, with times
        // repeating the click.
        const char* group = name.ends_with("Inc") ? "SkillInc" : "SkillDec";
        for (int i = 0; i < times; ++i)
            Click(Part({group, button}));
    }

    // 103 for the hero: free points (raw 8 bits) and shield (plain 16).
    void ChangeHero(uint8_t freePoints, uint16_t shield)
    {
        EntityChangedMessage changed;
        changed.entityId = kHero;
        netkit::BitStream fields;
        fields.Write(freePoints);
        fields.Write(shield);
        netkit::BitStream out;
        // Both mask bits go with the field stream, sent by the server straight to the client's
        // address.
        changed.Write(out, kFreePointsBit | kShieldBit, 0, &fields);
        server.Send(out, address);
    }
    void SetHeroVariable(const char* name, int32_t value)
    {
        VariableChangedMessage variable;
        variable.entityId = kHero;
        // Variables are keyed by the hash of their name.
        variable.nameHash = StringHash(name);
        variable.value = value;
        Send(variable);
    }
    // The server's system message 127: premium time granted in hours.
    void GrantPremiumHours(int32_t hours)
    {
        ChatLineMessage message;
        message.senderId = kRobot;
        message.line.kind = ChatMessage::kSystem;
        message.line.channel = 3;
        // System code 127 carries the hours in systemA, on channel 3, with the robot as sender.
        message.line.systemCode = kPremiumGranted;
        message.line.systemA = hours;
        Send(message);
    }

    std::vector<std::string> ChatSent(uint8_t channel) const
    {
        std::vector<std::string> lines;
        for (const GameTestServer::Message& message : server.MessagesWithId(ChatRequest::kId)) {
            ChatRequest request;
            // Messages that fail to read are skipped, and the rest keep the order they were
            // received in.
            if (message.Read(request) && request.channel == channel)
                lines.push_back(request.text);
        }
        return lines;
    }
    bool ChatShows(const std::string& text)
    {
        // Matches any substring in every stored chat line.
        for (const ChatStore::Line& line : client().interface.chatStore.GetLines()) {
            if (line.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // A null result from Find stays null after the static_cast, and the cast assumes the found
    // entity is a Hero.
    Hero* TheHero() { return static_cast<Hero*>(Find(kHero)); }
};

} // namespace game::testing
