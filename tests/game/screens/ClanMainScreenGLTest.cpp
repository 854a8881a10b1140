/*
 * Runs the clan main screen in the engine's window. While a test runs, the process's current
 * folder is a temp folder holding candidate icon files. One test creates a clan: names are checked
 * locally, a valid one goes out as "/cc name" on chat channel 5, and the clan shows once the
 * server answers. Another lists the icon files, lets Set upload only a 32 by 32 picture of at most
 * 2048 bytes, and checks that server icons update the clan's texture in place. A third checks that
 * cancel sends nothing.
 */
#include "game/base/FormatChecked.h"
#include "game/base/StartupValues.h"
#include "game/world/Clan.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogTextField.h"
#include "game/client/Interface.h"
#include "engine/renderer/Texture2D.h"
#include "tests/game/screens/ClanFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using game::testing::ClanInGame;

namespace {

// The clan screen in the engine's window: the name field and the icon
// pictures need it. The icon files lie in a folder of the test's own, the
// process's current folder while the test runs.
class ClanMainScreenGL : public game::testing::InWindow<ClanInGame> {
protected:
    void SetUp() override
    {
        InWindow::SetUp();
        if (!Ready())
            return;
        // Saved only after Ready succeeds, so TearDown restores the folder only when it was
        // changed.
        savedFolder = std::filesystem::current_path();
        std::filesystem::current_path(icons.path());
    }
    void TearDown() override
    {
        if (!savedFolder.empty())
            std::filesystem::current_path(savedFolder);
        InWindow::TearDown();
    }

    DialogItem* Item(const char* name) { return ItemOf("ClanMain", {"MainPanel", name}); }
    DialogItem* IconPanel(const char* name) { return ItemOf("ClanMain", {"MainPanel", "DialogSetIcon", name}); }
    std::string Loc(const char* key) { return dialogs().GetLocalization().Get(key); }
    DialogTextField* NameField()
    {
        DialogItem* item = Item("EnterClanName");
        return item ? item->AsTextField() : nullptr;
    }
    DialogImage* Icon()
    {
        DialogItem* item = Item("ClanIcon");
        return item ? item->AsImage() : nullptr;
    }
    void WriteIcon(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The temporary stream writes and closes within this one statement.
        std::ofstream(icons.path() + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    engine::testing::TempDir icons;
    std::filesystem::path savedFolder;
};

TEST_F(ClanMainScreenGL, ANameThatPassesTheRuleIsSentAsTheCreateCommand)
{
    ASSERT_TRUE(EnterGame());
    // This server asks nothing of a clan's founder.
    GameSettings& settings = client().worldManager.GetGameSettings();
    // Changed before the screen opens, so the screen reads these values when it is built.
    settings.serverWordB = 0;
    settings.serverWordD = 0;
    ASSERT_TRUE(Open("ClanMain"));
    // The rows are compared without wrap breaks. The last row states the name rule of 2 to 20
    // characters, the same rule the wrong-name line quotes.
    EXPECT_EQ(Unwrapped(Rows(Item("ClanList"))),
              (std::vector<std::string>{FormatChecked(Loc("clan_enter_name"), Loc("clan_create_color_good"), 0u,
                                                      Loc("clan_create_color_good"), 0u),
                                        Loc("clan_create_can"), FormatChecked(Loc("clan_create_name_info"), 2, 20)}));
    EXPECT_TRUE(Usable(Item("CreateClan")));
    ASSERT_TRUE(Usable(Item("EnterClanName")));
    EXPECT_FALSE(Shown(Item("ClanName")));
    ASSERT_NE(NameField(), nullptr);
    ASSERT_NE(NameField()->GetInput(), nullptr);

    // A wrong name: a local line on the clan channel, the field keeps the
    // focus, nothing goes out.
    const size_t lines = client().interface.chatMessages.size();
    // A name with a space, a one-letter name and one in Cyrillic letters are each refused.
    for (const char* wrong : {"Red Hawks", "R", "Ястребы"}) {
        NameField()->SetText(wrong);
        Click(Item("CreateClan"));
        ASSERT_EQ(client().interface.chatMessages.size(), lines + 1) << wrong;
        const ChatMessage& line = client().interface.chatMessages.back();
        EXPECT_EQ(line.channel, 5);
        EXPECT_EQ(line.text, FormatChecked(Loc("chat_clan_wrong_name"), 2, 20));
        EXPECT_EQ(dialogs().focusedId, Item("EnterClanName")->id);
        // Removing the local line keeps the count at lines for the next name.
        client().interface.chatMessages.pop_back();
    }

    NameField()->SetText("Hawks");
    Click(Item("CreateClan"));
    ChatRequest sent;
    ASSERT_TRUE(server.WaitForRequest(sent));
    EXPECT_EQ(sent.text, "/cc Hawks");
    EXPECT_EQ(sent.channel, 5);
    EXPECT_FALSE(sent.speaks);
    // After settling, the list of sent chat requests shows that exactly one went out.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ChatSent(5), (std::vector<std::string>{"/cc Hawks"}));

    // The server's answer: the robot is in the new clan, led by the player.
    SendBytes(Outer(kOwnClan, "Hawks"));
    SendBytes(Inner(kOwnClan, {{"Scout", 1, true, true}}));
    SendBytes(RobotJoins(kOwnClan));
    ASSERT_TRUE(FramesUntil([&] { return Text(Item("ClanName")) == "Hawks"; }));
    EXPECT_FALSE(Shown(Item("EnterClanName")));
    EXPECT_TRUE(Usable(Item("DestroyClan")));
}

TEST_F(ClanMainScreenGL, OnlyA32By32PictureOfAtMost2048BytesIsUploadedAndTheServersIconShows)
{
    // The pictures are made in the icon folder and then removed from it, so only the files written
    // below are listed.
    const std::vector<uint8_t> fits = Jpeg(32, 32, icons.path());
    const std::vector<uint8_t> wide = Jpeg(33, 32, icons.path());
    ASSERT_FALSE(fits.empty());
    ASSERT_LE(fits.size(), 2048u);
    ASSERT_LE(wide.size(), 2048u);
    std::vector<uint8_t> padded = fits;
    // Bytes after the picture's end: it still decodes, but is too long.
    padded.resize(2049, 0);
    WriteIcon("a_fits.jpg", fits);
    WriteIcon("b_wide.JPG", wide);
    WriteIcon("c_long.jpg", padded);
    WriteIcon("d_broken.jpg", std::vector<uint8_t>(fits.begin(), fits.begin() + 40));
    WriteIcon("notes.txt", fits);
    // Four rows are expected: the .txt file and the folder named like a picture are not listed,
    // while the upper-case .JPG is.
    std::filesystem::create_directory(icons.path() + "e_folder.jpg");

    ASSERT_TRUE(EnterInClan({{"Scout", 1, true, true}, {"Ann", 2, true, false}}));
    ASSERT_TRUE(Open("ClanMain"));
    EXPECT_EQ(Icon()->GetSpriteNames(), "");
    Click(Item("SetIconClan"));
    ASSERT_TRUE(Usable(Item("DialogSetIcon")));
    EXPECT_EQ(Rows(Item("ClanList")),
              (std::vector<std::string>{"a_fits.jpg", "b_wide.JPG", "c_long.jpg", "d_broken.jpg"}));
    // No row is chosen yet, so Set is disabled.
    EXPECT_FALSE(IconPanel("IconSet")->IsEnabled());

    // None of these is offered, and none is sent when asked.
    for (int32_t row : {1, 2, 3}) {
        // Rows 1 to 3 are the wide, the overlong and the cut-off picture. Each leaves Set disabled
        // and the icon without its own texture.
        ChooseRow(Item("ClanList"), row);
        EXPECT_FALSE(IconPanel("IconSet")->IsEnabled()) << row;
        EXPECT_FALSE(Icon()->HasOwnTexture()) << row;
        // Clicking the disabled Set neither closes the panel nor sends anything.
        Click(IconPanel("IconSet"));
        EXPECT_TRUE(Shown(Item("DialogSetIcon"))) << row;
    }
    // A member message while choosing leaves the files listed.
    ClanMemberAddedMessage joined;
    joined.clanId = kOwnClan;
    joined.member.name = "Bob";
    Send(joined);
    ASSERT_TRUE(Settle());
    // The list still shows the four files, not the members.
    EXPECT_EQ(Rows(Item("ClanList")).size(), 4u);

    ChooseRow(Item("ClanList"), 0);
    EXPECT_TRUE(IconPanel("IconSet")->IsEnabled());
    ASSERT_TRUE(Icon()->HasOwnTexture());
    ASSERT_EQ(Icon()->GetImages().Size(), 1u);
    Click(IconPanel("IconSet"));
    SetClanIconRequest upload;
    ASSERT_TRUE(server.WaitForRequest(upload));
    EXPECT_EQ(upload.icon, fits);
    EXPECT_FALSE(Shown(Item("DialogSetIcon")));
    // Once sent, the panel closes and the list shows the three members again: Scout, Ann and Bob.
    EXPECT_EQ(Rows(Item("ClanList")).size(), 3u);
    ASSERT_TRUE(Settle());
    // Exactly one upload after settling, although rows were chosen and Set was clicked before.
    EXPECT_EQ(server.MessagesWithId(SetClanIconRequest::kId).size(), 1u);

    // The server takes it: the clan's icon is the picture.
    ClanIconMessage icon;
    icon.clanId = kOwnClan;
    icon.icon = upload.icon;
    Send(icon);
    // The clan's icon sprite is named after clan id 3.
    ASSERT_TRUE(FramesUntil([&] { return Icon()->GetSpriteNames() == "textures/icons/clan/3"; }));
    Clan* own = ClanOf(kOwnClan);
    ASSERT_NE(own, nullptr);
    engine::Texture2D* shown = own->GetIconTexture();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getPixelsWide(), 32);

    // A new icon changes the texture every picture of the clan already
    // shows; a picture that does not decode leaves it.
    icon.icon = Jpeg(16, 16, icons.path());
    Send(icon);
    ASSERT_TRUE(Settle());
    // The clan keeps the same texture object, now 16 wide. The undecodable bytes that follow leave
    // it at 16.
    EXPECT_EQ(own->GetIconTexture(), shown);
    EXPECT_EQ(shown->getPixelsWide(), 16);
    icon.icon = {1, 2, 3};
    Send(icon);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(own->GetIconTexture(), shown);
    EXPECT_EQ(shown->getPixelsWide(), 16);
}

TEST_F(ClanMainScreenGL, TheCancelLeavesTheFilesAndSendsNothing)
{
    WriteIcon("a_fits.jpg", Jpeg(32, 32, icons.path()));
    ASSERT_TRUE(EnterInClan({{"Scout", 1, true, true}}));
    ASSERT_TRUE(Open("ClanMain"));
    Click(Item("SetIconClan"));
    ChooseRow(Item("ClanList"), 0);
    EXPECT_TRUE(IconPanel("IconSet")->IsEnabled());
    // Cancel closes the panel and shows the member list again, with one row naming Scout.
    Click(IconPanel("IconCancel"));
    EXPECT_FALSE(Shown(Item("DialogSetIcon")));
    EXPECT_EQ(Rows(Item("ClanList")).size(), 1u);
    EXPECT_NE(Rows(Item("ClanList"))[0].find("Scout"), std::string::npos);
    ASSERT_TRUE(Settle());
    // No icon request reached the server.
    EXPECT_TRUE(server.MessagesWithId(SetClanIconRequest::kId).empty());
}

} // namespace
