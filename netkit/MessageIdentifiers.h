#pragma once

#include <cstdint>

namespace netkit {

// The first byte of every packet the peer hands out. Ids below
// ID_USER_PACKET_ENUM belong to the kit: the notices below are made by the
// peer itself, and data from a remote system that starts with such an id is
// dropped, so a notice cannot be forged.
enum DefaultMessageIDTypes : uint8_t {
    // The remote system accepted our connection (the first packet of it).
    ID_CONNECTION_REQUEST_ACCEPTED = 16,
    // Not accepted within the attempts of Connect.
    ID_CONNECTION_ATTEMPT_FAILED = 17,
    // Never sent: Connect answers ALREADY_CONNECTED_TO_ENDPOINT instead.
    ID_ALREADY_CONNECTED = 18,
    // A remote system connected to us (server side).
    ID_NEW_INCOMING_CONNECTION = 19,
    ID_NO_FREE_INCOMING_CONNECTIONS = 20,
    // The remote system closed the connection; one byte of reason follows.
    ID_DISCONNECTION_NOTIFICATION = 21,
    // The remote system stopped answering.
    ID_CONNECTION_LOST = 22,
    ID_CONNECTION_BANNED = 23,
    ID_INVALID_PASSWORD = 24,
    ID_INCOMPATIBLE_PROTOCOL_VERSION = 25,
    // The first id the application may use.
    ID_USER_PACKET_ENUM = 48,
};

} // namespace netkit
