/*
 * Checks server notices sent through ServerUpdateTest's Dispatch, which writes a record, queues it
 * on the client's receive queue and runs DispatchPackets. Results are read back from the
 * interface, the world and the screens' data. The cases cover chat, container refusals, trade
 * state, party markers and oversized counts. The Clans fixture sets up three clans, one member and
 * one union before each test. ScreenData replays the messages from UpdateMessages, checking that
 * four of them round-trip byte for byte and that their data reaches the screens.
 */
#include "game/client/ChatMessages.h"
#include "game/client/ClanMessages.h"
#include "game/client/DataMessages.h"
#include "game/screens/MenuDataGetQuestMain.h"
#include "game/screens/MenuDataPollMain.h"
#include "game/screens/ClanPoliticLists.h"
#include "game/screens/TradeScreen.h"
#include "tests/game/client/ServerUpdateFixture.h"
#include "tests/support/RecordingObserver.h"

#include <gtest/gtest.h>

namespace {

using namespace game::testing;

using ServerNotices = ServerUpdateTest;

TEST_F(ServerNotices, ChatFromAKnownActiveOnlyReachesTheSink)
{
    ChatLineMessage line;
    line.senderId = 99;
    line.line.kind = ChatMessage::kLine;
    line.line.channel = 4;
    line.line.text = "hello";
    // No entity has server id 99, so the line is dropped.
    Dispatch(line);
    EXPECT_TRUE(Chat().empty());

    Entity* robot = CreateRobot(7, 12, 8);
    line.senderId = 7;
    // Now the robot with server id 7 exists, and the stored line carries the robot's local handle
    // rather than 7.
    Dispatch(line);
    ChatLineMessage whisper;
    whisper.senderId = 7;
    whisper.line.kind = ChatMessage::kPrivate;
    whisper.line.channel = 5;
    whisper.line.privateText = "psst";
    whisper.line.privatePartner = "Ann";
    whisper.line.privateFlag = 1;
    // The whisper fills the private fields, not text. The second entry keeps its kind, partner and
    // flag.
    Dispatch(whisper);
    ASSERT_EQ(Chat().size(), 2u);
    EXPECT_EQ(Chat()[0].text, "hello");
    EXPECT_EQ(Chat()[0].channel, 4);
    EXPECT_EQ(Chat()[0].senderHandle, robot->GetHandle());
    EXPECT_EQ(Chat()[1].kind, ChatMessage::kPrivate);
    EXPECT_EQ(Chat()[1].privatePartner, "Ann");
    EXPECT_EQ(Chat()[1].privateFlag, 1);
}

TEST_F(ServerNotices, TheContainersRefusalsSetAndKeepItsState)
{
    Container& container = client->interface.GetContainer();
    std::vector<std::string> log;
    // The observer appends "name:event" to log for each notification from the container.
    RecordingObserver observer(&container, "container", log);
    container.SetState(Container::kRequested);
    // The attach refusal moves kRequested back to kNone. The detach refusal leaves
    // kDetachRequested as it is. Each still notifies once.
    Dispatch(AttachRejectMessage());
    EXPECT_EQ(container.GetState(), Container::kNone);
    container.SetState(Container::kDetachRequested);
    Dispatch(DetachRejectMessage());
    EXPECT_EQ(container.GetState(), Container::kDetachRequested);
    EXPECT_EQ(log, (std::vector<std::string>{"container:45", "container:46"}));
}

// The screen itself is tried in game (TradeScreenTest.cpp); this client
// declares no dialogs, so even a valid trade cannot open and its state is
// freed at once (the sanitizer sees any leak).
TEST_F(ServerNotices, TradeStateIsFreedWhenTheScreenCannotOpen)
{
    NewPlace a;
    a.cellX = 10;
    a.cellY = 10;
    NewPlace b = a;
    b.cellX = 12;
    // The gate has server id 50 at cell (10,10), and the town has id 51 at (12,10).
    Create(50, kGate, [&](netkit::BitStream& out) { WriteActiveState(out, "Gate", a); });
    Create(51, kTown, [&](netkit::BitStream& out) { WriteLocationState(out, "Town", b); });
    CreateRobot(7, 12, 8);

    TradeAttachedMessage trade;
    trade.firstId = 50;
    trade.tradeKind = 3;
    // The second side is tried as a robot (7), an id with no entity (52) and a location (51). None
    // of them may leave a trade state open.
    for (const uint32_t second : {7u, 52u, 51u}) {
        trade.secondId = second;
        Dispatch(trade);
        EXPECT_EQ(GetOpenTradeState(), nullptr) << second;
    }
    // With nothing opened there is no screen to close, so this returns false.
    EXPECT_FALSE(CloseTradeScreen(client->dialogManager));
}

TEST_F(ServerNotices, PartyPositionsReplaceTheMarkersInWireOrder)
{
    // Starting from five markers shows that the message replaces the list, leaving three, rather
    // than appending or overwriting in place.
    client->interface.partyMarkers.resize(5);
    PartyPositionsMessage positions;
    PartyMarker named;
    named.name = "Ann";
    named.iconKind = 3;
    named.x = -100;
    named.y = 200;
    named.nation = 2;
    PartyMarker item;
    item.prototypeId = 755;
    item.x = 7;
    PartyMarker carried;
    carried.name = "Bob";
    carried.prototypeId = 750;
    carried.nation = 1;
    positions.markers = {named, item, carried};
    Dispatch(positions);
    const auto& markers = client->interface.partyMarkers;
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].name, "Ann");
    EXPECT_EQ(markers[0].iconKind, 3);
    EXPECT_EQ(markers[0].x, -100);
    EXPECT_EQ(markers[0].prototypeId, 0);
    EXPECT_EQ(markers[1].prototypeId, 755);
    // The item and carried markers were given no iconKind, yet both come back with 1. The named
    // marker keeps its 3 and a prototypeId of 0.
    EXPECT_EQ(markers[1].iconKind, 1);
    EXPECT_EQ(markers[2].name, "Bob");
    EXPECT_EQ(markers[2].prototypeId, 750);
    EXPECT_EQ(markers[2].iconKind, 1);
}

TEST_F(ServerNotices, HugeCountsAllocateNothingAndChangeNothing)
{
    client->interface.partyMarkers.resize(2);
    const std::vector<uint8_t> party = {0x7C, 0x7F, 0xFF, 0xFF, 0xFF, 0x80};
    // These raw bytes go straight to the queue, skipping any record writer. The two markers must
    // survive.
    Queue(netkit::BitStream(party.data(), static_cast<uint32_t>(party.size())));
    Dispatch();
    EXPECT_EQ(client->interface.partyMarkers.size(), 2u);

    // This upgrade list claims 0xFFFFFFFF entries, and afterwards the first list must still be
    // empty.
    const MessageBytes upgrade = AnnouncingUpgradeList(0xFFFFFFFFu);
    Queue(netkit::BitStream(upgrade.data(), static_cast<uint32_t>(upgrade.size())));
    Dispatch();
    EXPECT_TRUE(client->interface.upgradeRequirements.firstList.empty());
}

class Clans : public ServerUpdateTest {
protected:
    void SetUp() override
    {
        ServerUpdateTest::SetUp();
        // The player's robot has server id 7, 1000 money and clan 5. The hero inside it gets
        // server id 1007.
        CreatePlayerRobot(7, 12, 8, 1000, 5);
        // Clans 5, 6 and 8 are created, each with the three icon bytes 1, 2 and 3.
        for (int32_t id : {5, 6, 8}) {
            ClanOuterMessage outer;
            outer.clanId = id;
            outer.name = "Clan" + std::to_string(id);
            outer.icon = {1, 2, 3};
            Dispatch(outer);
        }
        own = client->worldManager.GetClans().Find(5);
        ASSERT_NE(own, nullptr);
        ClanInnerMessage inner;
        inner.clanId = 5;
        auto member = std::make_unique<ClanMember>();
        member->name = "Ann";
        member->number = 3;
        member->leader = 1;
        inner.members.push_back(std::move(member));
        inner.unions = {6};
        // Clan 5 gets Ann with number 3 and leader 1, and a union with clan 6.
        Dispatch(inner);
        ASSERT_EQ(own->members.size(), 1u);
    }

    std::vector<std::string> heroLog;
    Clan* own = nullptr;
};

TEST_F(Clans, TheClanTableKeepsKnownClansAndRefusesLargeIcons)
{
    EXPECT_EQ(own->GetIconBytes(), (std::vector<uint8_t>{1, 2, 3}));
    // The same id and name keep the record; another name replaces it.
    ClanOuterMessage again;
    again.clanId = 5;
    again.name = "Clan5";
    // The record pointer is unchanged, so an update with the same name keeps the existing clan
    // object.
    Dispatch(again);
    EXPECT_EQ(client->worldManager.GetClans().Find(5), own);

    ClanIconMessage icon;
    icon.clanId = 5;
    icon.icon.assign(Clan::kMaxIconBytes + 1, 7);
    // An icon one byte over kMaxIconBytes is refused and the old 3 bytes stay. The next dispatch
    // at exactly the limit is taken.
    Dispatch(icon);
    EXPECT_EQ(own->GetIconBytes().size(), 3u);
    icon.icon.resize(Clan::kMaxIconBytes);
    Dispatch(icon);
    EXPECT_EQ(own->GetIconBytes().size(), Clan::kMaxIconBytes);

    // Ids that name no clan are ignored; the table holds a slot up to the
    // highest id.
    for (int32_t id : {0, -1, 4, 1 << 30}) {
        ClanMemberAddedMessage add;
        add.clanId = id;
        add.member.name = "Ghost";
        Dispatch(add);
    }
    // Ids 0, -1, 4 and 1 << 30 all fail to add a member. Size stays 8, so the id 1 << 30 grew no
    // slots, and At(3) holds no clan.
    EXPECT_EQ(client->worldManager.GetClans().Size(), 8u);
    EXPECT_EQ(client->worldManager.GetClans().At(3), nullptr);
}

TEST_F(Clans, MembersJoinOnceChangeByNameAndRenameOnlyWhenAsked)
{
    Entity* hero = client->interface.GetHero();
    RecordingObserver observer(hero, "hero", heroLog);

    ClanMemberAddedMessage add;
    add.clanId = 5;
    add.member.name = "Ann";
    add.member.number = 99;
    // A second "Ann" is not added, and her number stays 3 instead of the 99 sent.
    Dispatch(add);
    ASSERT_EQ(own->members.size(), 1u);
    EXPECT_EQ(own->members[0]->number, 3);
    EXPECT_EQ(own->members[0]->leader, 1);

    ClanMemberChangedMessage change;
    change.clanId = 5;
    change.member.name = "Anna";
    change.member.number = 4;
    netkit::BitStream unchanged;
    // Without the rename flag the change looks for a member named "Anna", finds none, and Ann is
    // left as she was.
    change.Write(unchanged, true);
    Queue(unchanged);
    Dispatch();
    EXPECT_EQ(own->members[0]->name, "Ann");
    EXPECT_EQ(own->members[0]->number, 3);

    change.renamed = true;
    change.oldName = "Ann";
    netkit::BitStream renamed;
    // With renamed set and oldName "Ann", the member is found and takes the new name and number.
    // Her leader becomes 0, the value in the sent member.
    change.Write(renamed, true);
    Queue(renamed);
    Dispatch();
    EXPECT_EQ(own->members[0]->name, "Anna");
    EXPECT_EQ(own->members[0]->number, 4);
    EXPECT_EQ(own->members[0]->leader, 0);

    ClanMemberDeletedMessage gone;
    gone.clanId = 5;
    gone.name = "Anna";
    Dispatch(gone);
    EXPECT_TRUE(own->members.empty());
    EXPECT_EQ(heroLog, (std::vector<std::string>{"hero:30", "hero:33", "hero:31"}));
}

TEST_F(Clans, RelationsMoveBetweenTheListsAndADeletedClanStays)
{
    ClanRelationMessage war;
    war.otherClanId = 6;
    // Relation 1 puts clan 6 in wars and takes it out of the union made in SetUp. Relation 2 moves
    // it back to unions, and 0 removes it from both.
    war.relation = 1;
    Dispatch(war);
    EXPECT_EQ(own->wars, (std::vector<int32_t>{6}));
    EXPECT_TRUE(own->unions.empty());
    war.relation = 2;
    Dispatch(war);
    EXPECT_TRUE(own->wars.empty());
    EXPECT_EQ(own->unions, (std::vector<int32_t>{6}));
    war.relation = 0;
    Dispatch(war);
    EXPECT_TRUE(own->unions.empty());

    Clan* other = client->worldManager.GetClans().Find(8);
    std::vector<std::string> log;
    RecordingObserver observer(other, "clan", log);
    ClanDeletedMessage deleted;
    deleted.clanId = 8;
    // Deleting clan 8 notifies with 0 and sets its id to 0. Find(8) still returns the same object,
    // so the record is kept, not freed.
    Dispatch(deleted);
    EXPECT_EQ(log, (std::vector<std::string>{"clan:0"}));
    EXPECT_EQ(other->id, 0);
    EXPECT_EQ(client->worldManager.GetClans().Find(8), other);
}

} // namespace

namespace {

using namespace game::testing;

using ScreenData = ServerUpdateTest;

TEST_F(ScreenData, TheScreensDataReadsWholeAndWritesBackTheSame)
{
    // Each record read back from what it wrote, and the bytes written again.
    for (const MessageBytes& message : UpdateMessages()) {
        const uint8_t id = message[0];
        // Only messages 141, 147, 148 and 250 are checked. Each is read from the bytes after its
        // id, then written again with BytesOf.
        if (id != 141 && id != 147 && id != 148 && id != 250)
            continue;
        netkit::BitStream body(message.data() + 1, static_cast<uint32_t>(message.size() - 1));
        MessageBytes again;
        auto check = [&](auto record) {
            // An ASSERT inside the lambda returns only from the lambda. If a read fails, again
            // stays empty and the check below fails as well.
            ASSERT_TRUE(record.Read(body)) << int(id);
            again = BytesOf(record);
        };
        if (id == 141)
            check(LocCraftMessage());
        else if (id == 147)
            check(ClanPoliticMessage());
        else if (id == 148)
            check(LocQuestsMessage());
        else
            check(PollsMessage());
        // again is compared with the whole message, so BytesOf must write the id byte too.
        EXPECT_EQ(again, message) << int(id);
    }
}

TEST_F(ScreenData, QuestOffersAndPollsReachTheirScreensData)
{
    for (const MessageBytes& message : UpdateMessages()) {
        // Both messages are queued in UpdateMessages order and handled in a single dispatch pass.
        if (message[0] == 148 || message[0] == 250)
            Queue(netkit::BitStream(message.data(), static_cast<uint32_t>(message.size())));
    }
    Dispatch();
    // The data lands in the screens' static instances, not on the client.
    const std::vector<QuestOffer>& offers = DlgWrk::MenuDataGetQuestMainInstance->offers;
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].description, "Bring ore");
    EXPECT_EQ(offers[0].questId, 3u);
    const DlgWrk::MenuDataPollMain& poll = *DlgWrk::MenuDataPollMainInstance;
    ASSERT_EQ(poll.list.size(), 1u);
    EXPECT_EQ(poll.list[0].category, "Town");
    EXPECT_EQ(poll.listToken, 9u);
    EXPECT_EQ(poll.shownTitle, "Roads");
    EXPECT_EQ(poll.details.integers.GetValue(5), 2);
    EXPECT_EQ(poll.details.strings.at(5), "paved");
    ASSERT_EQ(poll.details.variants.size(), 1u);
    EXPECT_TRUE(poll.details.variants[0].firstMark);
    EXPECT_EQ(poll.details.owners, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(poll.details.pollToken, 11u);

    // Without its open screen the clan relations are not read.
    GetClanPoliticLists().others.clear();
    for (const MessageBytes& message : UpdateMessages()) {
        if (message[0] == 147)
            Queue(netkit::BitStream(message.data(), static_cast<uint32_t>(message.size())));
    }
    Dispatch();
    EXPECT_TRUE(GetClanPoliticLists().others.empty());
    // The message is still taken off the queue even though its data is not read.
    EXPECT_TRUE(client->receiveQueue.empty());
}

} // namespace
