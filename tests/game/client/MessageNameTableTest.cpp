/*
 * Checks that MessageNameTable's Get returns an empty string before Build and after Free. In
 * between it returns the catalogue name for each id and direction, or the id in decimal when there
 * is none, always shorter than kNameBytes.
 */
#include "game/client/MessageCatalogue.h"
#include "game/client/MessageNameTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(MessageNameTable, CatalogueNamesElseTheIdInDecimalInEachDirection)
{
    MessageNameTable names;
    // Before Build every lookup is the empty string.
    EXPECT_STREQ(names.Get(104, MessageDirection::Received), "");
    names.Build();
    struct Case {
        uint8_t id;
        MessageDirection direction;
        const char* name;
    };
    const Case cases[] = {
        {104, MessageDirection::Received, "robot walk  "},
        {16, MessageDirection::Received, "conn req accept "},
        {18, MessageDirection::Received, "allready connect"},
        {20, MessageDirection::Received, "no free inc conn"},
        {51, MessageDirection::Received, "51"},
        {146, MessageDirection::Received, "146"},
        {148, MessageDirection::Received, "148"},
        {250, MessageDirection::Received, "250"},
        {7, MessageDirection::Received, "7"},
        {19, MessageDirection::Sent, "incom connection"},
        {21, MessageDirection::Sent, "disconn notific "},
        {23, MessageDirection::Sent, "connect banned "},
        {235, MessageDirection::Sent, "empty"},
        {152, MessageDirection::Sent, "rqst lgn pwd"},
        {220, MessageDirection::Sent, "220"},
        {236, MessageDirection::Sent, "236"},
        {238, MessageDirection::Sent, "238"},
        {244, MessageDirection::Sent, "244"},
        // The same id names another message in the other direction.
        {124, MessageDirection::Received, "pos in party"},
        {124, MessageDirection::Sent, "124"},
        {0, MessageDirection::Sent, "0"},
        {255, MessageDirection::Received, "255"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(names.Get(c.id, c.direction), c.name) << int(c.id);
        // Every name, catalogued or decimal, leaves room for the terminator within kNameBytes.
        EXPECT_LT(std::strlen(names.Get(c.id, c.direction)), MessageNameTable::kNameBytes);
    }
    names.Free();
    // After Free lookups are empty again rather than stale.
    EXPECT_STREQ(names.Get(104, MessageDirection::Received), "");
}
