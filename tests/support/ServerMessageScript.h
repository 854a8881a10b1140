/*
 * Builds the byte images of server messages with the client's own message records, in the same
 * field order the client reads them. Each entity kind's state writer starts by calling
 * WriteActiveState and then adds that kind's own fields. Created puts an EntityCreatedMessage head
 * in front of such a state, and BytesOf turns a record or a stream into plain bytes. SceneMessages
 * and UpdateMessages combine these into fixed message lists. DispatchScene feeds them one at a
 * time into a Client: it is built once, and each Send then runs Prepare, Dispatch and Settle in
 * that order.
 */
#pragma once

#include "game/base/BitStreamStrings.h"
#include "game/client/ChatMessages.h"
#include "game/client/ClanMessages.h"
#include "game/client/DataMessages.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/model/ItemPlace.h"
#include "game/model/GameSettings.h"
#include "game/world/WorldManager.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "netkit/BitStream.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the game server sends, written with the game's own message records:
// the entity states that follow message 101, and a scene of the sample world
// with one valid message for every update the client handles. The handler
// tests, the dispatcher's robustness test and the dispatch fuzz target
// share it.

namespace game::testing {

// The sample world's prototypes the server updates name.
constexpr uint32_t kScout = 740;
constexpr uint32_t kPilot = 730;
constexpr uint32_t kBlaster = 750;
constexpr uint32_t kLauncher = 751;
constexpr uint32_t kRockets = 755;
// Both the town and the market in the scene are created from this prototype.
constexpr uint32_t kTown = 500;
constexpr uint32_t kGate = 300;

// Where a new entity is: a layer-grid cell of the world, or a slot of a
// holder given by its server id.
struct NewPlace {
    // When true, only cellX and cellY reach the stream; holderId, kind, slot and extra are
    // ignored.
    bool inWorld = true;
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    // Written as the ItemPlace container only when inWorld is false.
    uint32_t holderId = 0;
    int32_t kind = 0;
    // -1 is the default; the scene's hero keeps it inside its robot, while items get real slot
    // numbers.
    int32_t slot = -1;
    // Which list of the holder's kind: a storehouse's city.
    int32_t extra = 0;
};

// The entity states as the server writes them after message 101's ids.
// The active's named variables: pairs of the StringHash of a name and its value.
using NamedValues = std::vector<std::pair<uint32_t, uint32_t>>;

// Field order is name, the in-world flag, the cell only if in world, nation, durability, the
// ItemPlace, then the optional variable list; every other state writer begins with this block, so
// any change here shifts all of them.
inline void WriteActiveState(netkit::BitStream& out, const std::string& name, const NewPlace& place,
                             uint32_t durability = 100, const NamedValues& variables = {})
{
    BitStreamWriteString(out, name);
    out.Write(place.inWorld);
    if (place.inWorld) {
        out.Write(place.cellX);
        out.Write(place.cellY);
    }
    out.WriteCompressed(uint32_t{1}); // nation
    out.WriteCompressed(durability);
    // The ItemPlace is written in both cases; for an in-world entity only its container is set, to
    // 0, and the other fields keep their defaults.
    ItemPlace held;
    if (!place.inWorld) {
        held.container = place.holderId;
        held.kind = place.kind;
        held.slot = place.slot;
        held.extra = place.extra;
    } else {
        held.container = 0;
    }
    held.Write(out);
    // A flag comes first, so an empty list is written as just a false flag, with no count after
    // it.
    out.Write(!variables.empty());
    if (!variables.empty()) {
        out.WriteCompressed(static_cast<uint32_t>(variables.size()));
        for (const auto& [hash, value] : variables) {
            out.WriteCompressed(hash);
            out.WriteCompressed(value);
        }
    }
}

// A location's state: the active part, a city's text, the two location
// values and the view value.
inline void WriteLocationState(netkit::BitStream& out, const std::string& name, const NewPlace& place,
                               bool city = true, const std::string& cityText = "", uint32_t firstValue = 0,
                               uint32_t secondValue = 0)
{
    // A location uses the default durability and no named variables.
    WriteActiveState(out, name, place);
    // The city text is present only when city is true, so the stream's length depends on that
    // flag.
    if (city)
        BitStreamWriteString(out, cityText);
    out.WriteCompressed(firstValue);
    out.WriteCompressed(secondValue);
    out.WriteCompressed(uint32_t{1024}); // view value
}

inline void WriteRobotState(netkit::BitStream& out, const std::string& name, const NewPlace& place,
                            uint32_t clanId = 0, uint32_t durability = 100, const NamedValues& variables = {})
{
    // Unlike a location, a robot passes on durability and variables; the fields after them are
    // fixed, apart from the clan id.
    WriteActiveState(out, name, place, durability, variables);
    out.WriteCompressed(uint16_t{0}); // model parts
    out.WriteCompressed(uint16_t{0});
    out.WriteCompressed(uint32_t{100}); // speed
    out.WriteCompressed(uint32_t{0});
    out.WriteCompressed(uint8_t{0});
    out.WriteCompressed(clanId);
    BitStreamWriteString(out, "");
    out.Write(false); // party
    out.Write(uint8_t{1}); // level
    out.WriteCompressed(uint32_t{0});
    out.WriteCompressed(uint32_t{0});
    out.Write(int8_t{0});
    out.Write(int8_t{127});
    out.Write(false); // stealth
}

inline void WriteItemState(netkit::BitStream& out, const NewPlace& place, bool loads, uint16_t magazine,
                           uint32_t stack = 1, const NamedValues& variables = {}, uint32_t durability = 100)
{
    // Items are written with an empty name.
    WriteActiveState(out, "", place, durability, variables);
    out.Write(false); // not destructed
    out.Write(false); // not bound
    out.WriteCompressed(stack);
    // The magazine is present only for loading items; the scene's blaster and rockets both pass
    // true with 50.
    if (loads)
        out.WriteCompressed(magazine);
    out.Write(uint8_t{0}); // modifiers
}

// The hero's values a test chooses; the rest of its state is zero.
struct HeroValues {
    // The hero's own name, which the window's title shows.
    std::string name = "Pilot";
    uint32_t money = 1000;
    // With the default of 10.4 and a next level of 100, a test gets a fractional experience value
    // without setting one.
    float experience = 10.4f;
    float nextExperience = 100.0f;
    int32_t crime = 0;
    uint32_t secondMoney = 0;
    // Written as a plain byte, not compressed.
    uint8_t freePoints = 0;
    // The four trade-skill percentages, one per byte.
    uint32_t tradeSkills = 0;
    // Precision, extraction, trade, engineering.
    std::array<uint8_t, 4> skills{};
    // Written compressed, after the four skills.
    uint8_t weapon = 0;
    // Shield, armour, hold, energy.
    std::array<uint16_t, 4> attributes{};
    // Weapon-skill key (0 to 8) and experience.
    std::vector<std::pair<uint8_t, float>> weaponSkills;
    // Written near the end, just before the premium minutes.
    bool paidRename = false;
    uint32_t premiumMinutes = 0;
};

// After the active part come the experience pair, a zero float, crime, both moneys, free points, a
// zero byte, the trade skills as a full 32-bit value, a compressed zero, the skills, the weapon,
// the attributes, the weapon skills with a one-byte count, the rename flag and the premium
// minutes.
inline void WriteHeroState(netkit::BitStream& out, const NewPlace& place, const HeroValues& values)
{
    WriteActiveState(out, values.name, place);
    out.Write(values.experience);
    out.Write(values.nextExperience);
    out.Write(0.0f);
    // Crime is written as unsigned, so -1 goes out as 4294967295 and must be cast back on reading.
    out.WriteCompressed(static_cast<uint32_t>(values.crime));
    out.WriteCompressed(values.money);
    out.WriteCompressed(values.secondMoney);
    out.Write(values.freePoints);
    out.Write(uint8_t{0});
    out.Write(values.tradeSkills);
    out.WriteCompressed(uint8_t{0});
    for (uint8_t skill : values.skills)
        out.WriteCompressed(skill);
    out.WriteCompressed(values.weapon);
    for (uint16_t attribute : values.attributes)
        out.WriteCompressed(attribute);
    // The count is a single byte written before the key and experience pairs.
    out.WriteCompressed(static_cast<uint8_t>(values.weaponSkills.size()));
    for (const auto& [key, experience] : values.weaponSkills) {
        out.WriteCompressed(key);
        out.Write(experience);
    }
    out.Write(values.paidRename);
    out.WriteCompressed(values.premiumMinutes);
}

// Every value except the money keeps its default, so the name is "Pilot".
inline void WriteHeroState(netkit::BitStream& out, const NewPlace& place, uint32_t money)
{
    HeroValues values;
    values.money = money;
    WriteHeroState(out, place, values);
}

using MessageBytes = std::vector<uint8_t>;

// Copies the bytes the stream has used so far into a vector.
inline MessageBytes BytesOf(const netkit::BitStream& stream)
{
    return MessageBytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Works for any record with a const Write(BitStream&) member.
template <typename Record>
MessageBytes BytesOf(const Record& record)
{
    netkit::BitStream out;
    record.Write(out);
    return BytesOf(out);
}

// The callback gets the same stream right after the head, so the state follows the server and
// prototype ids directly.
template <typename WriteState>
MessageBytes Created(uint32_t serverId, uint32_t prototypeId, const WriteState& writeState)
{
    netkit::BitStream out;
    EntityCreatedMessage head;
    head.serverId = serverId;
    head.prototypeId = prototypeId;
    head.Write(out);
    writeState(out);
    return BytesOf(out);
}

// A game entered (100) under the hero, with the default game settings.
inline netkit::BitStream GameEntered(uint32_t heroId)
{
    // The hero id is written first, then a default GameSettings with the arguments 1000 and 2000.
    EnteredGameMessage entered;
    entered.heroId = heroId;
    netkit::BitStream out;
    entered.Write(out);
    GameSettings().WriteToStream(out, 1000, 2000);
    return out;
}

// Message 140 whose first list announces count pairs and holds none.
inline MessageBytes AnnouncingUpgradeList(uint32_t count)
{
    // The stream ends right after count, so any count above zero promises pairs that are not
    // there.
    netkit::BitStream upgrade;
    upgrade.Write(RobotUpgradeDataMessage::kId);
    upgrade.WriteCompressed(1u);
    upgrade.Write(uint8_t{2});
    upgrade.WriteCompressed(uint16_t{3});
    upgrade.WriteCompressed(uint16_t{4});
    upgrade.WriteCompressed(count);
    return BytesOf(upgrade);
}

// The scene's server ids.
constexpr uint32_t kSceneTown = 60;
// The hero has an id of its own, apart from the robot that holds it.
constexpr uint32_t kScenePlayerRobot = 7;
constexpr uint32_t kSceneHero = 1007;
constexpr uint32_t kSceneBlaster = 20;
constexpr uint32_t kSceneRockets = 21;
constexpr uint32_t kSceneOtherRobot = 8;
constexpr uint32_t kSceneGate = 50;
constexpr uint32_t kSceneMarket = 51;
// Clan ids are signed here, unlike the entity ids above.
constexpr int32_t kSceneClan = 5;
constexpr int32_t kSceneOtherClan = 6;

// A town, the player's robot (clan 5) with its hero, a weapon and rockets in
// its slots, another robot, a gate and a market, and two clans.
inline std::vector<MessageBytes> SceneMessages()
{
    std::vector<MessageBytes> messages;
    // Builds an in-world place at the given cell.
    auto at = [](uint16_t x, uint16_t y) {
        NewPlace place;
        place.cellX = x;
        place.cellY = y;
        return place;
    };
    // Builds a held place; extra stays 0.
    auto in = [](uint32_t holder, int32_t kind, int32_t slot) {
        NewPlace place;
        place.inWorld = false;
        place.holderId = holder;
        place.kind = kind;
        place.slot = slot;
        return place;
    };
    // The robot is created before the hero and items whose places name its id.
    messages.push_back(Created(kSceneTown, kTown, [&](netkit::BitStream& out) { WriteLocationState(out, "Town", at(4, 4)); }));
    messages.push_back(Created(kScenePlayerRobot, kScout,
                               [&](netkit::BitStream& out) { WriteRobotState(out, "Scout", at(12, 8), kSceneClan); }));
    // The hero sits in the player's robot with kind 0 and slot -1.
    messages.push_back(Created(kSceneHero, kPilot,
                               [&](netkit::BitStream& out) { WriteHeroState(out, in(kScenePlayerRobot, 0, -1), 1000); }));
    // Both weapons go into kind 2 of the robot, in slots 8 and 14.
    messages.push_back(Created(kSceneBlaster, kBlaster,
                               [&](netkit::BitStream& out) { WriteItemState(out, in(kScenePlayerRobot, 2, 8), true, 50); }));
    messages.push_back(Created(kSceneRockets, kRockets,
                               [&](netkit::BitStream& out) { WriteItemState(out, in(kScenePlayerRobot, 2, 14), true, 50); }));
    // The other robot is left at clan 0.
    messages.push_back(Created(kSceneOtherRobot, kScout,
                               [&](netkit::BitStream& out) { WriteRobotState(out, "Other", at(14, 9)); }));
    messages.push_back(Created(kSceneGate, kGate, [&](netkit::BitStream& out) { WriteActiveState(out, "Gate", at(10, 10)); }));
    messages.push_back(Created(kSceneMarket, kTown, [&](netkit::BitStream& out) { WriteLocationState(out, "Market", at(12, 10)); }));
    // Both clans get an outer message with a name such as "Clan5" and a four-byte icon.
    for (int32_t id : {kSceneClan, kSceneOtherClan}) {
        ClanOuterMessage outer;
        outer.clanId = id;
        outer.name = "Clan" + std::to_string(id);
        outer.icon = {1, 2, 3, 4};
        messages.push_back(BytesOf(outer));
    }
    // Only clan 5 gets inner data: one member, Ann with number 2, and a war with clan 6.
    ClanInnerMessage inner;
    inner.clanId = kSceneClan;
    auto member = std::make_unique<ClanMember>();
    member->name = "Ann";
    member->number = 2;
    inner.members.push_back(std::move(member));
    inner.wars = {kSceneOtherClan};
    messages.push_back(BytesOf(inner));
    return messages;
}

// One valid message of every update the client handles, for the scene.
inline std::vector<MessageBytes> UpdateMessages()
{
    // Each message is built on its own against the scene's ids; one update goes out per record,
    // apart from the two poll messages.
    std::vector<MessageBytes> messages;
    messages.push_back(BytesOf(GameEntered(kSceneHero)));
    // A new robot, id 30, at cell 3,3, with no clan.
    messages.push_back(Created(30, kScout, [](netkit::BitStream& out) {
        NewPlace place;
        place.cellX = 3;
        place.cellY = 3;
        WriteRobotState(out, "New", place);
    }));
    EntityDeletedMessage deleted;
    deleted.entityId = kSceneOtherRobot;
    messages.push_back(BytesOf(deleted));
    {
        // Write receives the two masks and the prepared field stream, which holds a name and then
        // a compressed 750; a float of 1.5 is appended after what Write produced.
        EntityChangedMessage changed;
        changed.entityId = kSceneHero;
        netkit::BitStream fields;
        BitStreamWriteString(fields, "Renamed");
        fields.WriteCompressed(uint32_t{750});
        netkit::BitStream out;
        changed.Write(out, 0x1 | 0x400, 0x2, &fields);
        out.Write(1.5f);
        messages.push_back(BytesOf(out));
    }
    RobotWalkMessage walk;
    walk.entityId = kScenePlayerRobot;
    walk.direction = 3;
    walk.speed = 100;
    messages.push_back(BytesOf(walk));
    WeaponUsedMessage shot;
    shot.shooterId = kScenePlayerRobot;
    shot.side = true;
    shot.targetX = 100;
    shot.targetY = 200;
    shot.weaponPrototypeId = kBlaster;
    messages.push_back(BytesOf(shot));
    ChatLineMessage chat;
    chat.senderId = kScenePlayerRobot;
    chat.line.kind = ChatMessage::kSystem;
    chat.line.systemCode = 97;
    chat.line.systemA = 1530;
    chat.line.systemText = "reason";
    messages.push_back(BytesOf(chat));
    EntityDeathMessage death;
    death.entityId = kSceneOtherRobot;
    messages.push_back(BytesOf(death));
    EntityReplacedMessage replaced;
    replaced.entityId = kScenePlayerRobot;
    // Moves the player's robot into the town, kind 0.
    replaced.place.container = kSceneTown;
    replaced.place.kind = 0;
    messages.push_back(BytesOf(replaced));
    ContainerAttachedMessage attached;
    attached.entityId = kSceneTown;
    messages.push_back(BytesOf(attached));
    ContainerDetachedMessage detached;
    detached.entityId = kSceneTown;
    messages.push_back(BytesOf(detached));
    // Default-built records with no fields set.
    messages.push_back(BytesOf(AttachRejectMessage()));
    messages.push_back(BytesOf(DetachRejectMessage()));
    ScriptQuestionMessage question;
    question.question = true;
    question.scriptId = 4;
    question.text = "Sure?";
    messages.push_back(BytesOf(question));
    ReplaceItemResultMessage result;
    messages.push_back(BytesOf(result));
    MoveConfirmMessage confirm;
    confirm.cellX = 3;
    confirm.cellY = 4;
    messages.push_back(BytesOf(confirm));
    MoveRejectMessage reject;
    reject.hasTarget = true;
    reject.cellX = 5;
    reject.cellY = 6;
    messages.push_back(BytesOf(reject));
    ObjectMovedMessage moved;
    moved.entityId = kSceneOtherRobot;
    moved.cellX = 15;
    moved.cellY = 9;
    messages.push_back(BytesOf(moved));
    WeaponReloadedMessage reloaded;
    reloaded.itemId = kSceneBlaster;
    messages.push_back(BytesOf(reloaded));
    RobotTeleportMessage teleport;
    teleport.entityId = kSceneOtherRobot;
    teleport.worldName = "Sample";
    messages.push_back(BytesOf(teleport));
    TeleportNotifyMessage notify;
    notify.entityId = kScenePlayerRobot;
    messages.push_back(BytesOf(notify));
    TeleportHomeNotifyMessage home;
    home.entityId = kScenePlayerRobot;
    messages.push_back(BytesOf(home));
    AttackConfirmMessage confirmAttack;
    confirmAttack.side = true;
    messages.push_back(BytesOf(confirmAttack));
    PartyPositionsMessage party;
    // Two markers; only the second one names a prototype.
    party.markers.resize(2);
    party.markers[0].name = "Ann";
    party.markers[1].name = "Bob";
    party.markers[1].prototypeId = kBlaster;
    messages.push_back(BytesOf(party));
    LocResearchMessage research;
    research.locationId = kSceneTown;
    research.requirements.firstList = {{1, 2}};
    messages.push_back(BytesOf(research));
    TradeAttachedMessage trade;
    trade.firstId = kSceneGate;
    trade.secondId = kSceneMarket;
    trade.tradeKind = 1;
    messages.push_back(BytesOf(trade));
    messages.push_back(BytesOf(TradeDetachedMessage()));
    ModifierInsertedMessage inserted;
    inserted.modifierId = 710;
    inserted.levels = 1;
    inserted.itemId = kSceneBlaster;
    messages.push_back(BytesOf(inserted));
    ModifierErasedMessage erased;
    erased.modifierId = 710;
    erased.levels = 1;
    erased.itemId = kSceneBlaster;
    messages.push_back(BytesOf(erased));
    TeleportLocationsMessage destinations;
    destinations.destinations.resize(2);
    destinations.destinations[0].name = "Valley";
    messages.push_back(BytesOf(destinations));
    RobotStateChangedMessage state;
    state.entityId = kScenePlayerRobot;
    state.stateKind = 2;
    state.duration = 400;
    messages.push_back(BytesOf(state));
    ClanMemberAddedMessage add;
    add.clanId = kSceneClan;
    add.member.name = "Bob";
    messages.push_back(BytesOf(add));
    ClanMemberDeletedMessage remove;
    remove.clanId = kSceneClan;
    remove.name = "Ann";
    messages.push_back(BytesOf(remove));
    {
        // This record is written through the Write overload that takes a flag, passed true, and
        // not through BytesOf.
        ClanMemberChangedMessage change;
        change.clanId = kSceneClan;
        change.member.name = "Anna";
        change.renamed = true;
        change.oldName = "Ann";
        netkit::BitStream out;
        change.Write(out, true);
        messages.push_back(BytesOf(out));
    }
    ClanIconMessage icon;
    icon.clanId = kSceneClan;
    icon.icon = {9, 9};
    messages.push_back(BytesOf(icon));
    // Only the second list is filled.
    RobotUpgradeDataMessage upgrade;
    upgrade.requirements.secondList = {{3, 4}, {5, 6}};
    messages.push_back(BytesOf(upgrade));
    ClanRelationMessage relation;
    relation.otherClanId = kSceneOtherClan;
    relation.relation = 2;
    messages.push_back(BytesOf(relation));
    ClanDeletedMessage clanDeleted;
    clanDeleted.clanId = kSceneOtherClan;
    messages.push_back(BytesOf(clanDeleted));
    LocCraftMessage craft;
    craft.design = -1;
    craft.components = {{kBlaster, 2}};
    messages.push_back(BytesOf(craft));
    ClanPoliticMessage politic;
    politic.clans = {{"Clan6", kSceneOtherClan}, {"Far", 40}};
    messages.push_back(BytesOf(politic));
    LocQuestsMessage quests;
    quests.offers = {{"Ore", "Bring ore", 3}};
    messages.push_back(BytesOf(quests));
    PollsMessage pollList;
    pollList.list = {{"Roads", "Town"}};
    pollList.listToken = 9;
    messages.push_back(BytesOf(pollList));
    // A second PollsMessage with kind 1 sends the details of one poll, where the first one sent
    // the list.
    PollsMessage poll;
    poll.kind = 1;
    poll.details.name = "Roads";
    poll.details.integers.Set(5, 2);
    poll.details.strings[5] = "paved";
    poll.details.variants = {{"Yes", 1, 4, 5, true, false}};
    poll.details.ownersFlag = true;
    poll.details.owners = {"Ann"};
    poll.details.pollToken = 11;
    messages.push_back(BytesOf(poll));
    VariableChangedMessage variable;
    variable.entityId = kScenePlayerRobot;
    variable.nameHash = 77;
    variable.value = 3;
    messages.push_back(BytesOf(variable));
    return messages;
}

// The scene in a client on the sample world, and messages sent into it one
// at a time, each with the tick that follows; what waits is dropped, so
// that every message meets the same dispatcher. Rebuilt when the messages
// took its player's robot away or grew its tables.
class DispatchScene {
public:
    // Prototypes are loaded once here; Build reloads only the world and the scene.
    explicit DispatchScene(Client& client)
        : _client(client)
    {
        _client.worldManager.LoadPrototypes();
        Build();
    }

    // Resets the client's queue, interface and clans, loads the Sample world, dispatches the
    // scene's messages one by one, then sets the hero handle and the view and connection state.
    void Build()
    {
        // Anything left queued would otherwise be dispatched together with the first scene
        // message.
        _client.receiveQueue.clear();
        _client.stopFlag = false;
        _client.interface.Reset();
        _client.worldManager.GetClans().Clear();
        _client.worldManager.LoadWorld("Sample");
        for (const MessageBytes& message : SceneMessages())
            Dispatch(message.data(), message.size());
        // The handle is set only if the hero came through; otherwise it stays as Reset left it.
        if (Entity* hero = _client.worldManager.FindEntityById(kSceneHero))
            _client.interface.SetHeroHandle(hero->GetHandle());
        _client.interface.viewMode = 1;
        _client.connectionState = 4;
    }

    // Rebuilds the scene when it needs to, sends the message and settles.
    void Send(const uint8_t* data, size_t size)
    {
        // Rebuilding comes first, so each message meets a scene with a player robot and a world.
        Prepare();
        Dispatch(data, size);
        Settle();
    }

    void Prepare()
    {
        // Rebuilds when the robot is gone, there are more than 256 entities or more than 64 clans,
        // or there is no current world; for example, after a message removes the player's robot,
        // the next Send starts from a fresh scene.
        if (!_client.interface.GetRobot() || _client.worldManager.GetEntities().GetSize() > 256
            || _client.worldManager.GetClans().Size() > 64 || !_client.worldManager.GetCurrentWorld())
            Build();
    }

    // One dispatch pass over the message alone.
    void Dispatch(const uint8_t* data, size_t size)
    {
        // The queue holds only this entry, since Build and Settle clear it, so DispatchPackets
        // handles this message alone.
        _client.receiveQueue.push_back(std::make_unique<PacketQueueEntry>(data, static_cast<uint32_t>(size)));
        _client.DispatchPackets();
    }

    // The tick after the message, with the main-thread work a frame runs
    // (the completions of the terrain's mesh jobs among it, which hold
    // their meshes until then); what waits is dropped.
    void Settle()
    {
        // Runs only when a Director exists; a test without one skips the scheduler's work.
        if (engine::Director* director = engine::Director::getInstanceIfExists())
            director->getScheduler()->update(0.04f);
        _client.worldManager.Tick();
        _client.interface.UpdateTrackedObjects();
        // Drops anything the tick queued, so nothing is carried over to the next message.
        _client.receiveQueue.clear();
        _client.stopFlag = false;
        _client.interface.chatMessages.clear();
    }

private:
    // A reference, so the client must outlive the scene.
    Client& _client;
};

} // namespace game::testing
