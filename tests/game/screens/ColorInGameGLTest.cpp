/*
 * Runs the robot colour editor inside a GL window. The fixture scripts stencil items in the
 * robot's cargo and an optional rack, sends the server's colour list for the robot, opens the
 * Color dialog, and reads the screen's state through MenuDataColorMainInstance. The screen's
 * composed layer is checked two ways: against a layer rebuilt here with the same TurnStencil,
 * PlaceStencil and BlendStencil steps, and against the pixels read back from the GL textures the
 * screen shows. Tests cover the slot limit, the sliders, the stencil buttons, dragging the marker,
 * the request sent to the server, and the release of decoded pictures when the screen closes.
 */
#include "game/base/StartupValues.h"
#include "game/base/StringHash.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/model/Item.h"
#include "game/model/Person.h"
#include "game/screens/ColorLayer.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/MenuDataColorMain.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogSlider.h"
#include "game/render3d/ImageHolder.h"
#include "tests/game/screens/DialogsNode.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/game/screens/SampleRobotPaint.h"
#include "tests/game/screens/ScreenRows.h"
#include "tests/support/GLTestContext.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/EventKeyboard.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using DlgWrk::MenuDataColorMain;
using game::testing::InGameTest;

namespace {

// The sample stencils (tools/stencils): a 32 x 32 star with a 64 x 64
// variant, a 48 x 16 stripe, a picture without alpha, one wider than the
// layer and one whose picture is missing; the slot-13 rack.
constexpr uint32_t kStar = 1600;
constexpr uint32_t kStripe = 1601;
constexpr uint32_t kFlat = 1602;
constexpr uint32_t kBanner = 1603;
constexpr uint32_t kMissing = 1604;
constexpr uint32_t kRack = 1605;
constexpr uint32_t kPlatePrototype = 1500;
// Field mask passed with the robot's EntityChangedMessage so that the client reads the parts list
// from the body.
constexpr uint32_t kChangedParts = 0x20;

// Stencil items get consecutive ids from 80; the rack and a plate use ids of their own.
constexpr uint32_t kFirstStencilId = 80;
constexpr uint32_t kRackId = 70;
constexpr uint32_t kPlateId = 71;

// Arguments follow the order of ModelPart: stencil prototype, colour, position, quarter turns, and
// size as its variant.
ModelPart Part(uint32_t stencil, uint8_t red, uint8_t green, uint8_t blue, int16_t x, int16_t y, uint8_t turns = 0,
               uint8_t size = 1)
{
    return ModelPart{stencil, red, green, blue, x, y, turns, size};
}

// The player in game, in the engine's window, with stencils in the robot's
// cargo; the colour editor opens on demand.
class ColorInGame : public game::testing::InWindow<InGameTest> {
protected:
    void SetUp() override
    {
        InWindow::SetUp();
    }
    void TearDown() override
    {
        InWindow::TearDown();
    }

    // The robot with the player, count stencils of the prototype in its
    // cargo (ids from 80 up), and the rack in slot 13 when slots is not 0.
    void ScriptStencils(const std::vector<uint32_t>& prototypes, int32_t rackSlots = 0)
    {
        ScriptPlayer();
        uint32_t id = kFirstStencilId;
        for (uint32_t prototype : prototypes)
            ScriptItem(id++, prototype, In(kRobot));
        if (rackSlots != 0)
            ScriptRack(rackSlots);
    }
    void ScriptRack(int32_t slots)
    {
        Script(Rack(slots));
    }
    // Static so that a test can both script the rack before entering and send it later to raise
    // the limit mid-test; it sits in slot 13 of the robot with color_slots set to slots.
    static game::testing::MessageBytes Rack(int32_t slots)
    {
        return game::testing::Created(kRackId, kRack, [&](netkit::BitStream& out) {
            game::testing::WriteItemState(out, In(kRobot, 1, 13), false, 0, 1,
                                          {{StringHash("color_slots"), static_cast<uint32_t>(slots)}});
        });
    }

    // The server's 103 giving the robot its colour list.
    void SendParts(const std::vector<ModelPart>& parts)
    {
        netkit::BitStream body;
        // The count goes first, then each part's fields in order; x and y go as 16-bit, so a
        // negative position travels as its two's-complement value.
        body.WriteCompressed(static_cast<uint16_t>(parts.size()));
        for (const ModelPart& part : parts) {
            body.WriteCompressed(part.prototypeId);
            body.WriteCompressed(part.red);
            body.WriteCompressed(part.green);
            body.WriteCompressed(part.blue);
            body.WriteCompressed(static_cast<uint16_t>(part.x));
            body.WriteCompressed(static_cast<uint16_t>(part.y));
            body.WriteCompressed(part.quarterTurns);
            body.WriteCompressed(part.variant);
        }
        EntityChangedMessage changed;
        changed.entityId = kRobot;
        netkit::BitStream out;
        // The parts go as the changed body of a robot entity update, sent raw to the client's
        // address.
        changed.Write(out, 0, kChangedParts, &body);
        server.Send(out, address);
        // Settles here so that each caller sees the list applied; an ASSERT in a void helper
        // returns only from the helper, not from the test.
        ASSERT_TRUE(Settle());
    }

    bool Open() { return dialogs().OpenDialog("Color") && dialogs().IsOpen("Color"); }
    MenuDataColorMain& State() { return *DlgWrk::MenuDataColorMainInstance; }
    DialogItem* Item(const char* name) { return ItemOf("Color", {name}); }
    DialogItem* WindowItem(const char* name) { return ItemOf("Color", {"ChangeWindow", name}); }
    // A missing item presses a null button, leaving the outcome to PressButton.
    void Click(const char* name) { game::testing::PressButton(Item(name) ? Item(name)->AsButton() : nullptr); }
    void ClickInWindow(const char* name)
    {
        game::testing::PressButton(WindowItem(name) ? WindowItem(name)->AsButton() : nullptr);
    }
    DialogSlider* Slider(const char* name) { return dynamic_cast<DialogSlider*>(WindowItem(name)); }

    // The drop of an inventory item on the screen, as the drag image asks.
    size_t Drop(uint32_t itemId)
    {
        Entity* item = Find(itemId);
        DialogItem* root = Root("Color");
        // Returns 0 when the item or the screen is missing. Otherwise the screen is first asked
        // whether it accepts the item as a drag source (expected 1), then for a target place
        // (expected 0); the slot count returned shows whether a slot was added.
        if (!item || !root)
            return 0;
        DropQuery question{item->GetHandle(), -1, root->id};
        EXPECT_EQ(root->Call(kEventScreenQuery, INV_QUERY_ACCEPTS_SOURCE, reinterpret_cast<intptr_t>(&question)), 1);
        DropPlace place{0, 0, -1, item->GetHandle()};
        EXPECT_EQ(root->Call(kEventScreenQuery, INV_QUERY_TARGET_PLACE, reinterpret_cast<intptr_t>(&place)), 0);
        return State().slots.size();
    }
    // Selects (or unselects) the slot of a row by a click on its picture.
    void ClickRow(size_t row) { State().items.rows.at(row).picture->Call(kEventLeftUp); }

    static engine::Texture2D* TextureOf(DialogItem* item)
    {
        DialogImage* image = item ? item->AsImage() : nullptr;
        engine::Sprite* sprite = image ? image->GetImages().GetCurrentImage() : nullptr;
        return sprite ? sprite->getTexture() : nullptr;
    }
    // The texture's level 0 as stored.
    static std::vector<uint8_t> Pixels(engine::Texture2D* texture)
    {
        if (!texture)
            return {};
        // Sized width × height × 4 for RGBA bytes; pack alignment 1 keeps the rows unpadded, so
        // the vector matches the layer's layout byte for byte.
        std::vector<uint8_t> pixels(static_cast<size_t>(texture->getPixelsWide() * texture->getPixelsHigh()) * 4);
        engine::GL::bindTexture2D(texture->getName());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static engine::Texture2D* Cached(const std::string& key)
    {
        return engine::Director::getInstance()->getTextureCache()->getTextureForKey(key, false);
    }

    // The layer composed apart from the screen, from the same pictures.
    std::vector<uint8_t> Composed(std::vector<ColorSlot> slots)
    {
        // The layer starts transparent and slots blend in list order, so a later slot is drawn
        // over an earlier one. slots is a copy, so whatever PlaceStencil adjusts stays here.
        std::vector<uint8_t> layer(kColorLayerBytes, 0);
        for (ColorSlot& slot : slots) {
            // Each picture is turned first, so it is placed with its turned width and height: a 48
            // × 16 stripe turned once is placed as 16 × 48.
            const StencilPicture turned = TurnStencil(Picture(slot.stencil, slot.size), slot.turns);
            PlaceStencil(slot, turned.width, turned.height);
            BlendStencil(layer, turned, slot);
        }
        return layer;
    }
    StencilPicture Picture(uint32_t stencil, int size)
    {
        // Only the star has its own name; every other stencil loads the stripe. A size other than
        // 1 adds a suffix, so the star at size 2 is "stencil/starx2".
        const std::string name = std::string(stencil == kStar ? "stencil/star" : "stencil/stripe")
                                  + (size == 1 ? "" : "x" + std::to_string(size));
        ImageHolder* holder = LoadImageByName(pictures, name);
        StencilPicture picture;
        // A picture that fails to load comes back default-constructed.
        if (!holder || !holder->GetImage())
            return picture;
        const engine::Image& image = *holder->GetImage();
        picture.width = image.getWidth();
        picture.height = image.getHeight();
        picture.pixels.assign(image.getData(), image.getData() + image.getDataLen());
        return picture;
    }
    static size_t Drawn(const std::vector<uint8_t>& layer)
    {
        size_t drawn = 0;
        // Counts the pixels whose alpha byte, the fourth of each four, is not zero.
        for (size_t at = 3; at < layer.size(); at += 4)
            drawn += layer[at] != 0 ? 1 : 0;
        return drawn;
    }
    bool FrameShows(size_t row, const char* pattern)
    {
        DialogImage* frame = State().items.rows.at(row).frame->AsImage();
        DialogImage* shown = Item(pattern)->AsImage();
        // A frame matches when it shows the same sprite names as the named pattern item.
        return frame && shown && frame->GetSpriteNames() == shown->GetSpriteNames();
    }

    // The test's own image cache for Picture, kept apart from the screen's.
    ImageCache pictures;
};

} // namespace

TEST_F(ColorInGame, OpeningLoadsTheRobotsListAndShowsTheComposedLayer)
{
    ScriptStencils({});
    ASSERT_TRUE(EnterGame());
    const std::vector<ModelPart> parts = {Part(kStar, 200, 10, 10, 10, 20), Part(kStripe, 0, 180, 0, 100, 90, 1)};
    SendParts(parts);
    ASSERT_TRUE(Open());

    MenuDataColorMain& s = State();
    ASSERT_EQ(s.slots.size(), 2u);
    // The server's list alone fills the slots; the first is selected, and slot 1 carries no
    // inventory item.
    EXPECT_EQ(s.selected, 0);
    EXPECT_EQ(s.slots[1].stencil, kStripe);
    EXPECT_EQ(s.slots[1].turns, 1);
    EXPECT_EQ(s.slots[1].item, 0u);
    EXPECT_TRUE(s.items.rows.at(0).picture->IsVisible());
    EXPECT_TRUE(s.items.rows.at(1).picture->IsVisible());
    // Only rows with a slot show a picture.
    EXPECT_FALSE(s.items.rows.at(2).picture->IsVisible());
    // The selected row shows the green frame, an unselected one the empty frame.
    EXPECT_TRUE(FrameShows(0, "SlotGreen"));
    EXPECT_TRUE(FrameShows(1, "SlotEmpty"));
    // Rows past the limit of 5 show red.
    EXPECT_TRUE(FrameShows(5, "SlotRed"));

    const std::vector<uint8_t> expected = Composed({s.slots[0], s.slots[1]});
    // Guards against both layers being empty and so trivially equal.
    EXPECT_GT(Drawn(expected), 0u);
    EXPECT_EQ(s.layer, expected);
    // The star's upright bar at its row 5, column 16 in red, its rows
    // counted from the layer's last row up.
    const size_t bar = (static_cast<size_t>(255 - (20 + 5)) * 256 + 10 + 16) * 4;
    EXPECT_EQ(expected[bar], 200);
    EXPECT_EQ(expected[bar + 3], 255);
    // The same bytes reach both the screen's ModelBlend texture and the texture cached under
    // ui/color/blend3d.
    EXPECT_EQ(Pixels(TextureOf(Item("ModelBlend"))), expected);
    EXPECT_EQ(Pixels(Cached("ui/color/blend3d")), expected);
    // The selected star in its colour, at its own size.
    engine::Texture2D* current = TextureOf(WindowItem("ColorBlend"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getPixelsWide(), 32);
    // The selected slot's own picture is the star tinted with its colour, 32 wide at size 1.
    EXPECT_EQ(Pixels(current), TintStencil(Picture(kStar, 1), s.slots[0]));

    auto* view = dynamic_cast<DialogModel*>(Item("Model"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->ownModel, nullptr);
    // The model view holds a blend texture; Frames(2) lets it draw with it before the close.
    EXPECT_NE(view->ownModel->blendTexture, 0);
    Frames(2);

    dialogs().CloseDialog("Color");
    // Closing removes the cached layer texture.
    EXPECT_EQ(Cached("ui/color/blend3d"), nullptr);
}

TEST_F(ColorInGame, TheFlatSkinIsTheRobotsOwnPictureFlipped)
{
    ScriptStencils({});
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(Open());
    // The robot's skin as the interface reads it, before anything of the
    // world asked for it: the sample robot's plates and seams.
    engine::Texture2D* skin = TextureOf(Item("ModelTexture"));
    ASSERT_NE(skin, nullptr);
    const std::vector<uint8_t> pixels = Pixels(skin);
    // The skin read back is 64 × 64 RGBA.
    ASSERT_EQ(pixels.size(), 64u * 64u * 4u);
    size_t paint = 0;
    for (size_t at = 0; at < pixels.size(); at += 4)
        paint += game::testing::IsSampleRobotPaint(&pixels[at]) ? 1 : 0;
    // More than 90 % of its pixels must be the sample paint.
    EXPECT_GT(paint, pixels.size() / 4 * 9 / 10);
    engine::Sprite* sprite = Item("ModelTexture")->AsImage()->GetImages().GetCurrentImage();
    EXPECT_TRUE(sprite->isFlippedY());

    // And drawn: the screen's item shows the paint over most of its area.
    bool sceneRunning = false;
    const std::vector<uint8_t> frame = game::testing::DrawDialogs(*gl, dialogs(), sceneRunning);
    const DialogRect& area = Item("ModelTexture")->GetScreenRect();
    size_t inside = 0;
    size_t painted = 0;
    // Leaves out a one-pixel border of the item's rect; the frame read back has its rows
    // bottom-up, so y is flipped into them.
    for (auto y = static_cast<int>(area.y) + 1; y < static_cast<int>(area.y + area.h) - 1; ++y) {
        for (auto x = static_cast<int>(area.x) + 1; x < static_cast<int>(area.x + area.w) - 1; ++x) {
            const std::vector<uint8_t> pixel = gl->pixelAt(frame, x, gl->height() - 1 - y);
            ++inside;
            painted += pixel.size() == 4 && game::testing::IsSampleRobotPaint(pixel.data()) ? 1 : 0;
        }
    }
    // At least 100 pixels are sampled, and over 80 % of them must be paint.
    ASSERT_GT(inside, 100u);
    EXPECT_GT(painted, inside * 8 / 10);
}

TEST_F(ColorInGame, TheSlotLimitIsFivePlusTheRacksColourSlots)
{
    // Eight stars with ids 80 to 87, and a plate, which is not a stencil.
    ScriptStencils({kStar, kStar, kStar, kStar, kStar, kStar, kStar, kStar});
    ScriptItem(kPlateId, kPlatePrototype, In(kRobot));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(Open());

    // Anything but a stencil changes nothing.
    EXPECT_EQ(Drop(kPlateId), 0u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Drop(kFirstStencilId + i), i + 1);
    EXPECT_EQ(State().selected, 0);
    // The sixth drop is refused at the limit of five.
    EXPECT_EQ(Drop(kFirstStencilId + 5), 5u);
    // A dropped stencil shows red unless selected.
    EXPECT_TRUE(FrameShows(1, "SlotRed"));

    // A rack with 2 colour slots raises the limit to 7: two more drops succeed, and the third is
    // refused.
    SendBytes(Rack(2));
    ASSERT_TRUE(Settle());
    ASSERT_NE(Find(kRackId), nullptr);
    EXPECT_EQ(Drop(kFirstStencilId + 5), 6u);
    EXPECT_EQ(Drop(kFirstStencilId + 6), 7u);
    EXPECT_EQ(Drop(kFirstStencilId + 7), 7u);
    // Slot 6 holds the handle of the seventh dropped item, id 86.
    EXPECT_EQ(State().slots[6].item, Find(kFirstStencilId + 6)->GetHandle());
}

TEST_F(ColorInGame, TheSlidersRecolourAndCancelRestores)
{
    ScriptStencils({});
    ASSERT_TRUE(EnterGame());
    SendParts({Part(kStar, 7, 100, 201, 0, 0)});
    ASSERT_TRUE(Open());
    MenuDataColorMain& s = State();
    // The change window stays hidden until Change is clicked.
    EXPECT_FALSE(Item("ChangeWindow")->IsVisible());

    Click("Change");
    EXPECT_TRUE(Item("ChangeWindow")->IsVisible());
    ASSERT_NE(Slider("ColorRed"), nullptr);
    // Sliders run from 0 to 1 over the channel's 0 to 255, so green 100 sits at 100/255.
    EXPECT_FLOAT_EQ(Slider("ColorGreen")->GetPosition(), 100.0f / 255.0f);
    // Opening the window alone changes no channel.
    EXPECT_EQ(s.slots[0].red, 7);
    EXPECT_EQ(s.slots[0].green, 100);
    EXPECT_EQ(s.slots[0].blue, 201);

    // Moving the slider writes the channel at once: position 1 is 255, and the layer and the red
    // sample follow.
    Slider("ColorRed")->SetPosition(1.0f);
    EXPECT_EQ(s.slots[0].red, 255);
    // Layer pixel at x 16, y 16 of the star placed at 0,0, stored on row 255 − 16 = 239: byte (239
    // × 256 + 16) × 4.
    const size_t corner = (static_cast<size_t>(255 - 16) * 256 + 16) * 4;
    EXPECT_EQ(Pixels(TextureOf(Item("ModelBlend")))[corner], 255);
    // The red sample is 2 × 2 opaque pure red: the channel alone, at its value.
    EXPECT_EQ(Pixels(TextureOf(WindowItem("ColorBlendRed"))),
              (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
    // Cancel hides the window and puts back the channel it had on opening, layer included.
    ClickInWindow("Cancel");
    EXPECT_FALSE(Item("ChangeWindow")->IsVisible());
    EXPECT_EQ(s.slots[0].red, 7);
    EXPECT_EQ(Pixels(TextureOf(Item("ModelBlend")))[corner], 7);

    Click("Change");
    Slider("ColorBlue")->SetPosition(0.0f);
    // Apply keeps the new blue and leaves red as it was.
    ClickInWindow("Apply");
    EXPECT_FALSE(Item("ChangeWindow")->IsVisible());
    EXPECT_EQ(s.slots[0].blue, 0);
    EXPECT_EQ(s.slots[0].red, 7);
}

TEST_F(ColorInGame, TheColorButtonSendsTheSchemeAndAGoneItemAsNothing)
{
    ScriptStencils({kStripe, kStar});
    ASSERT_TRUE(EnterGame());
    // A part at x −10, y 250, with three quarter turns, at size 1.
    SendParts({Part(kStar, 1, 2, 3, -10, 250, 3, 1)});
    ASSERT_TRUE(Open());
    // The stripe (80) and then the star (81) are dropped into slots 1 and 2.
    EXPECT_EQ(Drop(kFirstStencilId), 2u);
    EXPECT_EQ(Drop(kFirstStencilId + 1), 3u);
    // The third slot's item leaves; the first is deleted and stays empty.
    EntityDeletedMessage deleted;
    deleted.entityId = kFirstStencilId + 1;
    Send(deleted);
    ASSERT_TRUE(Settle());
    // Delete clears the stencil of the selected slot 0 but keeps the slot, so the count stays 3.
    Click("Delete");
    ASSERT_EQ(State().slots.size(), 3u);
    EXPECT_EQ(State().slots[0].stencil, 0u);

    Click("Color");
    RobotColoursRequest sent;
    ASSERT_TRUE(server.WaitForRequest(sent));
    RobotColoursRequest expected;
    // Fields per slot: stencil, red, green, blue, x, y, turns, size, item. The cleared slot sends
    // stencil 0 with its old colour and place. Dropped slots start black at 0,0 and size 1, and
    // the star's deleted item goes as 0.
    expected.slots = {{0, 1, 2, 3, -10, 250, 3, 1, 0},
                      {kStripe, 0, 0, 0, 0, 0, 0, 1, kFirstStencilId},
                      {kStar, 0, 0, 0, 0, 0, 0, 1, 0}};
    EXPECT_EQ(sent.slots, expected.slots);
    // Byte for byte as the shared writer lays it out.
    netkit::BitStream bytes;
    expected.Write(bytes);
    GameTestServer::Message message;
    // WaitForMessage fetches the raw bytes of the RobotColoursRequest the client sent.
    ASSERT_TRUE(server.WaitForMessage(RobotColoursRequest::kId, &message));
    EXPECT_EQ(message.bytes, std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetNumberOfBytesUsed()));
}

TEST_F(ColorInGame, TheServersNewListReloadsTheSlots)
{
    ScriptStencils({kStar});
    ASSERT_TRUE(EnterGame());
    SendParts({Part(kStar, 1, 2, 3, 0, 0)});
    ASSERT_TRUE(Open());
    // The dropped stencil makes a second slot.
    EXPECT_EQ(Drop(kFirstStencilId), 2u);
    // The new list replaces every slot, the dropped one included, and the layer is composed again.
    SendParts({Part(kStripe, 9, 9, 9, 40, 40), Part(kStar, 8, 8, 8, 0, 0), Part(kStar, 7, 7, 7, 5, 5)});
    ASSERT_EQ(State().slots.size(), 3u);
    EXPECT_EQ(State().slots[0].stencil, kStripe);
    EXPECT_EQ(State().slots[2].red, 7);
    EXPECT_EQ(State().layer, Composed(State().slots));
    // Clear goes back to the robot's list too.
    EXPECT_EQ(Drop(kFirstStencilId), 4u);
    // Clear drops the added fourth slot and goes back to the three of the robot's list.
    Click("Clear");
    EXPECT_EQ(State().slots.size(), 3u);
}

TEST_F(ColorInGame, TheStencilButtonsMoveTurnAndSizeTheSelectedStencil)
{
    ScriptStencils({});
    ASSERT_TRUE(EnterGame());
    SendParts({Part(kStripe, 50, 60, 70, 20, 30), Part(kStar, 1, 1, 1, -40, 0)});
    ASSERT_TRUE(Open());
    MenuDataColorMain& s = State();
    // The star left of the layer was pulled back to touch it.
    EXPECT_EQ(s.slots[1].x, -32);

    // Right moves x by 5, from 20 to 25; Down then Up leave y at 29, one below its 30.
    Click("ModelTrafaretRight");
    Click("ModelTrafaretDown");
    Click("ModelTrafaretUp");
    EXPECT_EQ(s.slots[0].x, 25);
    EXPECT_EQ(s.slots[0].y, 29);
    // The layer before any turn, to compare with after a full circle.
    const std::vector<uint8_t> unturned = s.layer;
    // A turned stripe is 16 wide and 48 high: the picture of the selected
    // stencil is made again at that size.
    Click("ModelTrafaretRotate");
    // One click is a quarter turn; turns counts from 0 to 3.
    EXPECT_EQ(s.slots[0].turns, 1);
    engine::Texture2D* current = TextureOf(WindowItem("ColorBlend"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getPixelsWide(), 16);
    EXPECT_EQ(current->getPixelsHigh(), 48);
    EXPECT_EQ(s.layer, Composed(s.slots));
    // Three more clicks wrap turns back to 0 and give back the same layer.
    for (int i = 0; i < 3; ++i)
        Click("ModelTrafaretRotate");
    EXPECT_EQ(s.slots[0].turns, 0);
    EXPECT_EQ(s.layer, unturned);

    // The star has a double-size picture and nothing larger.
    ClickRow(1);
    EXPECT_EQ(s.selected, 1);
    // Plus doubles the star to size 2; a second Plus stays there, and the picture is now 64 wide.
    Click("ModelTrafaretPlus");
    EXPECT_EQ(s.slots[1].size, 2);
    Click("ModelTrafaretPlus");
    EXPECT_EQ(s.slots[1].size, 2);
    EXPECT_EQ(TextureOf(WindowItem("ColorBlend"))->getPixelsWide(), 64);
    EXPECT_EQ(s.layer, Composed(s.slots));
    // Two Minus clicks stop at size 1.
    Click("ModelTrafaretMinus");
    Click("ModelTrafaretMinus");
    EXPECT_EQ(s.slots[1].size, 1);
    // A second click on the selected row clears the selection.
    ClickRow(1);
    EXPECT_EQ(s.selected, -1);
    // With no selection the marker is hidden.
    EXPECT_FALSE(Item("ModelCurrentBlendLight")->IsVisible());
}

TEST_F(ColorInGame, UnusableStencilsAreListedButNotDrawn)
{
    ScriptStencils({});
    ASSERT_TRUE(EnterGame());
    // A picture without alpha, one wider than the layer, one missing, and the star at size 3,
    // which has no picture of that size.
    SendParts({Part(kFlat, 9, 9, 9, 0, 0), Part(kBanner, 9, 9, 9, 0, 0), Part(kMissing, 9, 9, 9, 0, 0),
               Part(kStar, 9, 9, 9, 0, 0, 0, 3)});
    ASSERT_TRUE(Open());
    MenuDataColorMain& s = State();
    ASSERT_EQ(s.slots.size(), 4u);
    for (size_t row = 0; row < 4; ++row)
        EXPECT_TRUE(s.items.rows.at(row).picture->IsVisible()) << row;
    // None of them adds a pixel to the layer or to its texture.
    EXPECT_EQ(Drawn(s.layer), 0u);
    EXPECT_EQ(Drawn(Pixels(TextureOf(Item("ModelBlend")))), 0u);
    // The screen stays usable.
    Click("Change");
    Click("ModelTrafaretRotate");
    Click("ModelRotateLeft");
    Click("Delete");
    Frames(2);
    EXPECT_TRUE(dialogs().IsOpen("Color"));
}

TEST_F(ColorInGame, ThePreviewTurnsByItselfUntilARotateButton)
{
    ScriptStencils({});
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(Open());
    auto* view = dynamic_cast<DialogModel*>(Item("Model"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model, 1);
    Frames(10);
    // After Frames(10) the model has turned by itself, and its first axis reflects that angle.
    EXPECT_NEAR(view->axes[0][0], std::cos(0.091385226f), 1e-4f);
    // A rotate button ends the turning by itself: the axis holds over the next five frames.
    Click("ModelRotateUp");
    const float turned = view->axes[0][0];
    Frames(5);
    EXPECT_EQ(view->axes[0][0], turned);
    // One click about the second axis: 0.027415567 radian for B = 90.
    EXPECT_NEAR(view->axes[2][2], std::cos(0.027415567f), 1e-5f);
    const float scale = view->scale;
    Click("ModelScaleAdd");
    // Each ScaleAdd click adds 0.01 to the scale.
    EXPECT_NEAR(view->scale, scale + 0.01f, 1e-6f);
}

TEST_F(ColorInGame, DraggingTheMarkerMovesTheStencilAndKeepsToTheSkin)
{
    ScriptStencils({});
    ASSERT_TRUE(EnterGame());
    SendParts({Part(kStripe, 50, 60, 70, 20, 30)});
    ASSERT_TRUE(Open());
    MenuDataColorMain& s = State();
    DialogItem* marker = Item("ModelCurrentBlendLight");
    DialogItem* skin = Item("ModelTexture");
    ASSERT_TRUE(marker->IsVisible());
    // The skin shows the layer one to one: the marker frames the stripe
    // with a margin of 4.
    EXPECT_EQ(marker->x, skin->x + 20 - 4);
    EXPECT_EQ(marker->y, skin->y + 30 - 4);
    // The marker's width is the stripe's 48 plus 4 on each side.
    EXPECT_EQ(marker->w, 48 + 8);

    const auto drag = [&](float x, float y) {
        dialogs().pointerUiPosition = engine::Vec2(x, y);
        marker->loopWorker(marker);
    };
    // The marker is set mid-drag by hand, grabbed 5 pixels in from its corner with the left button
    // held; each loopWorker call then follows the pointer.
    marker->move = 2;
    marker->dragX = marker->x + 5;
    marker->dragY = marker->y + 5;
    dialogs().leftDownTime = 1;
    // A pointer 15 in puts the marker 10 further on, so the stripe moves from 20,30 to 30,40.
    drag(static_cast<float>(marker->x + 15), static_cast<float>(marker->y + 15));
    EXPECT_EQ(s.slots[0].x, 30);
    EXPECT_EQ(s.slots[0].y, 40);
    EXPECT_EQ(s.layer, Composed(s.slots));
    // Far off the skin the marker stops at its edge.
    drag(-500.0f, -500.0f);
    EXPECT_EQ(marker->x, skin->x);
    EXPECT_EQ(marker->y, skin->y);
    // With the marker at the skin's corner, the stripe sits at the margin: 0 + 4 = 4.
    EXPECT_EQ(s.slots[0].x, 4);
    EXPECT_EQ(s.slots[0].y, 4);
    // Released, the marker stays.
    dialogs().leftDownTime = 0;
    drag(300.0f, 300.0f);
    // The drag state turns to 1, and the position ignores the pointer at 300, 300.
    EXPECT_EQ(marker->move, 1);
    EXPECT_EQ(s.slots[0].x, 4);
}

TEST_F(ColorInGame, ClosingTheScreenLetsGoOfTheStencilPicturesItDecoded)
{
    ScriptStencils({});
    ASSERT_TRUE(EnterGame());
    SendParts({Part(kStar, 200, 10, 10, 10, 20), Part(kStripe, 0, 180, 0, 100, 90, 1)});
    ASSERT_TRUE(Open());
    bool sceneRunning = false;
    // The open screen is drawn once before its pictures are read.
    game::testing::DrawDialogs(*gl, dialogs(), sceneRunning);

    // The star's and the stripe's pictures, held here too.
    std::vector<engine::Image*> decoded;
    for (const auto& [name, holder] : State().pictures) {
        ASSERT_NE(holder->GetImage(), nullptr) << name;
        decoded.push_back(holder->GetImage());
        // The test takes its own reference, so each image counts 2: the screen's and this one.
        decoded.back()->retain();
    }
    ASSERT_EQ(decoded.size(), 2u);
    for (engine::Image* image : decoded)
        EXPECT_EQ(image->getReferenceCount(), 2u);

    // Escape is the close button's key; its command closes the screen.
    constexpr auto kEscape = static_cast<int32_t>(engine::EventKeyboard::KeyCode::KEY_ESCAPE);
    dialogs().OnKey(kEventKeyDown, kEscape);
    dialogs().OnKey(kEventKeyUp, kEscape);
    // The key queues the close command; ExecuteCommandBuffer runs it, and the frames let the
    // dialog close.
    ExecuteCommandBuffer();
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("Color"); }));
    // One more draw after the close, before the screen's pictures are checked.
    game::testing::DrawDialogs(*gl, dialogs(), sceneRunning);
    EXPECT_TRUE(State().pictures.empty());
    for (engine::Image* image : decoded) {
        // The screen has let go, so only the test's reference is left, and it is released next.
        EXPECT_EQ(image->getReferenceCount(), 1u);
        image->release();
    }

    // Opened again, it decodes them anew and shows the same layer.
    ASSERT_TRUE(Open());
    // Reopening decodes both pictures again and builds the same layer.
    EXPECT_EQ(State().pictures.size(), 2u);
    EXPECT_EQ(State().layer, Composed({State().slots.at(0), State().slots.at(1)}));
}
