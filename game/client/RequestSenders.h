#pragma once

#include "game/client/PointsRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace netkit {
class BitStream;
}
struct ItemPlace;

// The requests the screens, the interface and the commands send to the
// server. Each checks its preconditions, writes the id and the fields and
// hands the message to Client::Send; a failed precondition sends nothing
// (the senders that answer say false, and true exactly when the message was
// handed on). Entities are handles of the global entity table, sent as their
// server ids; one that is missing, deleted or has the server id 0 or -1
// counts as missing, and a request that would carry a missing one is not
// sent.

// Every request a sender builds also goes to the tap, when one is set, just
// before it is handed to the client: the tests of the parts that send see
// what they asked for without a server. An empty function removes it.
void SetRequestTap(std::function<void(const netkit::BitStream&)> tap);

// 200: enter the game world.
void SendGameEnter();
// 201: one step of the player's robot in a layer-grid direction (0 to 7), or
// a walk to a cell of the layer grid. Only for a robot that stands free and
// may move.
bool SendRobotWalk(uint8_t direction);
bool SendRobotWalkTo(uint16_t x, uint16_t y);
// 202: attack a robot with a weapon item; without the attack order only a
// repair weapon is used.
bool SendUseWeapon(uint32_t targetHandle, uint32_t weaponHandle);
// 203 on channel 2 for the interface's selected entity.
void SendChatRequest(const char* text);
// 204: enter a location; 0 (or a missing one) sends 0.
void SendEnterLocation(uint32_t locationHandle);
// 205 and 206: attach to a container and detach from it.
bool SendAttachContainer(uint32_t handle, bool flag);
bool SendDetachContainer(uint32_t handle, bool flag);
// 207: drop an amount of an item.
void SendDropItem(uint32_t itemHandle, uint32_t amount);

// 208: nothing when both records are empty.
void SendApplyParams(const PointsRecord& first, const PointsRecord& second);

void SendBuyBody(uint32_t handle);    // 209
void SendUseItem(uint32_t handle);    // 210
void SendExtract();                   // 211
void SendRepair(uint8_t mode, const std::vector<uint32_t>& values); // 212
void SendInsure(uint8_t level);       // 213
void SendRespawn();                   // 214
void SendGetQuest(uint32_t value);    // 215
// 216: use the teleport of a location.
void SendTeleport(uint32_t locationHandle);
void SendChangeBody(uint32_t handle); // 217
// 218: move an amount of an item from one place to another; the places name
// their containers by handle.
void SendReplaceItem(uint32_t itemHandle, uint32_t amount, const ItemPlace& source, const ItemPlace& destination);
// 219: the answer to a script's question.
void SendScriptAnswer(uint32_t question, uint32_t first, uint32_t second, bool flag);
void SendSellRobot(uint32_t handle);  // 220
// 221: cancel a quest.
void SendCancelQuest(uint32_t questHandle);
void SendPositionInParty();           // 222
// 223: the second item may be missing (sent as 0).
void SendUpgradeItem(uint32_t itemHandle, uint32_t value, uint32_t secondItemHandle);
void SendRequireUpgrade(uint32_t handle, uint32_t value); // 224
void SendMoneyTrade(uint32_t amount, bool flag);           // 225
void SendConvertJets(uint32_t amount);                     // 226
// 227 and 228: a handle of 0 names no location.
void SendGetTeleportLocations(uint32_t handle);
void SendTeleportToLocation(uint32_t value, uint32_t handle);
// 229: the clan icon file, found through the search paths, of 1 to 2,048
// bytes.
void SendSetClanIcon(const std::string& fileName);
void SendUpgradeRobot(uint32_t value);         // 230
void SendRequestRobotUpgrade(uint32_t value);  // 231
// 232: 0 (or a missing one) sends 0.
void SendOfferRobotTrade(uint32_t handle);
void SendCraft(uint32_t handle);               // 233
void SendCraftComponentList(uint32_t value);   // 234
// 236: only while the player's robot has a timed state running.
void SendRobotAction236();
void SendKeepAlive();                          // 238
void SendClanRelationList();                   // 239
void SendNearRobotAction(uint32_t handle);     // 240
void SendGetQuestList();                       // 241
void SendDescUpdate(uint32_t handle);          // 242
// 243: the poll operations.
void SendPollOp0(uint32_t value);
void SendPollOp1(uint32_t first, uint32_t second);
void SendPollOp2(uint32_t first, uint32_t second, bool flag);
void SendPollOp3(uint32_t value, const std::string& text, bool flag);

// The game screen's keep-alive, tested by its periodic update with the time
// it keeps: when the server has not been heard (146) or told (238) for more
// than 73 s and more than a fresh draw between 73 and 90 s, 238 goes and the
// time restarts.
void UpdateKeepAlive(int32_t& keepAliveTime);

// 244: the colour scheme; each slot's item is given as an entity handle and
// goes as its server id, 0 when the item is gone or has none. Nothing is
// sent for an empty scheme.
struct RobotColoursRequest;
void SendRobotColours(RobotColoursRequest scheme);
