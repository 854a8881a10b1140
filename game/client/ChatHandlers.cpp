/*
 * Handles the server packets for chat lines, container attach and detach, script questions, item
 * replacement results, party positions, trading, and upgrade or research data. Each handler
 * decodes its message from the entry's stream with that message's Read and resolves entity ids
 * through ResolveEntity or the world manager. It then hands the result to the interface, a screen
 * or an open dialog's root item. Every handler answers true, except the chat handler for system
 * lines, which returns what MakeSystemMessageText returns.
 */
#include "game/base/LogWriter.h"
#include "game/client/ChatMessages.h"
#include "game/client/Client.h"
#include "game/client/ClientScreens.h"
#include "game/base/ClientLog.h"
#include "game/client/EntityMessages.h"
#include "game/client/SystemMessageTexts.h"
#include "game/client/UpdateHandlerSupport.h"
#include "game/model/EntityPrototype.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/client/MessageBoxData.h"

namespace {

// The dialog events the screens take their server data with.
constexpr uint32_t kDialogEventData = 34;
// The second argument of the data event tells the root item which record the pointer in the third
// argument points to.
constexpr intptr_t kUpgradeData = 20;
constexpr intptr_t kTeleportDestination = 21;

// The root item of an open dialog; null when it is not open.
DialogItem* OpenRoot(DialogManager& dialogs, const char* name)
{
    DialogInfo* info = dialogs.GetDialogInfo(name);
    // Null when the dialog is unknown, has no open root, or that root is no longer live.
    return info && info->openRoot && info->openRoot->IsLive() ? info->openRoot : nullptr;
}

} // namespace

bool Client::OnChatMessage(PacketQueueEntry& entry)
{
    ChatLineMessage message;
    const bool complete = message.Read(entry.stream);
    Entity* sender = ResolveEntity(entry, message.senderId, Kind::kActive);
    // A line is dropped when its sender is unknown or when its body was cut short.
    if (!sender || !complete)
        return true;
    // The handle of the resolved sender replaces the id that was read.
    message.line.senderHandle = sender->GetHandle();
    switch (message.line.kind) {
    case ChatMessage::kLine:
        interface.AddChatMessage(message.line);
        WriteLog(kClientLogFile, "<< Update: ChatMsg (%s), size %4d\n", message.line.text.c_str(), SizeInBytes(entry));
        return true;
    case ChatMessage::kPrivate:
        interface.AddChatMessage(message.line);
        WriteLog(kClientLogFile, "<< Update: ChatPrivMsg (%s), size %4d\n", message.line.privateText.c_str(),
                 SizeInBytes(entry));
        return true;
    case ChatMessage::kSystem:
        return MakeSystemMessageText(*this, message.line, SizeInBytes(entry));
    // Kinds outside the three are read as bodiless and ignored here.
    default:
        return true;
    }
}

bool Client::OnAttachContainer(PacketQueueEntry& entry)
{
    ContainerAttachedMessage message;
    if (!message.Read(entry.stream))
        return true;
    Entity* entity = ResolveEntity(entry, message.entityId, Kind::kActive);
    if (!entity)
        return true;
    // Nothing happens for an unknown or non-active entity, or for a short body.
    interface.GetContainer().OnAttached(entity);
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: AttachContainer %s,  size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnDetachContainer(PacketQueueEntry& entry)
{
    ContainerDetachedMessage message;
    if (!message.Read(entry.stream))
        return true;
    // The entity only has to resolve; the container detaches whatever it holds.
    if (ResolveEntity(entry, message.entityId, Kind::kActive))
        interface.GetContainer().OnDetached();
    return true;
}

bool Client::OnAttachReject(PacketQueueEntry& entry)
{
    // An attach reject also resets the container's state, while a detach reject only notifies.
    interface.GetContainer().SetState(Container::kNone);
    interface.GetContainer().Notify(45, 0, 0);
    WriteLog(kClientLogFile, "<< Update: AttachReject,  size %4d\n", SizeInBytes(entry));
    return true;
}

bool Client::OnDetachReject(PacketQueueEntry& entry)
{
    interface.GetContainer().Notify(46, 0, 0);
    WriteLog(kClientLogFile, "<< Update: DetachReject,  size %4d\n", SizeInBytes(entry));
    return true;
}

bool Client::OnScriptQuestion(PacketQueueEntry& entry)
{
    ScriptQuestionMessage message;
    if (!message.Read(entry.stream))
        return true;
    WriteLog(kClientLogFile, "<< Update: ScriptQuestion, size %4d\n", SizeInBytes(entry));
    MessageBoxData box;
    box.text = std::move(message.text);
    box.title = std::move(message.title);
    // Kind 1 for a question, 0 otherwise.
    box.kind = message.question ? 1 : 0;
    box.valueA = message.valueA;
    box.valueB = message.valueB;
    box.scriptId = message.scriptId;
    box.Show();
    return true;
}

bool Client::OnReplaceItemResult(PacketQueueEntry& entry)
{
    ReplaceItemResultMessage message;
    if (!message.Read(entry.stream))
        return true;
    WriteLog(kClientLogFile, "<< Update: replace item with code(%d), size %d\n", message.code, SizeInBytes(entry));
    // Only codes 0 and 2 refresh the inventory dialogs; every other code is only logged.
    if (message.code == 0 || message.code == 2)
        interface.RefreshInventoryDialogs();
    return true;
}

bool Client::OnPartyPositions(PacketQueueEntry& entry)
{
    PartyPositionsMessage message;
    // A message cut short still places the members it holds; one that
    // holds none changes nothing.
    if (!message.Read(entry.stream) && message.markers.empty())
        return true;
    // The whole list is replaced, so a member missing from this message disappears from the
    // markers.
    interface.partyMarkers = std::move(message.markers);
    return true;
}

bool Client::OnAttachTradeContainer(PacketQueueEntry& entry)
{
    TradeAttachedMessage message;
    if (!message.Read(entry.stream))
        return true;
    // The compressed ids are looked up as signed 32-bit values.
    Entity* first = worldManager.FindEntityById(static_cast<int32_t>(message.firstId));
    Entity* second = worldManager.FindEntityById(static_cast<int32_t>(message.secondId));
    auto isStaticActive = [](const Entity* entity) {
        return entity && entity->IsA(Kind::kActive) && entity->GetPrototype()
               && (entity->GetPrototype()->GetFlags() & EntityPrototype::kFlagStatic);
    };
    // Both parties must be known, active entities whose prototype carries the static flag;
    // otherwise no trade screen opens.
    if (!isStaticActive(first) || !isStaticActive(second))
        return true;
    GetClientScreens().OpenTradeScreen(dialogManager, message.tradeKind, first->GetHandle(), second->GetHandle());
    if (IsFileLogOn()) {
        WriteLog(kClientLogFile, "<< Update: AttachTradeContainer %s,  size %4d\n", first->DebugString().c_str(),
                 SizeInBytes(entry));
        WriteLog(kClientLogFile, "<< Update: AttachTradeContainer %s,  size %4d\n", second->DebugString().c_str(),
                 SizeInBytes(entry));
    }
    return true;
}

bool Client::OnDetachTradeContainer(PacketQueueEntry&)
{
    // The body is not read; any detach closes the trade screen.
    GetClientScreens().CloseTradeScreen(dialogManager);
    return true;
}

bool Client::OnTeleportLocations(PacketQueueEntry& entry)
{
    TeleportLocationsMessage message;
    // A short body still lists the whole entries it holds.
    message.Read(entry.stream);
    for (TeleportDestination& destination : message.destinations) {
        // The worker copies each entry; it may close its dialog meanwhile.
        if (DialogItem* root = OpenRoot(dialogManager, "LocTeleportBeforeLocation"))
            root->Call(kDialogEventData, kTeleportDestination, reinterpret_cast<intptr_t>(&destination));
    }
    return true;
}

bool Client::OnRobotUpgradeData(PacketQueueEntry& entry)
{
    // A message cut short keeps what it holds; the rest stays zero.
    RobotUpgradeDataMessage message;
    message.Read(entry.stream);
    // The message carries no location, so the handle of the earlier record is kept across the
    // replacement.
    const uint32_t location = interface.upgradeRequirements.locationHandle;
    interface.upgradeRequirements = std::move(message.requirements);
    interface.upgradeRequirements.locationHandle = location;
    if (DialogItem* root = OpenRoot(dialogManager, "UpgradeRobot"))
        root->Call(kDialogEventData, kUpgradeData, reinterpret_cast<intptr_t>(&interface.upgradeRequirements));
    return true;
}

bool Client::OnLocResearch(PacketQueueEntry& entry)
{
    // A message cut short keeps what it holds; the rest stays zero. An
    // entity the client does not know is stored as handle 0.
    LocResearchMessage message;
    message.Read(entry.stream);
    const Entity* entity =
        message.locationId != 0 ? worldManager.FindEntityById(static_cast<int32_t>(message.locationId)) : nullptr;
    interface.upgradeRequirements = std::move(message.requirements);
    interface.upgradeRequirements.locationHandle = entity ? entity->GetHandle() : 0;
    // The screen shows the answer for its design item; it may adjust the
    // record (a bonus item waives the costs).
    if (DialogItem* root = OpenRoot(dialogManager, "LocResearch"))
        root->Call(kDialogEventData, kUpgradeData, reinterpret_cast<intptr_t>(&interface.upgradeRequirements));
    return true;
}
