/*
 * Checks that disconnect data decodes as a close with its reason, a refusal with its code, or a
 * loss. It also checks that only connect data of the kit's own version counts as compatible.
 * Values the kit does not produce, such as plain 3 or a refusal value plus 40, must decode as lost
 * with code 0.
 */
#include "netkit/Handshake.h"

#include <gtest/gtest.h>

namespace handshake = netkit::handshake;

namespace {

using Kind = handshake::Disconnect::Kind;

TEST(Handshake, DisconnectDataTellsACloseAndARefusalFromATimeout)
{
    struct Case {
        uint32_t data;
        Kind kind;
        uint8_t code;
    };
    const Case cases[] = {
        // ENet's own data for a time-out: never a close with reason 0.
        {0, Kind::Lost, 0},
        {handshake::closeData(0), Kind::Closed, 0},
        {handshake::closeData(3), Kind::Closed, 3},
        {handshake::closeData(255), Kind::Closed, 255},
        {handshake::refusalData(handshake::Refusal::Full), Kind::Refused, 1},
        {handshake::refusalData(handshake::Refusal::Incompatible), Kind::Refused, 4},
        // Data from something that is not the kit.
        {3, Kind::Lost, 0},
        {handshake::refusalData(handshake::Refusal::Full) + 40, Kind::Lost, 0},
        {0xFFFFFFFFu, Kind::Lost, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const handshake::Disconnect decoded = handshake::decodeDisconnect(c.data);
        EXPECT_EQ(decoded.kind, c.kind);
        EXPECT_EQ(decoded.code, c.code);
    }
}

TEST(Handshake, OnlyTheKitsOwnVersionIsCompatible)
{
    EXPECT_TRUE(handshake::isCompatible(handshake::connectData()));
    // A version one above the kit's is not compatible, so only exact equality passes.
    EXPECT_FALSE(handshake::isCompatible(handshake::connectData(handshake::kVersion + 1)));
    EXPECT_FALSE(handshake::isCompatible(0));
}

} // namespace
