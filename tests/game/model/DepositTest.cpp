/*
 * Tests deposits and locations. A deposit's amount is held within its capacity, and its label text
 * is always laid out but drawn only near the player's robot. City, teleport and shop locations
 * differ in whether they shelter themselves and what they hold, and only a city outside a location
 * view gets a name label. Location values are checked with their change bits and through CopyTo.
 * The fixture registers each prototype under a fixed id that the tests look up.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/Deposit.h"
#include "game/model/Location.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/ToolkitState.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

constexpr int32_t kDepositOre = 70;
constexpr int32_t kDepositRover = 71;
constexpr int32_t kCity = 72;
constexpr int32_t kShop = 73;
constexpr int32_t kTeleport = 74;
constexpr int32_t kDepositCrate = 75;

class DepositTest : public ObjectModelTest {
protected:
    DepositTest()
    {
        AddRecords({
            PrototypeRecord("Deposit", kDepositOre, "Ore"),
            PrototypeRecord("Location", kCity, "Town").Set("type", "City"),
            PrototypeRecord("Location", kShop, "Store").Set("type", "Shop"),
            PrototypeRecord("Location", kTeleport, "Gate").Set("type", "Teleport"),
        });
        AddRobot(PrototypeRecord("Robot", kDepositRover, "Rover"));
        AddActive(PrototypeRecord("Active", kDepositCrate, "Crate"));
    }
};

TEST_F(DepositTest, TheAmountStaysWithinTheCapacity)
{
    auto* ore = Create<Deposit>(GetPrototypeById(kDepositOre));
    ore->SetCapacity(500);
    // 800 exceeds the capacity, so 500 is stored, and passing true sets the amount's bit in the
    // change mask.
    ore->SetParam(Deposit::kParamAmount, 800.0, true);
    EXPECT_EQ(ore->GetAmount(), 500);
    EXPECT_EQ(ore->GetParam(Deposit::kParamAmount), 500.0);
    EXPECT_EQ(ore->GetChangeMask() & Deposit::kParamAmount, Deposit::kParamAmount);
    // The fraction is dropped, so 120.7 is stored as 120.
    ore->SetParam(Deposit::kParamAmount, 120.7, false);
    EXPECT_EQ(ore->GetAmount(), 120);
}

TEST_F(DepositTest, TheLabelShowsToAPlayersRobotCloserThan3000)
{
    ClientScope scope(client);
    auto* ore = Create<Deposit>(GetPrototypeById(kDepositOre));
    ore->SetCapacity(500);
    ore->SetParam(Deposit::kParamAmount, 800.0, true);
    ore->StorePosition({1000.0f, 1000.0f, 0.0f});

    // Without the player's robot nothing is drawn.
    ore->UpdateOverlay(1);
    ore->BuildOverlay();
    // The label text is laid out even while nothing draws it.
    EXPECT_EQ(ore->GetLabelText(), "Ore 500/500");
    EXPECT_FALSE(ore->IsLabelDrawn());

    Active* robot = MakePlayerRobot(scope, GetPrototypeById(kDepositRover), 5);
    // Offsets from the deposit at (1000, 1000): 2999 draws and 3000 does not; 1800 by 2400 is
    // exactly 3000 and does not; 1800 by 2399 is about 2999.2 across and draws although 900 up,
    // about 3131 away in space, so only the horizontal distance counts and it must stay below
    // 3000.
    const struct {
        engine::Vec3 at;
        bool drawn;
    } cases[] = {
        {{1000.0f + 2999.0f, 1000.0f, 0.0f}, true},
        {{1000.0f + 3000.0f, 1000.0f, 0.0f}, false},
        {{1000.0f + 1800.0f, 1000.0f + 2400.0f, 0.0f}, false},
        {{1000.0f + 1800.0f, 1000.0f + 2399.0f, 900.0f}, true},
    };
    for (const auto& c : cases) {
        robot->StorePosition(c.at);
        ore->UpdateOverlay(1);
        ore->BuildOverlay();
        EXPECT_EQ(ore->IsLabelDrawn(), c.drawn) << c.at.x << " " << c.at.y;
    }
}

TEST_F(DepositTest, CitiesTeleportsAndOutOfGamePlacesShelter)
{
    auto* city = Create<Location>(GetPrototypeById(kCity));
    auto* shop = Create<Location>(GetPrototypeById(kShop));
    auto* teleport = Create<Location>(GetPrototypeById(kTeleport));
    EXPECT_TRUE(city->IsSheltered());
    EXPECT_FALSE(shop->IsSheltered());
    EXPECT_TRUE(teleport->IsSheltered());

    // What a sheltering location holds is sheltered too.
    auto* crate = Create<Active>(GetPrototypeById(kDepositCrate));
    // The crate takes its shelter from the location holding it; only the container changes between
    // the two checks.
    ItemPlace inTeleport;
    inTeleport.container = teleport->GetHandle();
    crate->SetPlace(inTeleport);
    EXPECT_TRUE(crate->IsSheltered());
    inTeleport.container = shop->GetHandle();
    crate->SetPlace(inTeleport);
    EXPECT_FALSE(crate->IsSheltered());
}

TEST_F(DepositTest, OnlyACityOutsideALocationViewShowsItsName)
{
    ClientScope scope(client);
    auto* city = Create<Location>(GetPrototypeById(kCity));
    auto* shop = Create<Location>(GetPrototypeById(kShop));
    // The camera looks down at both from behind.
    client.screenWidth = 800;
    client.screenHeight = 600;
    ViewCamera& camera = client.interface.camera;
    camera.fieldOfView = 60.0f;
    camera.eye[0] = city->GetPosition().x;
    camera.eye[1] = city->GetPosition().y - 800.0f;
    camera.eye[2] = 1000.0f;
    const float target[3] = {city->GetPosition().x, city->GetPosition().y, city->GetPosition().z};
    camera.LookAt(target);
    // The near and far planes feed the projection that decides visibility, and they live in shared
    // toolkit state, so they are saved here and restored at the end.
    const float savedNear = Toolkit().nearDistance;
    const float savedFar = Toolkit().farDistance;
    Toolkit().nearDistance = 10.0f;
    Toolkit().farDistance = 100000.0f;
    client.interface.viewMode = Interface::kViewWorld;
    city->UpdateOverlay(1);
    shop->UpdateOverlay(1);
    EXPECT_TRUE(city->IsLabelVisible());
    EXPECT_EQ(city->GetLabelText(), "Town");
    // The shop is not a city, so it gets neither a visible label nor any text.
    EXPECT_FALSE(shop->IsLabelVisible());
    EXPECT_TRUE(shop->GetLabelText().empty());

    // Inside a location the city keeps what it had and lays out nothing.
    client.interface.viewMode = Interface::kViewLocation;
    city->SetName("Harbour");
    // In a location view the new name does not reach the label, so the text stays Town.
    city->UpdateOverlay(1);
    EXPECT_EQ(city->GetLabelText(), "Town");
    Toolkit().nearDistance = savedNear;
    Toolkit().farDistance = savedFar;
}

TEST_F(DepositTest, LocationValuesAreSetWithTheirChangeBits)
{
    auto* city = Create<Location>(GetPrototypeById(kCity));
    // 7.9 becomes 7, and only this call passes true, so the mask holds just the first value's bit.
    city->SetParam(Location::kParamFirstValue, 7.9, true);
    city->SetParam(Location::kParamSecondValue, -3.0, false);
    EXPECT_EQ(city->GetParam(Location::kParamFirstValue), 7.0);
    EXPECT_EQ(city->GetParam(Location::kParamSecondValue), -3.0);
    EXPECT_EQ(city->GetChangeMask(), Location::kParamFirstValue);

    auto* copy = Create<Location>(GetPrototypeById(kCity));
    // CopyTo carries both values over to another location of the same prototype.
    city->CopyTo(*copy);
    EXPECT_EQ(copy->GetParam(Location::kParamFirstValue), 7.0);
    EXPECT_EQ(copy->GetParam(Location::kParamSecondValue), -3.0);
}

} // namespace
