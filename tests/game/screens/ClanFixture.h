/*
 * A fixture on top of InGameTest that builds clan messages as bytes for the scripted server and
 * enters the game already in clan 3. Outer carries a clan's id, name and icon. Inner carries its
 * members, wars and unions, and RobotJoins changes the robot's clan field. EnterInClan scripts
 * these three after the player and before EnterGame. The other helpers open dialogs, click
 * buttons, read and choose list rows, test whether items are shown or usable, read the chat
 * requests the client sent, and encode a small picture.
 */
#pragma once

#include "game/client/ClanMessages.h"
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/model/Robot.h"
#include "game/world/Clan.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogText.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/support/ReadFile.h"

#include "engine/renderer/Image.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {

// The player in game with the clans the test announces: the robot is
// "Scout", the member record the clan screens look for.
class ClanInGame : public InGameTest {
protected:
    static constexpr int32_t kOwnClan = 3;

    // A member is online and not a leader unless the test says otherwise.
    struct Member {
        std::string name;
        int32_t number = 0;
        bool online = true;
        bool leader = false;
    };

    // The icon is empty unless given.
    static MessageBytes Outer(int32_t id, const std::string& name, std::vector<uint8_t> icon = {})
    {
        ClanOuterMessage outer;
        outer.clanId = id;
        outer.name = name;
        outer.icon = std::move(icon);
        return BytesOf(outer);
    }
    static MessageBytes Inner(int32_t id, const std::vector<Member>& members, std::vector<int32_t> wars = {},
                              std::vector<int32_t> unions = {})
    {
        ClanInnerMessage inner;
        inner.clanId = id;
        for (const Member& member : members) {
            auto record = std::make_unique<ClanMember>();
            record->name = member.name;
            record->number = member.number;
            // The record takes online and leader as the numbers 1 and 0.
            record->online = member.online ? 1 : 0;
            record->leader = member.leader ? 1 : 0;
            inner.members.push_back(std::move(record));
        }
        inner.wars = std::move(wars);
        inner.unions = std::move(unions);
        return BytesOf(inner);
    }
    // 1: the robot's clan changes to the id.
    static MessageBytes RobotJoins(int32_t clanId)
    {
        EntityChangedMessage changed;
        changed.entityId = kRobot;
        // The new clan value goes into a stream of its own, which Write receives under
        // Robot::kParamClan for entity kRobot.
        netkit::BitStream fields;
        fields.WriteCompressed(static_cast<uint32_t>(clanId));
        netkit::BitStream out;
        changed.Write(out, Robot::kParamClan, 0, &fields);
        return BytesOf(out);
    }

    // The player scripted in clan 3 ("Hawks") with the members given, the
    // game entered.
    bool EnterInClan(const std::vector<Member>& members, std::vector<int32_t> wars = {},
                     std::vector<int32_t> unions = {})
    {
        ScriptPlayer();
        Script(Outer(kOwnClan, "Hawks"));
        Script(Inner(kOwnClan, members, std::move(wars), std::move(unions)));
        Script(RobotJoins(kOwnClan));
        return EnterGame();
    }

    Clan* ClanOf(int32_t id) { return client().worldManager.GetClans().Find(id); }

    // The dialog opened as the HUD's button opens it.
    bool Open(const char* dialog)
    {
        // Succeeds only if the open call succeeds and the dialog's root can then be found.
        return dialogs().OpenDialog(dialog) && Root(dialog) != nullptr;
    }

    void Click(DialogItem* item)
    {
        // A null item, or one that is not a button, fails the assertion. In a void helper, ASSERT
        // returns from the helper, not from the test.
        DialogButton* button = item ? item->AsButton() : nullptr;
        ASSERT_NE(button, nullptr);
        PointerEvent pointer;
        // Sends a left-button-up event with a default pointer, passing the pointer's address
        // through the intptr_t argument.
        button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
    static DialogList* ListOf(DialogItem* item)
    {
        // Checks the item's kind before the static_cast, and yields null for anything that is not
        // a list.
        return item && item->GetType() == DialogItem::kKindList ? static_cast<DialogList*>(item) : nullptr;
    }
    static std::vector<std::string> Rows(DialogItem* item)
    {
        std::vector<std::string> rows;
        if (DialogList* list = ListOf(item)) {
            for (int32_t i = 0; i < list->GetRowCount(); ++i)
                rows.push_back(list->GetRowText(i));
        }
        return rows;
    }
    // The rows without the breaks that word wrap put in.
    static std::vector<std::string> Unwrapped(std::vector<std::string> rows)
    {
        for (std::string& row : rows) {
            // Removes each two-character pair of a backslash and n, which is not a newline. The
            // search resumes at the same spot, so adjacent pairs go too: "a\\n\\nb" becomes "ab".
            for (size_t at = row.find("\\n"); at != std::string::npos; at = row.find("\\n", at))
                row.erase(at, 2);
        }
        return rows;
    }
    // Chooses the row as a click on it does.
    void ChooseRow(DialogItem* item, int32_t index)
    {
        DialogList* list = ListOf(item);
        ASSERT_NE(list, nullptr);
        // The index must lie below the row count; otherwise the helper fails before clicking.
        ASSERT_LT(index, list->GetRowCount());
        // A click on the chosen row would let it go.
        if (list->GetSelected() != index)
            Click(list->GetRowButton(index));
        ASSERT_EQ(list->GetSelected(), index);
    }
    static std::string Text(DialogItem* item)
    {
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    static bool Shown(const DialogItem* item)
    {
        // Shown means the hidden flag is clear and IsVisible holds.
        return item && (item->flags & DialogItem::kFlagHidden) == 0 && item->IsVisible();
    }
    static bool Usable(const DialogItem* item) { return Shown(item) && item->IsEnabled(); }

    // The chat lines the client sent on a channel, in order.
    std::vector<std::string> ChatSent(uint8_t channel) const
    {
        std::vector<std::string> lines;
        // Only messages that decode as a ChatRequest on the given channel are kept, in the order
        // the server stored them.
        for (const GameTestServer::Message& message : server.MessagesWithId(ChatRequest::kId)) {
            ChatRequest request;
            if (message.Read(request) && request.channel == channel)
                lines.push_back(request.text);
        }
        return lines;
    }
    bool WaitForChat(size_t count)
    {
        // Counts chat requests on every channel, not just one.
        return server.WaitForCount(ChatRequest::kId, count);
    }

    // An encoded picture of width by height pixels of one colour.
    static std::vector<uint8_t> Jpeg(int width, int height, const std::string& folder)
    {
        // Four bytes per pixel: 32 by 32 gives 4096 bytes.
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = 200;
            // Green varies with the byte offset modulo 251, so the pixels are not all equal.
            pixels[i + 1] = static_cast<unsigned char>(i % 251);
            pixels[i + 2] = 40;
            pixels[i + 3] = 255;
        }
        engine::Image image;
        const std::string path = folder + "made.jpg";
        // An empty vector means the image could not be made or saved.
        if (!image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height)
            || !image.saveToFile(path))
            return {};
        const std::string bytes = engine::testing::readFile(path);
        // Removes the file so that it does not appear in the folder the icon dialog lists, which
        // is this same folder in the clan screen tests.
        std::filesystem::remove(path);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

} // namespace game::testing
