/*
 * Handles connection-level packets from the network kit. Each handler logs the event to the client
 * log, and where the link opened or closed it also updates connectionState and reports to the
 * login or game screens. Every handler returns true except the environment update, which returns
 * the result of its reader. Disconnect reasons reach ShowDisconnectReason either from the packet's
 * first byte or from the fixed notice codes below.
 */
#include "game/base/BitStreamStrings.h"
#include "game/client/Client.h"
#include "game/client/ClientScreens.h"
#include "game/base/ClientLog.h"
#include "game/client/EnvironmentUpdate.h"
#include "game/client/UpdateHandlerSupport.h"

#include "game/base/LogWriter.h"
#include "game/client/Interface.h"

namespace {

// The reasons the interface shows for the kit's notices.
constexpr int kReasonLostConnection = 1;
constexpr int kReasonConnectFailed = 5;

} // namespace

bool Client::OnConnectionAccepted(PacketQueueEntry&)
{
    // Set to 1 here; the failure, disconnect and lost-connection handlers set it back to 0.
    connectionState = 1;
    WriteLog(kClientLogFile, "Connection request accepted.\n");
    // The login screen sends its request only once this is set.
    GetClientScreens().MarkLoginConnected();
    GetClientScreens().LoginShowStatus("login_on_connect");
    return true;
}

bool Client::OnConnectionAttemptFailed(PacketQueueEntry&)
{
    connectionState = 0;
    WriteLog(kClientLogFile, "A client attempt failed.\n");
    ShowDisconnectReason(kReasonConnectFailed);
    return true;
}

bool Client::OnServerFull(PacketQueueEntry&)
{
    WriteLog(kClientLogFile, "The server is full.\n");
    return true;
}

bool Client::OnDisconnectNotification(PacketQueueEntry& entry)
{
    uint8_t reason = 0;
    // The reason is the first 8 bits of the body; it starts at 0 so that a short packet still
    // gives a defined value to log and show.
    entry.stream.ReadBits(&reason, 8);
    connectionState = 0;
    WriteLog(kClientLogFile, "A client has disconnected %d.\n", reason);
    ShowDisconnectReason(reason);
    return true;
}

bool Client::OnConnectionLost(PacketQueueEntry&)
{
    connectionState = 0;
    WriteLog(kClientLogFile, "A client lost the connection.\n");
    ShowDisconnectReason(kReasonLostConnection);
    return true;
}

bool Client::OnConnectionBanned(PacketQueueEntry&)
{
    // Only logged: connectionState and the screens are left as they are.
    WriteLog(kClientLogFile, "ID_MODIFIED_PACKET");
    return true;
}

bool Client::OnServerText(PacketQueueEntry& entry)
{
    BitStreamReadString(entry.stream, serverText);
    return true;
}

bool Client::OnAttackReject(PacketQueueEntry& entry)
{
    // The refusal clears weaponAnswerPending; the packet body is not read, and only its size is
    // logged.
    interface.weaponAnswerPending = 0;
    WriteLog(kClientLogFile, "<< Update: AttackReject, size %4d\n", SizeInBytes(entry));
    return true;
}

bool Client::OnEnvironmentUpdate(PacketQueueEntry& entry)
{
    return ReadEnvironmentUpdate(entry.stream);
}

bool Client::OnServerAlive(PacketQueueEntry&)
{
    // The keep-alive of the game screen counts from here.
    GetClientScreens().SetKeepAliveTime(gameClock);
    return true;
}
