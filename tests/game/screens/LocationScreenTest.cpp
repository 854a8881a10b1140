#include "game/screens/LocationScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The buttons a city with the services mask shows, in the screen's order.
std::string offered(uint32_t services)
{
    std::string shown;
    const LocationService* table = GetLocationServices();
    for (int i = 0; i < LocationServiceCount(); ++i) {
        if (LocationOffersService(services, table[i]))
            shown += std::string(shown.empty() ? "" : " ") + table[i].button;
    }
    return shown;
}

} // namespace

TEST(LocationServices, EachBitOffersItsButtonAndUnknownBitsNothing)
{
    const struct {
        uint32_t services;
        const char* shown;
    } cases[] = {
        {0, "ChangeMoney1"},
        // The default mask of a city the server says nothing about.
        {0x400, "ChangeMoney1"},
        {0x2 | 0x1000, "Shop Research ChangeMoney1"},
        {0x10, "Research ChangeMoney1"},
        {0x1 | 0x4 | 0x8 | 0x20 | 0x40 | 0x80 | 0x200 | 0x4000,
         "GetQuests ShopRobot Insurance StoreHouse StoreRobots Teleport Craft Color ChangeMoney1"},
        // The storehouse's own bit and bits nobody knows offer nothing.
        {0x100 | 0x800 | 0x2000 | 0x8000 | 0x80000000u, "ChangeMoney1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offered(c.services), c.shown) << std::hex << c.services;
}
