/*
 * Checks the message catalogue: names per id and direction are kept to their fixed width, trailing
 * blanks included. Each (id, direction) pair appears at most once, and each received id that is
 * named has a handler unless it is only counted. A missing entry shows as "(none)".
 */
#include "game/client/MessageCatalogue.h"
#include "game/client/MessageHandlers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// A null name becomes "(none)" so cases can compare strings alike.
std::string NameOf(uint8_t id, MessageDirection direction)
{
    const char* name = GetMessageName(id, direction);
    return name ? std::string(name) : std::string("(none)");
}

} // namespace

TEST(MessageCatalogue, NamesKeepTheirFixedWidthAndTrailingBlanks)
{
    struct Case {
        uint8_t id;
        MessageDirection direction;
        const char* name;
    };
    const Case cases[] = {
        {16, MessageDirection::Received, "conn req accept "},
        {18, MessageDirection::Received, "allready connect"},
        {48, MessageDirection::Received, "resp lgn    "},
        {50, MessageDirection::Received, "resp conn inf"},
        {51, MessageDirection::Received, "(none)"},
        {104, MessageDirection::Received, "robot walk  "},
        {133, MessageDirection::Received, "rob state change"},
        {134, MessageDirection::Received, "get clan        "},
        {144, MessageDirection::Received, "empty"},
        {147, MessageDirection::Received, "clan rel list "},
        {149, MessageDirection::Received, "chng var "},
        {250, MessageDirection::Received, "(none)"},
        {152, MessageDirection::Sent, "rqst lgn pwd"},
        {200, MessageDirection::Sent, "game enter  "},
        {203, MessageDirection::Sent, "chat message"},
        {220, MessageDirection::Sent, "(none)"},
        {229, MessageDirection::Sent, "set clan icon   "},
        {233, MessageDirection::Sent, "craft           "},
        {235, MessageDirection::Sent, "empty"},
        {239, MessageDirection::Sent, "clan rel list"},
        {242, MessageDirection::Sent, "desc upd"},
        {23, MessageDirection::Sent, "connect banned "},
        {238, MessageDirection::Sent, "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(c.id, c.direction), c.name) << int(c.id);
    // The same id means different messages in the two directions.
    EXPECT_EQ(NameOf(124, MessageDirection::Received), "pos in party");
    // Id 124 has a received entry but no sent one, and 125 has no received one.
    EXPECT_EQ(FindMessage(124, MessageDirection::Sent), nullptr);
    EXPECT_EQ(FindMessage(125, MessageDirection::Received), nullptr);
}

TEST(MessageCatalogue, EveryIdOnceWithANameThatFitsTheLogTable)
{
    std::set<std::pair<int, int>> seen;
    for (const MessageCatalogueEntry& entry : GetMessageCatalogue()) {
        // insert fails on a repeated (id, direction) pair, which the test flags.
        EXPECT_TRUE(seen.insert({entry.id, static_cast<int>(entry.direction)}).second) << int(entry.id);
        if (entry.name) {
            EXPECT_LT(std::strlen(entry.name), 32u) << int(entry.id);
        }
        if (entry.direction == MessageDirection::Sent && entry.id >= 48) {
            // Sent ids of 48 and up must lie from 150 to 244.
            EXPECT_TRUE(entry.id >= 150 && entry.id <= 244) << int(entry.id);
        }
    }
}

TEST(MessageCatalogue, EveryReceivedIdHasExactlyOneActionAndTheRestAreCountedOnly)
{
    // Named by the protocol, but nothing to act on.
    const std::set<int> countedOnly = {18, 144, 145};
    for (int id = 0; id < 256; ++id) {
        // A received id counts as known only between 16 and 250 and when the catalogue lists it.
        const bool known = id >= 16 && id <= 250 && FindMessage(static_cast<uint8_t>(id), MessageDirection::Received);
        const bool acts = GetMessageHandler(static_cast<uint8_t>(id)) != nullptr;
        // Known ids, less the three counted only, must have a handler, and no other id may have
        // one.
        EXPECT_EQ(acts, known && !countedOnly.count(id)) << id;
    }
}
