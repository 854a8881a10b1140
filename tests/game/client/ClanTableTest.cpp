/*
 * Drives the client's clan table with scripted server messages and checks the Clan records that
 * result. The ClanTableInGame fixture, built on ClanInGame, sends raw message bytes to a client
 * that has entered the game and waits for them to settle. Each test then reads the table afresh
 * through Clans() or ClanOf. The tests cover placement by id, reannouncement by name, member and
 * relation updates and what the hero observer records, icon acceptance, messages cut at every
 * byte, and the id limit. Two plain tests read an outer message directly under an allocation watch
 * and check the clan-name rule.
 */
#include "game/client/ClanMessages.h"
#include "game/world/Clan.h"
#include "tests/game/screens/ClanFixture.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/RecordingObserver.h"

#include "netkit/BitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::testing::ClanInGame;
using game::testing::MessageBytes;

namespace {

class ClanTableInGame : public ClanInGame {
protected:
    ::ClanTable& Clans() { return client().worldManager.GetClans(); }

    // Sends every message in order and then settles once, so they are handled as one batch; it
    // returns false when Settle does, and callers assert on that.
    bool SendAll(const std::vector<MessageBytes>& messages)
    {
        for (const MessageBytes& message : messages)
            SendBytes(message);
        return Settle();
    }
};

TEST_F(ClanTableInGame, AClanTakesTheSlotOfItsIdAndAReannouncementKeepsOrReplacesIt)
{
    // The player enters knowing one clan with id 1, so the table starts with exactly one slot.
    ScriptPlayer();
    Script(Outer(1, "First"));
    ASSERT_TRUE(EnterGame());
    ASSERT_EQ(Clans().Size(), 1u);

    // Announcing id 3 grows the table to three slots and puts the clan in slot 2, so a clan's slot
    // is its id minus one; slot 1, for id 2, stays empty.
    ASSERT_TRUE(SendAll({Outer(3, "Hawks"), Inner(3, {{"Ann", 4, true, true}}, {1}, {2})}));
    ASSERT_EQ(Clans().Size(), 3u);
    EXPECT_EQ(Clans().At(1), nullptr);
    Clan* hawks = Clans().At(2);
    ASSERT_NE(hawks, nullptr);
    EXPECT_EQ(hawks->id, 3);
    EXPECT_EQ(hawks->name, "Hawks");

    // The same name keeps the record with its members and relations.
    ASSERT_TRUE(SendAll({Outer(3, "Hawks")}));
    // The same pointer comes back, which shows the record was kept and not rebuilt.
    EXPECT_EQ(ClanOf(3), hawks);
    ASSERT_EQ(hawks->members.size(), 1u);
    EXPECT_EQ(hawks->wars, (std::vector<int32_t>{1}));
    EXPECT_EQ(hawks->unions, (std::vector<int32_t>{2}));

    // Another name replaces it: no members or relations until the next 135.
    ASSERT_TRUE(SendAll({Outer(3, "Owls")}));
    // Looked up again, because a new name may put a new record in the slot.
    Clan* owls = ClanOf(3);
    ASSERT_NE(owls, nullptr);
    EXPECT_EQ(owls->name, "Owls");
    EXPECT_TRUE(owls->members.empty());
    EXPECT_TRUE(owls->wars.empty());
    EXPECT_TRUE(owls->unions.empty());

    // Ids from the server never size the table beyond the limit.
    ClanOuterMessage huge;
    huge.name = "Huge";
    // As int32_t, 0xFFFFFFFF is -1, 1000001 is one past the largest accepted id, and 0 has no
    // slot. None of the three changes the size, which stays 3.
    for (uint32_t id : {0xFFFFFFFFu, 1000001u, 0u}) {
        huge.clanId = static_cast<int32_t>(id);
        Send(huge);
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Clans().Size(), 3u);
    // 1000000 is the largest id accepted: the table grows to exactly that many slots, and the clan
    // sits in the last one.
    huge.clanId = 1000000;
    Send(huge);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Clans().Size(), 1000000u);
    EXPECT_EQ(ClanOf(1000000)->name, "Huge");
}

TEST_F(ClanTableInGame, MemberMessagesChangeOnlyWhatTheyNameAndTellTheHero)
{
    // The own clan starts with Scout and Ann as members, no wars and clan 6 in its unions.
    ASSERT_TRUE(EnterInClan({{"Scout", 1, true, true}, {"Ann", 4, false, false}}, {}, {6}));
    Clan* own = ClanOf(kOwnClan);
    ASSERT_NE(own, nullptr);
    std::vector<std::string> log;
    // Records each event the hero receives into log as "hero:<event>", and keeps the event's two
    // arguments in lastA and lastB.
    game::testing::RecordingObserver hero(client().interface.GetHero(), "hero", log);

    // A name already in the clan keeps its record, and the hero still hears 30
    // with it.
    ClanMemberAddedMessage add;
    add.clanId = kOwnClan;
    add.member.name = "Ann";
    add.member.number = 99;
    add.member.online = 1;
    Send(add);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(own->members.size(), 2u);
    const ClanMember* ann = own->FindMember("Ann");
    ASSERT_NE(ann, nullptr);
    // The values are still 4 and 0, not the 99 and 1 just sent, so the stored entry was not
    // overwritten.
    EXPECT_EQ(ann->number, 4);
    EXPECT_EQ(ann->online, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"hero:30"}));
    EXPECT_EQ(hero.lastA, kOwnClan);
    // The second argument of event 30 is the address of the kept member record itself.
    EXPECT_EQ(hero.lastB, reinterpret_cast<intptr_t>(ann));

    // An unknown name without the rename bit: nothing changes, nobody hears.
    ClanMemberChangedMessage change;
    change.clanId = kOwnClan;
    change.member.name = "Bob";
    change.member.number = 7;
    // Written into its own stream with Write(stream, true) and sent straight through the server,
    // with renamed left false.
    netkit::BitStream unchanged;
    change.Write(unchanged, true);
    server.Send(unchanged, address);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(own->members.size(), 2u);
    EXPECT_EQ(own->FindMember("Bob"), nullptr);
    // The log still holds only the event from the add.
    EXPECT_EQ(log.size(), 1u);

    // Relation 1 moves a union to the wars; 0 takes it out of both.
    ClanRelationMessage relation;
    relation.otherClanId = 6;
    relation.relation = 1;
    Send(relation);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(own->wars, (std::vector<int32_t>{6}));
    EXPECT_TRUE(own->unions.empty());
    relation.relation = 0;
    Send(relation);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(own->wars.empty());
    EXPECT_TRUE(own->unions.empty());
    // Each relation message gives the hero one event 35, even the second one, which leaves both
    // lists empty.
    EXPECT_EQ(log, (std::vector<std::string>{"hero:30", "hero:35", "hero:35"}));
}

TEST_F(ClanTableInGame, AnIconThatIsMissingTooLargeOrNoPictureKeepsThePicture)
{
    ASSERT_TRUE(EnterInClan({{"Scout", 1, true, true}}));
    Clan* own = ClanOf(kOwnClan);
    ASSERT_NE(own, nullptr);
    // A fresh clan has no picture and an empty icon name.
    EXPECT_FALSE(own->HasIconPicture());
    EXPECT_EQ(own->GetIconName(), "");

    // A real 32 by 32 JPEG. It must be non-empty and within kMaxIconBytes, or the accepted case
    // below would prove nothing.
    const std::vector<uint8_t> picture = Jpeg(32, 32, folder.path());
    ASSERT_FALSE(picture.empty());
    ASSERT_LE(picture.size(), Clan::kMaxIconBytes);
    ClanIconMessage icon;
    icon.clanId = kOwnClan;
    icon.icon = picture;
    Send(icon);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(own->HasIconPicture());
    // The icon name ends in the clan's current id: 3 here, and 0 after the deletion below.
    EXPECT_EQ(own->GetIconName(), "textures/icons/clan/3");

    std::vector<uint8_t> broken(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(picture.size() / 3));
    std::vector<uint8_t> oversized = picture;
    oversized.resize(Clan::kMaxIconBytes + 1, 0);
    // Four rejected icons: no bytes, one byte over kMaxIconBytes (the JPEG padded with zeros), the
    // JPEG cut to its first third, and three bytes that are no picture. After each one, the
    // earlier picture and name remain.
    const std::vector<std::vector<uint8_t>> keeping = {{}, oversized, broken, {1, 2, 3}};
    for (const std::vector<uint8_t>& bytes : keeping) {
        icon.icon = bytes;
        Send(icon);
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(own->HasIconPicture()) << bytes.size();
        EXPECT_EQ(own->GetIconName(), "textures/icons/clan/3") << bytes.size();
    }

    // A deleted clan stays in its slot, its id 0.
    ClanDeletedMessage deleted;
    deleted.clanId = kOwnClan;
    Send(deleted);
    ASSERT_TRUE(Settle());
    // The same record stays in its slot. Only its id changes, which the icon name shows.
    EXPECT_EQ(ClanOf(kOwnClan), own);
    EXPECT_EQ(own->GetIconName(), "textures/icons/clan/0");
}

TEST_F(ClanTableInGame, CutAndOverlongListsKeepWhatWasRead)
{
    // The clan starts with clan 5 in its wars and clan 6 in its unions.
    ASSERT_TRUE(EnterInClan({{"Scout", 1, true, true}}, {5}, {6}));
    Clan* own = ClanOf(kOwnClan);
    ASSERT_NE(own, nullptr);

    // 2^31 - 1 members announced, one in the body: it is kept; the lists
    // after the members are not reached and stay.
    netkit::BitStream inner;
    // Built by hand so that the count can claim 0x7FFFFFFF members while only one member follows
    // in the body.
    inner.Write(ClanInnerMessage::kId);
    inner.WriteCompressed(static_cast<uint32_t>(kOwnClan));
    inner.WriteCompressed(0x7FFFFFFFu);
    ClanMember only;
    only.name = "Solo";
    only.number = 2;
    only.Write(inner);
    server.Send(inner, address);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(own->members.size(), 1u);
    EXPECT_EQ(own->members[0]->name, "Solo");
    // The wars and unions come after the members in the message and are never read, so they keep
    // their earlier values 5 and 6.
    EXPECT_EQ(own->wars, (std::vector<int32_t>{5}));
    EXPECT_EQ(own->unions, (std::vector<int32_t>{6}));

    // Every clan message cut at every byte: what was read takes effect, the
    // rest is dropped, nothing breaks.
    const std::vector<MessageBytes> whole = {
        Outer(kOwnClan, "Hawks", Jpeg(32, 32, folder.path())),
        Inner(kOwnClan, {{"Scout", 1, true, true}, {"Ann", 4, false, false}}, {5}, {6}),
        [] {
            ClanMemberAddedMessage add;
            add.clanId = kOwnClan;
            add.member.name = "Bob";
            return game::testing::BytesOf(add);
        }(),
        [] {
            ClanMemberDeletedMessage gone;
            gone.clanId = kOwnClan;
            gone.name = "Bob";
            return game::testing::BytesOf(gone);
        }(),
        [] {
            // A rename from a name the clan does not hold.
            ClanMemberChangedMessage change;
            change.clanId = kOwnClan;
            change.member.name = "Cid";
            change.renamed = true;
            change.oldName = "Nobody";
            netkit::BitStream out;
            change.Write(out, true);
            return game::testing::BytesOf(out);
        }(),
        [this] {
            ClanIconMessage icon;
            icon.clanId = kOwnClan;
            icon.icon = Jpeg(32, 32, folder.path());
            return game::testing::BytesOf(icon);
        }(),
        [] {
            ClanRelationMessage relation;
            relation.otherClanId = 5;
            relation.relation = 2;
            return game::testing::BytesOf(relation);
        }(),
        [] {
            ClanDeletedMessage deleted;
            deleted.clanId = 9;
            return game::testing::BytesOf(deleted);
        }(),
    };
    // Each prefix, from one byte up to one byte short of the whole message, is sent, followed by a
    // single settle; the whole message is not sent in this loop.
    for (const MessageBytes& message : whole) {
        for (size_t length = 1; length < message.size(); ++length)
            SendBytes(MessageBytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_TRUE(Settle());
    }
    // A name cut short may have replaced the clan; the whole messages set it
    // up again.
    ASSERT_TRUE(SendAll(whole));
    own = ClanOf(kOwnClan);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->name, "Hawks");
    // Scout and Ann come from the inner message. Bob is added and then deleted, and the rename
    // from an unknown name adds nobody, which leaves two members.
    EXPECT_EQ(own->members.size(), 2u);
    EXPECT_TRUE(own->HasIconPicture());
    // Relation 2 with clan 5 appends it to the unions after 6 and takes it out of the wars, where
    // the inner message had put it.
    EXPECT_EQ(own->unions, (std::vector<int32_t>{6, 5}));
    EXPECT_TRUE(own->wars.empty());
    ASSERT_TRUE(Open("ClanMain"));
    // The main clan screen's list must agree with the table and show two rows.
    EXPECT_EQ(Rows(ItemOf("ClanMain", {"MainPanel", "ClanList"})).size(), 2u);
}

// Read directly, as the dispatcher reads it: an id that would size the
// table to gigabytes allocates nothing.
TEST(ClanOuter, AHugeIdAllocatesNothing)
{
    // AllocationWatch only works under AddressSanitizer, so the test is skipped elsewhere.
    if (!engine::testing::AllocationWatch::available())
        GTEST_SKIP() << "the watch needs AddressSanitizer";
    ClanOuterMessage outer;
    outer.clanId = static_cast<int32_t>(0xFFFFFFFFu);
    outer.name = "Huge";
    netkit::BitStream stream;
    outer.Write(stream);
    // A bit offset of 8 skips the one-byte message id, which leaves the body for ReadClanOuter.
    stream.SetReadOffset(8);
    ::ClanTable table;
    // Watches the allocations made on this thread from here on.
    engine::testing::AllocationWatch watch(engine::testing::AllocationWatch::Scope::ThisThread);
    EXPECT_FALSE(ReadClanOuter(table, stream));
    EXPECT_EQ(table.Size(), 0u);
    // No single allocation reaches 4096 bytes, so the failed read sized no table from the id.
    EXPECT_LT(watch.largest(), 4096u);
}

TEST(ClanName, TwoToTwentyLatinLettersDigitsAndMarks)
{
    // Valid names have 2 to 20 characters, drawn from letters, digits and the punctuation shown.
    // Spaces, slashes, backslashes, %, quotes, &, ^, backticks, tabs, DEL and any non-ASCII byte
    // make a name fail.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Ab", true},
        {"A234567890123456789B", true},
        {"x!#$()*+,-.:;<=>?@[]", true},
        {"_{|}~09", true},
        {"A", false},
        {"A2345678901234567890C", false},
        {"", false},
        {"Red Hawks", false},
        {"Red/Hawks", false},
        {"Red\\Hawks", false},
        {"Ястреб", false},
        {"Hawk\xD0\xAF", false},
        {"100%", false},
        {"a\"b", false},
        {"a'b", false},
        {"a&b", false},
        {"a^b", false},
        {"a`b", false},
        {"a\tb", false},
        {"a\x7F", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClanNameIsValid(c.name), c.valid) << c.name;
}

} // namespace
