/*
 * Builds the client's requests to the server and hands each one to the client for sending. A
 * sender first resolves every entity handle through Sendable, so an entity that is missing or has
 * no usable server id stops the request. It then either fills a record from RequestRecords, whose
 * Write lays out the stream, or writes an 8-bit id and its fields through Request. Every finished
 * stream goes through HandOn, which shows it to the test tap first and then passes it to the
 * client's Send. UpdateKeepAlive relies on its caller to keep the time of the last keep-alive and
 * to call it periodically.
 */
#include "game/client/RequestSenders.h"

#include "game/base/BitStreamStrings.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestRecords.h"

#include "engine/platform/FileUtils.h"
#include "game/base/RandomRange.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Item.h"
#include "game/model/ItemPlace.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Robot.h"
#include "game/world/WorldManager.h"
#include "netkit/BitStream.h"

#include <functional>
#include <utility>

namespace {

// A robot whose prototype has it cannot be moved or spoken for.
constexpr uint32_t kPrototypeFlagDisabled = 0x400;
// The weapon slot whose use the server tells apart.
constexpr int32_t kSecondWeaponSlot = 8;
// The place kind of an item that must be known to the server to be used.
constexpr int32_t kPlaceNeedsServerId = 1;
// Bounds in milliseconds for UpdateKeepAlive: the silence must be longer than the minimum and also
// longer than a value drawn between the two bounds.
constexpr int32_t kKeepAliveMinimumMs = 73000;
constexpr int32_t kKeepAliveMaximumMs = 90000;
// SendChatRequest posts on this channel, with no explicit unit, so the selected entity speaks.
constexpr uint8_t kChatRequestChannel = 2;

// The function-local static exists before its first use and is shared by every sender;
// SetRequestTap replaces it, and an empty function leaves it false.
std::function<void(const netkit::BitStream&)>& Tap()
{
    static std::function<void(const netkit::BitStream&)> tap;
    return tap;
}

// The tap runs before Send and is called even when the client is null, so a test with no client
// still sees each stream exactly as it would be sent.
void HandOn(Client* client, const netkit::BitStream& stream)
{
    if (Tap())
        Tap()(stream);
    if (client)
        client->Send(stream);
}

// Each record gets a fresh stream; the record's Write decides the whole layout, id included, and
// the result always goes to GlobalClient.
template <typename Record>
void HandOnRecord(const Record& record)
{
    netkit::BitStream stream;
    record.Write(stream);
    HandOn(GlobalClient, stream);
}

// A new message of the id, handed to the client when done.
class Request {
public:
    // The id fills the first 8 bits, so whatever is written through * or -> follows it.
    explicit Request(uint8_t id) { _stream.WriteBits(&id, 8); }
    netkit::BitStream& operator*() { return _stream; }
    netkit::BitStream* operator->() { return &_stream; }
    void Send() { HandOn(GlobalClient, _stream); }

private:
    netkit::BitStream _stream;
};

// Both 0 and -1 mean the server has not given the entity an id; a null entity also counts as
// unknown.
bool HasServerId(const Entity* entity)
{
    return entity && entity->GetServerId() != 0 && entity->GetServerId() != -1;
}

// The live global entity of the handle when the server knows it; else null.
Entity* Sendable(uint32_t handle)
{
    Entity* entity = GetEntityByHandle(handle);
    return HasServerId(entity) ? entity : nullptr;
}

// Callers only reach this after HasServerId, so the value is never 0 or -1 when cast.
uint32_t ServerIdOf(const Entity& entity)
{
    return static_cast<uint32_t>(entity.GetServerId());
}

void WriteEntityId(netkit::BitStream& stream, const Entity& entity)
{
    stream.WriteCompressed(ServerIdOf(entity));
}

// The messages that begin with the id of one entity present; the fields
// after it come from the tail. False when the entity is missing.
bool SendEntity(uint8_t id, uint32_t handle, const std::function<void(netkit::BitStream&)>& tail = {})
{
    Entity* entity = Sendable(handle);
    if (!entity)
        return false;
    Request request(id);
    WriteEntityId(*request, *entity);
    // With an empty tail the message is just the id and the entity's compressed server id.
    if (tail)
        tail(*request);
    request.Send();
    return true;
}

// The messages that are one compressed value.
void SendValue(uint8_t id, uint32_t value)
{
    Request request(id);
    request->WriteCompressed(value);
    request.Send();
}

// The temporary's stream holds only the 8-bit id.
void SendBare(uint8_t id)
{
    Request(id).Send();
}

// The messages that are an entity's server id as a plain compressed value,
// 0 when it is missing.
uint32_t ServerIdOrZero(uint32_t handle)
{
    // An unknown handle and handle 0 both give 0, so the server receives the same value for either
    // case.
    const Entity* entity = Sendable(handle);
    return entity ? ServerIdOf(*entity) : 0u;
}

// Null when there is no global client, so every caller must check before using the interface.
Interface* GameInterface()
{
    return GlobalClient ? &GlobalClient->interface : nullptr;
}

// The player's robot when it stands free and may move.
bool RobotMayWalk()
{
    // Walking is refused when any of these is missing: an interface, a robot, an entity that is a
    // robot, or a robot not held in a container. A robot with no prototype is allowed to walk.
    Interface* gameInterface = GameInterface();
    const Entity* robot = gameInterface ? gameInterface->GetRobot() : nullptr;
    if (!robot || !robot->IsRobot() || robot->IsContained())
        return false;
    const EntityPrototype* prototype = robot->GetPrototype();
    return !(prototype && prototype->HasFlags(kPrototypeFlagDisabled));
}

// The requests about one robot; nothing for a robot the server does not know.
template <typename Record>
void SendRobotRequest(uint32_t handle)
{
    const Entity* robot = Sendable(handle);
    if (!robot)
        return;
    // The Record type needs an entityId field; the request goes out only for a robot the server
    // knows.
    Record request;
    request.entityId = ServerIdOf(*robot);
    HandOnRecord(request);
}

// Attach and detach share this helper; the flag is passed through unchanged.
template <typename Record>
bool SendContainerRequest(uint32_t handle, bool flag)
{
    const Entity* container = Sendable(handle);
    if (!container)
        return false;
    Record request;
    request.containerId = ServerIdOf(*container);
    request.flag = flag;
    HandOnRecord(request);
    return true;
}

// Whether a request may name the handle's entity: 0 names none; another
// handle must be an entity the server knows (false: nothing to send).
bool OptionalEntityId(uint32_t handle, bool& named, uint32_t& id)
{
    // Handle 0 sets named to false, leaves id untouched and still allows sending. A nonzero handle
    // whose entity is unknown returns false, so the caller sends nothing.
    named = handle != 0;
    if (!named)
        return true;
    Entity* entity = Sendable(handle);
    if (!entity)
        return false;
    id = ServerIdOf(*entity);
    return true;
}

} // namespace

void SetRequestTap(std::function<void(const netkit::BitStream&)> tap)
{
    // Moving in an empty function turns the tap off, because HandOn tests it before calling it.
    Tap() = std::move(tap);
}

void SendGameEnter()
{
    HandOnRecord(GameEnterRequest());
}

// The direction is written as given; this sender does no range check.
bool SendRobotWalk(uint8_t direction)
{
    if (!RobotMayWalk())
        return false;
    netkit::BitStream stream;
    RobotWalkRequest request;
    request.direction = direction;
    request.Write(stream);
    HandOn(GlobalClient, stream);
    return true;
}

bool SendRobotWalkTo(uint16_t x, uint16_t y)
{
    if (!RobotMayWalk())
        return false;
    netkit::BitStream stream;
    RobotWalkRequest request;
    // kToCell marks the request as a walk to the cell rather than a single step.
    request.direction = RobotWalkRequest::kToCell;
    request.cellX = x;
    request.cellY = y;
    request.Write(stream);
    HandOn(GlobalClient, stream);
    return true;
}

bool SendUseWeapon(uint32_t targetHandle, uint32_t weaponHandle)
{
    // The weapon is looked up without Sendable, so a weapon with no server id is accepted unless
    // its place kind is kPlaceNeedsServerId. The target must be a robot the server knows.
    const Entity* weaponEntity = GetEntityByHandle(weaponHandle);
    const Entity* target = Sendable(targetHandle);
    if (!weaponEntity || !weaponEntity->IsItem() || !target || !target->IsRobot())
        return false;
    const Item& weapon = static_cast<const Item&>(*weaponEntity);
    if (weapon.GetPlace().kind == kPlaceNeedsServerId && !HasServerId(&weapon))
        return false;
    const Interface* gameInterface = GameInterface();
    // Without the interface's attack order, only a weapon whose prototype is of the repair type
    // may be used. A missing prototype refuses the request.
    if (!(gameInterface && gameInterface->attackOrder)) {
        const ItemPrototype* prototype = weapon.GetItemPrototype();
        if (!prototype || prototype->GetWeaponType() != ItemPrototype::kRepair)
            return false;
    }
    netkit::BitStream stream;
    UseWeaponRequest request;
    request.targetId = ServerIdOf(*target);
    // Only a weapon sitting in slot 8 sets secondWeapon.
    request.secondWeapon = weapon.GetPlace().slot == kSecondWeaponSlot;
    request.Write(stream);
    HandOn(GlobalClient, stream);
    return true;
}

void Client::SendChatMessage(const char* text, uint8_t channel, uint32_t unitHandle)
{
    // A null or empty text sends nothing.
    if (!text || !*text)
        return;
    // Unit handle 0 falls back to the selected entity. If the unit is not a robot or the server
    // does not know it, speaks is false, unitId is left unset, and the text is still sent.
    const Entity* unit = GetEntityByHandle(unitHandle != 0 ? unitHandle : interface.selectedHandle);
    ChatRequest request;
    request.text = text;
    request.channel = channel;
    request.speaks = unit && unit->IsRobot() && HasServerId(unit);
    if (request.speaks)
        request.unitId = ServerIdOf(*unit);
    netkit::BitStream stream;
    request.Write(stream);
    // The message goes through this client, not GlobalClient, although the tap still sees it.
    HandOn(this, stream);
}

void SendChatRequest(const char* text)
{
    if (GlobalClient)
        GlobalClient->SendChatMessage(text, kChatRequestChannel, 0);
}

void SendEnterLocation(uint32_t locationHandle)
{
    // A missing location is sent as 0, not dropped.
    SendValue(kMsgEnterLocation, ServerIdOrZero(locationHandle));
}

bool SendAttachContainer(uint32_t handle, bool flag)
{
    return SendContainerRequest<AttachContainerRequest>(handle, flag);
}

bool SendDetachContainer(uint32_t handle, bool flag)
{
    return SendContainerRequest<DetachContainerRequest>(handle, flag);
}

void SendDropItem(uint32_t itemHandle, uint32_t amount)
{
    // The amount is sent unchecked, including 0.
    const Entity* item = Sendable(itemHandle);
    if (!item)
        return;
    DropItemRequest request;
    request.itemId = ServerIdOf(*item);
    request.amount = amount;
    HandOnRecord(request);
}

void SendApplyParams(const PointsRecord& first, const PointsRecord& second)
{
    // Sending needs at least one record with a nonzero mask; only when both are empty is nothing
    // sent.
    if (first.Mask() == 0 && second.Mask() == 0)
        return;
    ApplyParamsRequest request;
    request.added = first;
    request.removed = second;
    HandOnRecord(request);
}

void SendBuyBody(uint32_t handle)
{
    SendRobotRequest<BuyBodyRequest>(handle);
}

void SendUseItem(uint32_t handle)
{
    const Entity* item = Sendable(handle);
    if (!item)
        return;
    UseItemRequest request;
    request.itemId = ServerIdOf(*item);
    HandOnRecord(request);
}

void SendExtract()
{
    SendBare(kMsgExtract);
}

void SendRepair(uint8_t mode, const std::vector<uint32_t>& values)
{
    RepairRequest request;
    request.mode = mode;
    // The values are copied as they are; unlike handles, they are not translated to server ids.
    request.ids = values;
    HandOnRecord(request);
}

void SendInsure(uint8_t level)
{
    InsureRequest request;
    request.level = level;
    HandOnRecord(request);
}

void SendRespawn()
{
    HandOnRecord(RespawnRequest());
}

void SendGetQuest(uint32_t value)
{
    GetQuestRequest request;
    request.questId = value;
    HandOnRecord(request);
}

void SendTeleport(uint32_t locationHandle)
{
    const Entity* location = Sendable(locationHandle);
    // The entity must be a known location. SendEntity then resolves the same handle again and
    // writes its server id after the teleport id.
    if (location && location->IsLocation())
        SendEntity(kMsgTeleport, locationHandle);
}

void SendChangeBody(uint32_t handle)
{
    SendRobotRequest<ChangeBodyRequest>(handle);
}

void SendReplaceItem(uint32_t itemHandle, uint32_t amount, const ItemPlace& source, const ItemPlace& destination)
{
    // All three entities must be known for the request to go. The record carries the destination
    // container, its kind and its slot, plus the item and the amount.
    Entity* item = Sendable(itemHandle);
    Entity* from = Sendable(source.container);
    Entity* to = Sendable(destination.container);
    if (!item || !from || !to)
        return;
    ReplaceItemRequest request;
    request.containerId = ServerIdOf(*to);
    // The kind is narrowed to 8 bits.
    request.kind = static_cast<uint8_t>(destination.kind);
    request.index = destination.slot;
    request.itemId = ServerIdOf(*item);
    request.amount = amount;
    HandOnRecord(request);
}

void SendScriptAnswer(uint32_t question, uint32_t first, uint32_t second, bool flag)
{
    ScriptAnswerRequest request;
    request.scriptId = question;
    request.valueA = first;
    request.valueB = second;
    request.yes = flag;
    HandOnRecord(request);
}

void SendSellRobot(uint32_t handle)
{
    SendRobotRequest<SellRobotRequest>(handle);
}

void SendCancelQuest(uint32_t questHandle)
{
    const Entity* quest = Sendable(questHandle);
    // The handle must name a known entity of kind kQuest.
    if (!quest || !quest->IsA(Kind::kQuest))
        return;
    CancelQuestRequest request;
    request.questId = ServerIdOf(*quest);
    HandOnRecord(request);
}

void SendPositionInParty()
{
    HandOnRecord(PositionInPartyRequest());
}

void SendUpgradeItem(uint32_t itemHandle, uint32_t value, uint32_t secondItemHandle)
{
    const Entity* item = Sendable(itemHandle);
    if (!item)
        return;
    UpgradeItemRequest request;
    request.itemId = ServerIdOf(*item);
    request.value = value;
    // A missing second item goes as 0 and the request is still sent.
    request.secondItemId = ServerIdOrZero(secondItemHandle);
    HandOnRecord(request);
}

void SendRequireUpgrade(uint32_t handle, uint32_t value)
{
    const Entity* entity = Sendable(handle);
    if (!entity)
        return;
    RequireUpgradeRequest request;
    request.itemId = ServerIdOf(*entity);
    request.value = value;
    HandOnRecord(request);
}

void SendMoneyTrade(uint32_t amount, bool flag)
{
    MoneyTradeRequest request;
    request.amount = amount;
    request.secondCurrency = flag;
    HandOnRecord(request);
}

void SendConvertJets(uint32_t amount)
{
    ConvertJetsRequest request;
    request.amount = amount;
    HandOnRecord(request);
}

void SendGetTeleportLocations(uint32_t handle)
{
    GetTeleportLocationsRequest request;
    // OptionalEntityId writes hasTeleport and teleportId straight into the record. Handle 0 sends
    // with hasTeleport false, and an unknown nonzero handle sends nothing.
    if (OptionalEntityId(handle, request.hasTeleport, request.teleportId))
        HandOnRecord(request);
}

void SendTeleportToLocation(uint32_t value, uint32_t handle)
{
    TeleportToLocationRequest request;
    // The unsigned value is reinterpreted as signed for the record.
    request.destinationId = static_cast<int32_t>(value);
    if (OptionalEntityId(handle, request.hasTeleport, request.teleportId))
        HandOnRecord(request);
}

void SendSetClanIcon(const std::string& fileName)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // An empty name or a file that does not exist sends nothing.
    if (fileName.empty() || !files->isFileExist(fileName))
        return;
    const engine::Data data = files->getDataFromFile(fileName);
    // A non-positive size counts as 0. The icon goes only for 1 to kMaxBytes bytes, so a
    // 3,000-byte file sends nothing.
    const size_t size = data.getSize() > 0 ? static_cast<size_t>(data.getSize()) : 0u;
    if (size == 0 || size > SetClanIconRequest::kMaxBytes)
        return;
    SetClanIconRequest request;
    request.icon.assign(data.getBytes(), data.getBytes() + size);
    HandOnRecord(request);
}

void SendUpgradeRobot(uint32_t value)
{
    UpgradeRobotRequest request;
    request.value = value;
    HandOnRecord(request);
}

void SendRequestRobotUpgrade(uint32_t value)
{
    RequestRobotUpgradeRequest request;
    request.value = value;
    HandOnRecord(request);
}

void SendOfferRobotTrade(uint32_t handle)
{
    OfferRobotTradeRequest request;
    // An unknown or zero handle still sends, with robotId 0.
    request.robotId = ServerIdOrZero(handle);
    HandOnRecord(request);
}

void SendCraft(uint32_t handle)
{
    const Entity* entity = Sendable(handle);
    if (!entity)
        return;
    CraftRequest request;
    request.value = ServerIdOf(*entity);
    HandOnRecord(request);
}

void SendCraftComponentList(uint32_t value)
{
    CraftComponentListRequest request;
    request.value = value;
    HandOnRecord(request);
}

void SendRobotAction236()
{
    Interface* gameInterface = GameInterface();
    const Entity* robot = gameInterface ? gameInterface->GetRobot() : nullptr;
    // Requires the player's robot with a timed state kind other than kNoState; otherwise nothing
    // is sent.
    if (!robot || !robot->IsRobot() || static_cast<const Robot*>(robot)->GetTimedStateKind() == Robot::kNoState)
        return;
    SendBare(kMsgRobotAction236);
}

void SendKeepAlive()
{
    SendBare(kMsgKeepAlive);
}

void SendClanRelationList()
{
    HandOnRecord(ClanRelationListRequest());
}

void SendNearRobotAction(uint32_t handle)
{
    SendEntity(kMsgNearRobotAction, handle);
}

void SendGetQuestList()
{
    HandOnRecord(GetQuestListRequest());
}

void SendDescUpdate(uint32_t handle)
{
    const Entity* entity = Sendable(handle);
    if (!entity)
        return;
    DescUpdateRequest request;
    request.questId = ServerIdOf(*entity);
    HandOnRecord(request);
}

namespace {

void SendPollOp(uint8_t operation, uint32_t first, uint32_t second, const std::string& text, bool flag)
{
    PollOpRequest request;
    request.operation = operation;
    request.first = first;
    request.second = second;
    request.text = text;
    request.flag = flag;
    HandOnRecord(request);
}

} // namespace

void SendPollOp0(uint32_t value)
{
    SendPollOp(PollOpRequest::kList, value, 0, {}, false);
}

void SendPollOp1(uint32_t first, uint32_t second)
{
    SendPollOp(PollOpRequest::kDetails, first, second, {}, false);
}

void SendPollOp2(uint32_t first, uint32_t second, bool flag)
{
    SendPollOp(PollOpRequest::kVoteById, first, second, {}, flag);
}

void SendPollOp3(uint32_t value, const std::string& text, bool flag)
{
    SendPollOp(PollOpRequest::kVoteByText, value, 0, text, flag);
}

void UpdateKeepAlive(int32_t& keepAliveTime)
{
    Client* client = GlobalClient;
    if (!client)
        return;
    // keepAliveTime belongs to the caller and changes only when a keep-alive goes out.
    const int32_t silence = client->gameClock - keepAliveTime;
    // Each call makes a fresh draw. For example, with a silence of 80000, a draw of 85000 waits
    // while a draw of 76000 sends. A silence of 73000 or less never sends.
    if (silence <= kKeepAliveMinimumMs || silence <= RandomRange(kKeepAliveMinimumMs, kKeepAliveMaximumMs))
        return;
    SendKeepAlive();
    keepAliveTime = client->gameClock;
}

// The scheme is taken by value, so rewriting slot items here leaves the caller's copy unchanged.
void SendRobotColours(RobotColoursRequest scheme)
{
    if (scheme.slots.empty())
        return;
    for (RobotColoursRequest::Slot& slot : scheme.slots) {
        // An item of 0 stays 0, an unknown handle becomes 0, and a known handle is replaced by its
        // server id.
        const Entity* item = slot.item != 0 ? Sendable(slot.item) : nullptr;
        slot.item = item ? ServerIdOf(*item) : 0;
    }
    HandOnRecord(scheme);
}
