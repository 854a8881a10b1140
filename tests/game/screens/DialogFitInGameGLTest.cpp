// Every declared dialog drawn in game in a real window at the default and at
// the smallest window size the options offer, with a hero whose values are
// as long as the sample set makes them: where its items and texts land (in
// the window, within its own panel and off the frames of the panels they
// lie on), and whether it closes by its own close control and by Escape. A
// screenshot of each dialog stays with the test output. Then the whole
// session in English: no Cyrillic in what the HUD and its screens draw.

#include "game/base/LocalDateTime.h"
#include "game/base/StartupValues.h"
#include "game/client/ChatMessages.h"
#include "game/client/Client.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/DataMessages.h"
#include "game/client/EntityMessages.h"
#include "game/base/StringHash.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Hero.h"
#include "game/model/ItemPlace.h"
#include "game/model/Robot.h"
#include "game/model/RobotOverlay.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Object.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/SlotItemData.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/ui/DialogToolTips.h"
#include "game/ui/TextMarkup.h"
#include "game/ui/WidgetDrawing.h"
#include "game/model/LayerGrid.h"
#include "game/world/World.h"
#include "tests/game/screens/ClanFixture.h"
#include "tests/game/screens/DrawnRuns.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/ScreenRows.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/SampleClientSetup.h"

#include "engine/2d/Node.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using game::testing::ClanInGame;

namespace {

constexpr uint32_t kDialogFitInGameCity = 60;
// Every service a city can offer.
constexpr uint32_t kDialogFitInGameAllServices = 0xFFFFFFFF;
constexpr int32_t kDialogFitInGameKeyEscape = 6;

// The first of April, when destroyed robots of the wilds now and then joke.
LocalDateTime DialogFitInGameFirstOfApril()
{
    LocalDateTime date;
    date.year = 2026;
    date.month = 4;
    date.day = 1;
    date.hour = 12;
    return date;
}

// The damage jokes as they are given in Russian.
const std::set<std::string> kDialogFitInGameRussianJokes = {"Б У м",     "Б Д Ы Щ",     "Б А Б А Х Х Х",
                                                            "т Ы д Ы щ", "б з д Ы н ь", "Ч п о н ь к"};

// The system message codes whose text A chooses, by the kind of invitation
// (0 to 4).
const std::set<int32_t> kDialogFitInGameCodesByKind = {29, 30, 33, 34, 37, 39, 41, 109};
// The codes without a text of their own, and the first one past the table.
const std::set<int32_t> kDialogFitInGameCodesWithoutText = {0, 58, 107, 116, 117, 128};

// A format conversion the text was left with, as an unfilled "%d".
bool DialogFitInGameLeavesConversion(const std::string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        if (std::string("dsuifc").find(text[i + 1]) != std::string::npos)
            return true;
    }
    return false;
}

struct WindowSize {
    int32_t width;
    int32_t height;
};

std::string SizeName(const WindowSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The GL window is larger than the game's by this border on every side, and
// the game is drawn in its middle: whatever lands on the border was drawn
// outside the game's window.
constexpr int kBorder = 40;

// Colours no dialog is drawn in, to tell drawn pixels from the cleared ones.
const engine::Color4F kClearBlack(0.0f, 0.0f, 0.0f, 1.0f);
const engine::Color4F kClearWhite(1.0f, 1.0f, 1.0f, 1.0f);
const engine::Color4F kClearMagenta(1.0f, 0.0f, 1.0f, 1.0f);

// An item wholly outside the window: a panel parked there until it slides
// in, which no player sees.
bool Parked(DialogItem& item, const WindowSize& window)
{
    const DialogRect rect = item.GetScreenRect();
    return rect.x >= static_cast<float>(window.width) || rect.y >= static_cast<float>(window.height)
        || rect.x + rect.w <= 0.0f || rect.y + rect.h <= 0.0f;
}

// A tooltip that describes an item follows the pointer wherever it is.
bool DialogFitInGameInPointerTip(DialogManager& manager, const DialogItem& item)
{
    for (DialogItem* above = manager.FindItem(item.parentId); above; above = manager.FindItem(above->parentId)) {
        if (DialogToolTips* tip = above->AsToolTips(); tip && tip->describedId != 0)
            return true;
    }
    return false;
}

// Draws the dialogs moved in by the border, as the client's draw does: all
// of them, those of one root only (without the parked items, and without the
// world view, which fills whatever the GL window is; the tooltips at the
// pointer left out on demand), the glyphs of one text, or one item alone.
class FramedDialogs : public engine::Node {
public:
    FramedDialogs(DialogManager& manager, const WindowSize& window)
        : _manager(manager)
        , _window(window)
    {
        setPosition(engine::Vec2(static_cast<float>(kBorder), static_cast<float>(-kBorder)));
    }
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override
    {
        if (onlyText) {
            ItemClip clip(*onlyText);
            onlyText->DrawRuns();
            return;
        }
        if (onlyItem) {
            if (onlyItem->showWorker)
                onlyItem->showWorker(onlyItem);
            return;
        }
        if (onlyRoot == 0) {
            _manager.Draw();
            return;
        }
        // A copy: a show worker may change the order.
        const std::vector<DialogItem*> order = _manager.GetDrawOrder();
        for (DialogItem* item : order) {
            if (item->showWorker && item->IsVisible() && item->IsLive() && _manager.GetRootId(item->id) == onlyRoot
                && item->id != worldView && !Parked(*item, _window)
                && !(withoutPointerTips && DialogFitInGameInPointerTip(_manager, *item)))
                item->showWorker(item);
        }
    }

    int32_t onlyRoot = 0;
    bool withoutPointerTips = false;
    int32_t worldView = 0;
    DialogText* onlyText = nullptr;
    DialogItem* onlyItem = nullptr;

private:
    DialogManager& _manager;
    WindowSize _window;
};

// A rectangle of pixels of the game's window, right and bottom exclusive.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    void Add(int x, int y)
    {
        if (Empty()) {
            *this = PixelBox{x, y, x + 1, y + 1};
            return;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
};

std::ostream& operator<<(std::ostream& out, const PixelBox& box)
{
    return out << "(" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom << ")";
}

bool SameColour(const uint8_t* pixel, const engine::Color4F& colour)
{
    const auto byte = [](float value) { return static_cast<uint8_t>(value * 255.0f + 0.5f); };
    return pixel[0] == byte(colour.r) && pixel[1] == byte(colour.g) && pixel[2] == byte(colour.b);
}

// The hero with the longest values the sample set gives: millions of
// experience, every skill and weapon line, premium time, crime, and the
// largest sums of both currencies a hero keeps (the hero ignores more).
constexpr uint32_t kFullestMoney = 2000000000;
constexpr uint32_t kFullestSecondMoney = 50000;
game::testing::HeroValues FullestHero()
{
    game::testing::HeroValues hero;
    hero.money = kFullestMoney;
    hero.experience = 3.5e9f;
    hero.nextExperience = 4.2e9f;
    hero.crime = 12345;
    hero.secondMoney = kFullestSecondMoney;
    hero.freePoints = 255;
    hero.tradeSkills = 0x64646464;
    hero.skills = {255, 255, 255, 255};
    hero.weapon = 255;
    hero.attributes = {300, 300, 300, 300};
    for (uint8_t skill = 0; skill < 9; ++skill)
        hero.weaponSkills.push_back({skill, 1.9e11f});
    hero.paidRename = true;
    hero.premiumMinutes = 525600;
    return hero;
}

// Every item prototype of the sample set.
constexpr uint32_t kSampleItems[] = {750,  751,  752,  753,  754,  755,  756,  757,  1300, 1301, 1302, 1101,
                                     1102, 1103, 1104, 1105, 1500, 1502, 1000, 1001, 1002, 1410, 1411, 1412,
                                     1413, 3586, 3587, 3588, 3715, 3895, 1600, 1601, 1602, 1603, 1604, 1605,
                                     1414};

// The player in game in a window of the parameter's size, in a city that
// offers every service, so that each dialog finds what it shows.
class DialogFitInGame : public ClanInGame, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override
    {
        const WindowSize size = GetParam();
        gl = std::make_unique<engine::testing::DirectorGLFixture>(size.width + 2 * kBorder,
                                                                  size.height + 2 * kBorder);
        KORVANT_REQUIRE_GL_CONTEXT(*gl);
        _savedWidth = WindowWidth;
        _savedHeight = WindowHeight;
        WindowWidth = size.width;
        WindowHeight = size.height;
        InGameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The interface in the fixture's language, whatever the machine's.
        ReadTexts(Language());
        // The looks the game reads as its start menu opens: the chat's
        // colours, the action button's pictures.
        ASSERT_TRUE(client().renderSettings.Load());
        Script(game::testing::Created(kDialogFitInGameCity, game::testing::kTown, [&](netkit::BitStream& out) {
            game::testing::WriteActiveState(out, "Avalon", At(kRobotCellX + 2, kRobotCellY));
            BitStreamWriteString(out, "Welcome");
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(kDialogFitInGameAllServices);
        }));
        ScriptPlayer(FullestHero());
        ScriptFullestLists();
        ASSERT_TRUE(EnterGame());
        ASSERT_TRUE(Settle());
        // A sum the hero ignored would make every screen show it poorer than
        // the fixture means.
        const Entity* hero = client().interface.GetHero();
        ASSERT_NE(hero, nullptr);
        ASSERT_EQ(hero->GetParam(Hero::kMoney), kFullestMoney);
        ASSERT_EQ(hero->GetParam(Hero::kSecondMoney), kFullestSecondMoney);
        ASSERT_EQ(hero->GetParam(Hero::kEngineering), 255);
    }
    void TearDown() override
    {
        SetLocalDateTimeSource(nullptr);
        if (gl && gl->ok())
            InGameTest::TearDown();
        gl.reset();
        WindowWidth = _savedWidth;
        WindowHeight = _savedHeight;
    }

    virtual std::string Language() const { return "en"; }

    // What the shown texts of an open dialog draw, markup left out, one
    // line per text item.
    std::string DrawnTexts(const std::string& dialog)
    {
        std::string drawn;
        if (DialogItem* root = Root(dialog)) {
            for (DialogItem* item : Shown(root)) {
                if (DialogText* text = item->AsText(); text && !text->GetRuns().Empty()) {
                    for (size_t run = 0; run < text->GetRuns().GetRunCount(); ++run)
                        drawn += text->GetRuns().GetRunText(run);
                    drawn += "\n";
                }
            }
        }
        return drawn;
    }

    // The longest lists the sample set makes: every item in the cargo, the
    // stackable ones in stacks of many; a full quest book with long titles
    // and texts; the player the leader of a clan of many members with long
    // names, at war and in union with clans of long names.
    void ScriptFullestLists()
    {
        uint32_t id = 5000;
        for (uint32_t prototype : kSampleItems) {
            const bool stacks = prototype == game::testing::kRockets || prototype == 756 || prototype == 1105;
            ScriptItem(id++, prototype, In(kRobot, 0), stacks ? 99999 : 1);
        }
        for (uint32_t i = 0; i < 24; ++i) {
            ScriptQuest(6000 + i,
                        "Deliver the ore of the eastern deposit " + std::to_string(i + 1) + " to the market of Avalon",
                        "Take forty crates of ore from the deposit beyond the gate, carry them past the raiders' "
                        "camp and hand them to the trader at the market before the night falls; the reward is paid "
                        "on delivery.");
        }
        std::vector<Member> members{{"Scout", 1, true, true}};
        for (int32_t i = 2; i <= 60; ++i)
            members.push_back({"Wanderer_of_Ridge" + std::to_string(i), i, i % 3 != 0, false});
        const std::vector<int32_t> others{4, 5, 6, 7};
        for (int32_t clan : others)
            Script(Outer(clan, "Riders of the Long Night " + std::to_string(clan)));
        Script(Outer(kOwnClan, "Hawks of the Northern Ridge"));
        Script(Inner(kOwnClan, members, {4, 5}, {6, 7}));
        Script(RobotJoins(kOwnClan));
    }

    // The dialogs' node, put in the director's scene on first use.
    FramedDialogs& Framed()
    {
        if (!_framed) {
            engine::Director* director = gl->director();
            director->setProjection(engine::Director::Projection::_2D);
            engine::Scene* scene = engine::Scene::create();
            _framed = new FramedDialogs(dialogs(), GetParam());
            // The game panel's first item, as the interface numbers it.
            _framed->worldView = Root("Game")->id + 1;
            _framed->autorelease();
            scene->addChild(_framed);
            director->runWithScene(scene);
        }
        return *_framed;
    }

    // One frame of what the node is set to draw, over the colour, read back
    // (rows from the bottom): the whole GL window, or the part of it under a
    // box of the game's window.
    std::vector<uint8_t> DrawOver(const engine::Color4F& colour, const PixelBox* part = nullptr)
    {
        Framed();
        // The frame buffers are cleared after the renderer, the window's with
        // them.
        gl->director()->getRenderer()->setClearColor(colour);
        if (engine::experimental::FrameBuffer* window = engine::experimental::FrameBuffer::getDefaultFBO())
            window->setClearColor(colour);
        if (!part)
            return gl->drawFrame();
        return gl->drawFrame(part->left + kBorder, gl->height() - kBorder - part->bottom, part->right - part->left,
                             part->bottom - part->top);
    }

    // One frame of every dialog on black.
    std::vector<uint8_t> Draw()
    {
        Framed().onlyRoot = 0;
        Framed().onlyText = nullptr;
        return DrawOver(kClearBlack);
    }

    void Save(const std::vector<uint8_t>& frame, const std::string& name)
    {
        const std::string folder = std::string(KORVANT_TEST_OUTPUT) + "dialogs-" + SizeName(GetParam()) + "/";
        std::filesystem::create_directories(folder);
        game::testing::SaveFramePng(frame, gl->width(), gl->height(), folder + name + ".png");
    }

    void Shoot(const std::string& name) { Save(Draw(), name); }

    // The pixels the dialog of this root draws, drawn alone over black and
    // over white, that lie outside the box (the game's window when none is
    // given); the frame is saved when there are any.
    PixelBox DrawnOutside(DialogItem& root, const std::string& name, const PixelBox* box = nullptr)
    {
        Framed().onlyRoot = root.id;
        Framed().onlyText = nullptr;
        const std::vector<uint8_t> black = DrawOver(kClearBlack);
        const std::vector<uint8_t> white = DrawOver(kClearWhite);
        Framed().onlyRoot = 0;
        const WindowSize size = GetParam();
        const PixelBox inside = box ? *box : PixelBox{0, 0, size.width, size.height};
        PixelBox outside;
        for (int row = 0; row < gl->height(); ++row) {
            const int y = gl->height() - 1 - row - kBorder;
            for (int column = 0; column < gl->width(); ++column) {
                const int x = column - kBorder;
                if (x >= inside.left && y >= inside.top && x < inside.right && y < inside.bottom)
                    continue;
                const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(gl->width())
                                   + static_cast<size_t>(column)) * 4;
                if (!SameColour(&black[at], kClearBlack) || !SameColour(&white[at], kClearWhite))
                    outside.Add(x, y);
            }
        }
        if (!outside.Empty())
            Save(black, name + (box ? "-astray" : "-outside"));
        return outside;
    }

    // What the node, set to one text or one item, draws over magenta within
    // the part of the game's window (cut to the GL window).
    PixelBox DrawnWithin(PixelBox part)
    {
        part.left = std::max(part.left, -kBorder);
        part.top = std::max(part.top, -kBorder);
        part.right = std::min(part.right, gl->width() - kBorder);
        part.bottom = std::min(part.bottom, gl->height() - kBorder);
        PixelBox drawn;
        if (part.Empty())
            return drawn;
        const std::vector<uint8_t> frame = DrawOver(kClearMagenta, &part);
        const int width = part.right - part.left;
        const int height = part.bottom - part.top;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(width)
                                   + static_cast<size_t>(column)) * 4;
                if (!SameColour(&frame[at], kClearMagenta))
                    drawn.Add(part.left + column, part.bottom - 1 - row);
            }
        }
        return drawn;
    }

    // Where the text's glyphs land in the game's window, drawn alone with
    // the item's clip, looked for within a reach around the item.
    PixelBox GlyphBox(DialogText& text)
    {
        Framed().onlyText = &text;
        const PixelBox glyphs = DrawnWithin(Around(text.GetScreenRect(), kReach));
        Framed().onlyText = nullptr;
        return glyphs;
    }

    // How far a text's glyphs are looked for around its item.
    static constexpr int kReach = 48;

    static PixelBox Around(const DialogRect& rect, int reach)
    {
        return PixelBox{static_cast<int>(std::floor(rect.x)) - reach, static_cast<int>(std::floor(rect.y)) - reach,
                        static_cast<int>(std::ceil(rect.x + rect.w)) + reach,
                        static_cast<int>(std::ceil(rect.y + rect.h)) + reach};
    }

    static bool Within(const PixelBox& box, const PixelBox& outer)
    {
        return box.left >= outer.left && box.top >= outer.top && box.right <= outer.right
            && box.bottom <= outer.bottom;
    }

    static bool IsPanel(DialogItem& item)
    {
        DialogImage* image = item.AsImage();
        return image && image->GetSpriteNames().rfind("ui/panel", 0) == 0;
    }

    // The inside of a panel's frame as its picture draws it: from the middle
    // of each side inward, up to the first pixel of the colour the panel's
    // middle has. Empty for a panel not wholly in the window.
    PixelBox FrameInside(DialogItem& panel)
    {
        const WindowSize size = GetParam();
        const PixelBox box = Around(panel.GetScreenRect(), 0);
        if (box.Empty() || box.left < 0 || box.top < 0 || box.right > size.width || box.bottom > size.height)
            return {};
        Framed().onlyItem = &panel;
        const std::vector<uint8_t> frame = DrawOver(kClearMagenta, &box);
        Framed().onlyItem = nullptr;
        const int width = box.right - box.left;
        const int height = box.bottom - box.top;
        // Rows from the top of the box.
        const auto pixel = [&](int x, int y) {
            return &frame[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x))
                          * 4];
        };
        const uint8_t* middle = pixel(width / 2, height / 2);
        const auto inner = [&](int x, int y) {
            const uint8_t* at = pixel(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                if (std::abs(static_cast<int>(at[channel]) - static_cast<int>(middle[channel])) > 2)
                    return false;
            }
            return true;
        };
        PixelBox inside{0, 0, width, height};
        while (inside.left < width / 2 && !inner(inside.left, height / 2))
            ++inside.left;
        while (inside.right > width / 2 + 1 && !inner(inside.right - 1, height / 2))
            --inside.right;
        while (inside.top < height / 2 && !inner(width / 2, inside.top))
            ++inside.top;
        while (inside.bottom > height / 2 + 1 && !inner(width / 2, inside.bottom - 1))
            --inside.bottom;
        return PixelBox{box.left + inside.left, box.top + inside.top, box.left + inside.right,
                        box.top + inside.bottom};
    }

    // No item of the dialog draws on the frame of the panel it lies on: the
    // innermost panel picture drawn before it whose rectangle holds its
    // middle. An item draws its rectangle and, a text, its laid-out runs;
    // only one that may reach a frame is drawn alone and looked at.
    void ExpectOffFrames(DialogItem& root, const std::vector<DialogItem*>& shown)
    {
        const WindowSize size = GetParam();
        const std::set<DialogItem*> drawn(shown.begin(), shown.end());
        struct Panel {
            DialogItem* item;
            DialogRect rect;
            PixelBox inside;
        };
        std::vector<Panel> panels;
        // A copy: a show worker may change the order.
        const std::vector<DialogItem*> order = dialogs().GetDrawOrder();
        for (DialogItem* item : order) {
            if (!item->showWorker || drawn.count(item) == 0 || dialogs().GetRootId(item->id) != root.id
                || item->id == Framed().worldView || Parked(*item, size)
                || DialogFitInGameInPointerTip(dialogs(), *item))
                continue;
            const DialogRect rect = item->GetScreenRect();
            const float middleX = rect.x + rect.w / 2;
            const float middleY = rect.y + rect.h / 2;
            const Panel* on = nullptr;
            for (const Panel& panel : panels) {
                const DialogRect& under = panel.rect;
                if (middleX >= under.x && middleY >= under.y && middleX <= under.x + under.w
                    && middleY <= under.y + under.h && (!on || under.w * under.h < on->rect.w * on->rect.h))
                    on = &panel;
            }
            if (on && !on->inside.Empty()) {
                PixelBox reach = Around(rect, 1);
                PixelBox look = Around(rect, kReach);
                if (DialogText* text = item->AsText(); text && !text->GetRuns().Empty()) {
                    const engine::Vec2 origin = text->GetOrigin();
                    const engine::Size extent = text->GetTextExtent();
                    const PixelBox runs = Around(
                        dialogs().UiToScreen(origin.x, origin.y, extent.width, extent.height), 3);
                    reach.Add(runs.left, runs.top);
                    reach.Add(runs.right - 1, runs.bottom - 1);
                    look.Add(runs.left, runs.top);
                    look.Add(runs.right - 1, runs.bottom - 1);
                }
                if (item->viewport) {
                    const PixelBox clip = Around(item->viewport->screen, 1);
                    reach.left = std::max(reach.left, clip.left);
                    reach.top = std::max(reach.top, clip.top);
                    reach.right = std::min(reach.right, clip.right);
                    reach.bottom = std::min(reach.bottom, clip.bottom);
                }
                if (!reach.Empty() && !Within(reach, on->inside)) {
                    Framed().onlyItem = item;
                    const PixelBox pixels = DrawnWithin(look);
                    Framed().onlyItem = nullptr;
                    const DialogText* text = item->AsText();
                    EXPECT_TRUE(pixels.Empty() || Within(pixels, on->inside))
                        << item->name << (text ? " \"" + text->GetShownText().substr(0, 60) + "\"" : std::string())
                        << " draws at " << pixels << ", on the frame of its panel " << on->item->name
                        << ", whose inside is " << on->inside;
                }
            }
            if (IsPanel(*item))
                panels.push_back({item, rect, FrameInside(*item)});
        }
    }

    std::vector<DialogItem*> Shown(DialogItem* root) { return game::testing::ShownItems(dialogs(), root); }

    // Frames of the main loop, which also runs the commands that buttons
    // queued.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            Frame();
            ExecuteCommandBuffer();
        }
    }

    // A press and release of the left button at the middle of the item,
    // through the manager's own hit test.
    void Click(DialogItem& item)
    {
        const DialogRect rect = item.GetScreenRect();
        dialogs().OnMouseMove(static_cast<int32_t>(rect.x + rect.w / 2), static_cast<int32_t>(rect.y + rect.h / 2));
        dialogs().OnMouseButton(0, true);
        Steps(1);
        dialogs().OnMouseButton(0, false);
        Steps(2);
    }

    // Escape pressed and released as the main screen hands it on; the chat
    // input gives up the focus first, as after a click into the world.
    void PressEscape()
    {
        dialogs().SetFocus(0);
        EscapeAsTheMainScreenSendsIt();
        Steps(2);
    }

    // The list whose row the item is; null for any other item.
    DialogList* ListOfRow(const DialogItem& item)
    {
        auto* list = dynamic_cast<DialogList*>(dialogs().FindItem(item.parentId));
        for (int32_t row = 0; list && row < list->GetRowCount(); ++row) {
            if (list->GetRowButton(row) == &item)
                return list;
        }
        return nullptr;
    }

    // The dialog's items and drawn pixels lie inside the window, and each
    // text's laid-out runs and drawn glyphs inside its item (one pixel of
    // rounding allowed; a clipped item only counts inside its viewport).
    void ExpectInside(DialogItem& root, const std::string& name, const std::vector<DialogItem*>& shown)
    {
        const WindowSize size = GetParam();
        const PixelBox outside = DrawnOutside(root, name);
        EXPECT_TRUE(outside.Empty()) << "it draws outside the window, " << outside;
        // Nor beyond its own panel: a template or a pop-up left showing
        // stands there over the HUD (one pixel of rounding allowed).
        const DialogRect panel = root.GetScreenRect();
        const PixelBox own{static_cast<int>(panel.x) - 1, static_cast<int>(panel.y) - 1,
                           static_cast<int>(panel.x + panel.w) + 2, static_cast<int>(panel.y + panel.h) + 2};
        Framed().withoutPointerTips = true;
        const PixelBox astray = DrawnOutside(root, name, &own);
        Framed().withoutPointerTips = false;
        EXPECT_TRUE(astray.Empty()) << "it draws beyond its panel " << own << ", " << astray;
        for (DialogItem* item : shown) {
            if (Parked(*item, size))
                continue;
            DialogRect rect = item->GetScreenRect();
            if (item->viewport) {
                const DialogRect& clip = item->viewport->screen;
                const float right = std::min(rect.x + rect.w, clip.x + clip.w);
                const float bottom = std::min(rect.y + rect.h, clip.y + clip.h);
                rect.x = std::max(rect.x, clip.x);
                rect.y = std::max(rect.y, clip.y);
                rect.w = right - rect.x;
                rect.h = bottom - rect.y;
            }
            if (rect.w <= 0.0f || rect.h <= 0.0f)
                continue;
            // A list's rows are drawn within the list.
            if (DialogList* parent = ListOfRow(*item)) {
                const DialogRect list = parent->GetScreenRect();
                EXPECT_TRUE(rect.x >= list.x - 1.0f && rect.y >= list.y - 1.0f
                            && rect.x + rect.w <= list.x + list.w + 1.0f && rect.y + rect.h <= list.y + list.h + 1.0f)
                    << item->name << " draws at (" << rect.x << ", " << rect.y << ", " << rect.w << ", " << rect.h
                    << ") outside its list " << parent->name << " (" << list.x << ", " << list.y << ", " << list.w
                    << ", " << list.h << ")";
            }
            EXPECT_TRUE(rect.x >= -1.0f && rect.y >= -1.0f && rect.x + rect.w <= size.width + 1.0f
                        && rect.y + rect.h <= size.height + 1.0f)
                << item->name << " draws at (" << rect.x << ", " << rect.y << ", " << rect.w << ", " << rect.h
                << ") outside the window";

            DialogText* text = item->AsText();
            if (!text || text->GetRuns().Empty())
                continue;
            const PixelBox glyphs = GlyphBox(*text);
            EXPECT_TRUE(glyphs.Empty()
                        || (glyphs.left >= rect.x - 1.0f && glyphs.top >= rect.y - 1.0f
                            && glyphs.right <= rect.x + rect.w + 1.0f && glyphs.bottom <= rect.y + rect.h + 1.0f))
                << item->name << " \"" << text->GetShownText() << "\" draws its glyphs at " << glyphs
                << ", outside its (" << rect.x << ", " << rect.y << ", " << rect.w << ", " << rect.h << ")";
            if (item->viewport)
                continue;
            const engine::Vec2 origin = text->GetOrigin();
            const engine::Size extent = text->GetTextExtent();
            EXPECT_TRUE(origin.x >= item->x - 1.0f && origin.y >= item->y - 1.0f
                        && origin.x + extent.width <= item->x + item->w + 1.0f
                        && origin.y + extent.height <= item->y + item->h + 1.0f)
                << item->name << " \"" << text->GetShownText() << "\" (" << extent.width << " by " << extent.height
                << ") leaves its " << item->w << " by " << item->h;
        }
        ExpectOffFrames(root, shown);
    }

    // A press at the middle of one item and a release at the middle of
    // another, as a player drags an item.
    void Drag(DialogItem& from, DialogItem& to)
    {
        const DialogRect start = from.GetScreenRect();
        const DialogRect end = to.GetScreenRect();
        dialogs().OnMouseMove(static_cast<int32_t>(start.x + start.w / 2), static_cast<int32_t>(start.y + start.h / 2));
        dialogs().OnMouseButton(0, true);
        Steps(1);
        dialogs().OnMouseMove(static_cast<int32_t>(end.x + end.w / 2), static_cast<int32_t>(end.y + end.h / 2));
        dialogs().OnMouseButton(0, false);
        Steps(2);
    }

    // The cargo's slot that shows the item of that server id, paged to.
    DialogItem* CargoSlotOf(uint32_t item)
    {
        const Entity* entity = Find(item);
        DialogItem* previous = ItemOf("InvCargo", {"MainPanel", "Prev"});
        DialogItem* next = ItemOf("InvCargo", {"MainPanel", "Next"});
        for (int page = 0; previous && previous->IsVisible() && page < 4; ++page)
            Click(*previous);
        for (int page = 0; entity && page < 4; ++page) {
            std::vector<DialogItem*> slots;
            if (DialogItem* parent = ItemOf("InvCargo", {"MainPanel", "RootCargo"}))
                dialogs().GetChildren(parent->id, slots);
            for (DialogItem* slot : slots) {
                const auto* data = static_cast<const SlotItemData*>(slot->userPointer);
                if (data && data->item == entity->GetHandle())
                    return slot;
            }
            if (!next || !next->IsVisible())
                break;
            Click(*next);
        }
        return nullptr;
    }

    // 101 for an item in a holder's list of the kind, a storehouse's list
    // chosen by the selector (its city).
    void SendItem(uint32_t id, uint32_t prototype, uint32_t holder, int32_t kind, int32_t slot, uint32_t stack,
                  int32_t selector = 0, uint32_t durability = 100)
    {
        const auto* item = dynamic_cast<const ItemPrototype*>(GetPrototypeById(prototype));
        const bool loads = item
                           && (item->GetItemKind() == ItemPrototype::kWeapon
                               || item->GetItemKind() == ItemPrototype::kAmmunition);
        game::testing::NewPlace place = In(holder, kind, slot);
        place.extra = selector;
        SendBytes(game::testing::Created(id, prototype, [&](netkit::BitStream& out) {
            game::testing::WriteItemState(out, place, loads, 50, stack, {}, durability);
        }));
    }
    void SendRobot(uint32_t id, uint32_t prototype, const std::string& name, const game::testing::NewPlace& place)
    {
        SendBytes(game::testing::Created(id, prototype, [&](netkit::BitStream& out) {
            game::testing::WriteRobotState(out, name, place);
        }));
    }
    void SendAttached(uint32_t container)
    {
        ContainerAttachedMessage attached;
        attached.entityId = container;
        Send(attached);
    }

    // The open dialog, drawn, shot and checked as the first test does.
    void ExpectFits(const std::string& dialog, const std::string& shot)
    {
        SCOPED_TRACE(shot);
        DialogItem* root = Root(dialog);
        ASSERT_NE(root, nullptr) << dialog << " is not open";
        Shoot(shot);
        ExpectInside(*root, shot, Shown(root));
    }

    // A line typed into the HUD's chat and sent by its button.
    void TypeInChat(const std::string& line)
    {
        DialogItem* field = ItemOf("Game", {"Chat", "Message"});
        DialogItem* send = ItemOf("Game", {"Chat", "Send"});
        ASSERT_TRUE(field && field->AsTextField() && send);
        field->AsTextField()->SetText(line);
        Click(*send);
        Steps(2);
    }

    // The chat line of one server system message and its values.
    struct SystemLine {
        int32_t code = 0;
        int32_t a = 0;
        std::string text;
    };
    // Every code of the server's system messages, from 0 to one past the
    // last, each invitation kind of those that read it from A, sent one by
    // one as the server sends them; the line each left in the chat (empty
    // when none), each also drawn by the HUD's chat.
    std::vector<SystemLine> SystemLines()
    {
        std::vector<SystemLine> lines;
        const ChatStore& store = client().interface.chatStore;
        for (int32_t code = 0; code <= 128; ++code) {
            const int32_t kinds = kDialogFitInGameCodesByKind.count(code) != 0 ? 5 : 1;
            for (int32_t a = 0; a < kinds; ++a) {
                ChatLineMessage message;
                message.senderId = kRobot;
                message.line.kind = ChatMessage::kSystem;
                message.line.channel = 3;
                message.line.systemCode = code;
                message.line.systemByte = 1;
                // A robot's destruction names the player's own.
                message.line.systemA = code == 13 ? static_cast<int32_t>(kRobot) : a;
                message.line.systemB = 7;
                message.line.systemText = "Ann";
                const size_t before = store.GetLines().size();
                Send(message);
                EXPECT_TRUE(Settle());
                SystemLine line{code, a, {}};
                if (store.GetLines().size() > before) {
                    // The text after the sender's part, empty for the server.
                    line.text = StripTextMarkup(store.GetLines().back().text);
                    if (const size_t separator = line.text.find("> "); separator != std::string::npos)
                        line.text.erase(0, separator + 2);
                }
                if (!line.text.empty()) {
                    EXPECT_NE(DrawnTexts("Game").find(line.text), std::string::npos)
                        << code << "/" << a << ": \"" << line.text << "\" is not drawn";
                }
                lines.push_back(line);
            }
        }
        return lines;
    }

    // A robot of the wilds beside the player's, destroyed by the server and
    // restored again and again on the first of April: the texts that rose
    // over it in white (the jokes), after as many destructions as it took to
    // see six different ones.
    std::set<std::string> DamageJokes()
    {
        constexpr uint32_t kRaider = 10;
        constexpr uint32_t kRaiderPrototype = 742;
        constexpr uint32_t kRaiderDurability = 200;
        constexpr uint32_t kChangeDurability = 0x2;
        // Four destructions a round leave their eight texts among the ten a
        // robot keeps.
        constexpr int kRounds = 100;
        constexpr int kPerRound = 4;
        SetLocalDateTimeSource(DialogFitInGameFirstOfApril);
        SendBytes(game::testing::Created(kRaider, kRaiderPrototype, [&](netkit::BitStream& out) {
            game::testing::WriteRobotState(out, "Raider", At(kRobotCellX + 1, kRobotCellY - 1), 0, kRaiderDurability);
        }));
        EXPECT_TRUE(Settle());
        std::set<std::string> jokes;
        auto* raider = dynamic_cast<Robot*>(Find(kRaider));
        EXPECT_NE(raider, nullptr);
        for (int round = 0; raider && round < kRounds && jokes.size() < kDialogFitInGameRussianJokes.size(); ++round) {
            for (int i = 0; i < kPerRound; ++i) {
                for (uint32_t durability : {0u, kRaiderDurability}) {
                    EntityChangedMessage changed;
                    changed.entityId = kRaider;
                    netkit::BitStream fields;
                    fields.WriteCompressed(durability);
                    netkit::BitStream out;
                    changed.Write(out, kChangeDurability, 0, &fields);
                    server.Send(out, address);
                }
            }
            EXPECT_TRUE(Settle());
            for (const RobotDamageTexts::Entry& entry : raider->GetDamageTexts().GetEntries()) {
                if (entry.colour[0] == 255 && entry.colour[1] == 255 && entry.colour[2] == 255)
                    jokes.insert(entry.text);
            }
        }
        Draw();
        SetLocalDateTimeSource(nullptr);
        return jokes;
    }

    // The lists' slider dragged by the mouse to the top of its line and on
    // past its end: every row of each list comes whole into its list's
    // view at some step (a row taller than the list part by part). Without
    // a slider every row is in view as it stands.
    void ExpectEveryRowReachable(const std::vector<DialogList*>& lists, DialogItem* knob)
    {
        struct Seen {
            float from = FLT_MAX;
            float to = -FLT_MAX;
        };
        std::vector<std::vector<Seen>> seen;
        for (DialogList* list : lists) {
            ASSERT_NE(list, nullptr);
            seen.emplace_back(static_cast<size_t>(list->GetRowCount()));
        }
        const auto look = [&] {
            for (size_t at = 0; at < lists.size(); ++at) {
                const DialogRect view = lists[at]->GetScreenRect();
                for (int32_t row = 0; row < lists[at]->GetRowCount(); ++row) {
                    DialogButton* button = lists[at]->GetRowButton(row);
                    if (!button || !button->IsVisible())
                        continue;
                    const DialogRect rect = button->GetScreenRect();
                    const float top = std::max(rect.y, view.y);
                    const float bottom = std::min(rect.y + rect.h, view.y + view.h);
                    if (bottom <= top)
                        continue;
                    Seen& part = seen[at][static_cast<size_t>(row)];
                    part.from = std::min(part.from, top - rect.y);
                    part.to = std::max(part.to, bottom - rect.y);
                }
            }
        };
        look();
        if (knob) {
            const DialogRect start = knob->GetScreenRect();
            const auto x = static_cast<int32_t>(start.x + start.w / 2);
            const DialogRect view = lists.front()->GetScreenRect();
            const auto top = static_cast<int32_t>(view.y - start.h);
            const auto end = static_cast<int32_t>(view.y + view.h + start.h);
            dialogs().OnMouseMove(x, static_cast<int32_t>(start.y + start.h / 2));
            dialogs().OnMouseButton(0, true);
            Steps(1);
            for (int32_t y = top; y <= end; y += 2) {
                dialogs().OnMouseMove(x, y);
                Steps(1);
                look();
            }
            dialogs().OnMouseButton(0, false);
            Steps(2);
        }
        for (size_t at = 0; at < lists.size(); ++at) {
            for (int32_t row = 0; row < lists[at]->GetRowCount(); ++row) {
                const Seen& part = seen[at][static_cast<size_t>(row)];
                const float height = lists[at]->GetRowButton(row)->GetScreenRect().h;
                EXPECT_TRUE(part.from <= 1.0f && part.to >= height - 1.0f)
                    << lists[at]->name << " row " << row << " \"" << lists[at]->GetRowText(row).substr(0, 60) << "\" ("
                    << height << " high) is seen " << (part.to < part.from ? "nowhere" : "only from ")
                    << (part.to < part.from ? "" : std::to_string(part.from) + " to " + std::to_string(part.to));
            }
        }
    }

    // The cell under the player's robot takes the flags (repair 0x04,
    // upgrade 0x100).
    void MarkRobotCell(uint32_t flags)
    {
        auto* robot = dynamic_cast<Object*>(Find(kRobot));
        ASSERT_NE(robot, nullptr);
        uint32_t* cell = client().worldManager.GetCurrentWorld()->GetLayerGrid().GetCellAtWorld(
            static_cast<int32_t>(robot->GetPosition().x), static_cast<int32_t>(robot->GetPosition().y));
        ASSERT_NE(cell, nullptr);
        *cell |= flags;
    }

    std::unique_ptr<engine::testing::DirectorGLFixture> gl;

private:
    int32_t _savedWidth = 0;
    int32_t _savedHeight = 0;
    FramedDialogs* _framed = nullptr;
};

// A button of the dialog that closes it: its command deletes the dialog, or
// it is the dialog's Escape key.
DialogButton* CloseControl(const std::string& name, const std::vector<DialogItem*>& shown)
{
    for (DialogItem* item : shown) {
        DialogButton* button = item->AsButton();
        if (button && button->IsEnabled() && (button->command == "delete_menu " + name || button->key == kDialogFitInGameKeyEscape))
            return button;
    }
    return nullptr;
}

} // namespace

TEST_P(DialogFitInGame, EveryDialogFitsTheWindowKeepsItsTextsAndCloses)
{
    std::vector<std::string> names;
    for (const auto& [name, info] : dialogs().GetDialogs())
        names.push_back(name);
    // The game panel's own panels have slid to their places.
    Steps(40);
    Shoot("Game");
    {
        SCOPED_TRACE("Game");
        ExpectInside(*Root("Game"), "Game", Shown(Root("Game")));
    }

    size_t drawn = 0;
    for (const std::string& name : names) {
        // The game itself, the screens before it, and the notice of a lost
        // connection, which leaves the game.
        if (name == "Game" || name == "Login" || name == "ConnectingError" || name == "StartMenu"
            || name == "Disconnect")
            continue;
        SCOPED_TRACE(name);
        dialogs().OpenDialog(name);
        // Panels that slide in have arrived after a second and a half.
        Steps(40);
        DialogItem* root = Root(name);
        if (!root) {
            // Some screens close themselves at once without what they show.
            continue;
        }
        Shoot(name);
        ++drawn;
        const std::vector<DialogItem*> shown = Shown(root);
        ExpectInside(*root, name, shown);

        // Closed by its own control, then, opened again, by Escape.
        const bool onEscapeList = dialogs().FindEscapeDialogRoot() == root;
        DialogButton* close = CloseControl(name, shown);
        if (close) {
            Click(*close);
            EXPECT_FALSE(dialogs().IsOpen(name)) << "its close control " << close->name << " leaves it open";
            dialogs().CloseDialog(name);
            Steps(1);
            dialogs().OpenDialog(name);
            Steps(40);
        }
        if ((close || onEscapeList) && dialogs().IsOpen(name)) {
            PressEscape();
            // The hero's panel goes by its buttons only, as its twin the
            // robot's does.
            if (name == "ParamsHero")
                EXPECT_TRUE(dialogs().IsOpen(name)) << "Escape closes it";
            else
                EXPECT_FALSE(dialogs().IsOpen(name)) << "Escape leaves it open";
        }
        dialogs().CloseDialog(name);
        Steps(1);
        ASSERT_TRUE(dialogs().IsOpen("Game"));
    }
    // Only the few screens that need a place or a message they lack close
    // at once.
    EXPECT_GE(drawn, names.size() - 10);
}

// The city's services and the lists the server fills, each with the longest
// lists and names the sample set makes, sent through the game's messages as
// a player meets them: every shop good and stored item, every hull, a
// research and a recipe of full requirement rows, many offered quests,
// polls and answers, a trade of full boxes and a long chat history. Each
// lies inside the window with its texts inside their items.
TEST_P(DialogFitInGame, TheServicesAndServerListsFitWithTheFullestData)
{
    constexpr uint32_t kMarket = 61;
    constexpr uint32_t kHullYard = 62;
    constexpr uint32_t kMarketPrototype = 501;
    constexpr uint32_t kHullYardPrototype = 1010;
    constexpr uint32_t kRobotPrototypes[] = {740, 741, 1304, 1306};
    constexpr uint32_t kDesignItem = 5008;
    constexpr uint32_t kRifleItem = 5021;
    const auto stacks = [](uint32_t prototype) {
        return prototype == game::testing::kRockets || prototype == 756 || prototype == 1105 ? 99999u : 1u;
    };

    // What the city holds and the hero keeps there; a long chat behind.
    SendBytes(game::testing::Created(kMarket, kMarketPrototype, [&](netkit::BitStream& out) {
        game::testing::WriteLocationState(out, "Market of the Eastern Gate", In(kDialogFitInGameCity), false);
    }));
    SendBytes(game::testing::Created(kHullYard, kHullYardPrototype, [&](netkit::BitStream& out) {
        game::testing::WriteLocationState(out, "Hull Yard of the Northern Ridge", In(kDialogFitInGameCity), false);
    }));
    uint32_t id = 7000;
    int32_t slot = 0;
    for (uint32_t prototype : kSampleItems)
        SendItem(id++, prototype, kHero, 3, slot++, stacks(prototype), static_cast<int32_t>(kDialogFitInGameCity));
    slot = 0;
    for (uint32_t prototype : kRobotPrototypes) {
        SendRobot(id++, prototype, "Wanderer_of_Ridge" + std::to_string(slot), In(kHero, 4, slot));
        ++slot;
    }
    for (int i = 0; i < 120; ++i) {
        ChatLineMessage line;
        line.senderId = kRobot;
        line.line.kind = ChatMessage::kLine;
        line.line.channel = static_cast<uint8_t>(i % 2);
        line.line.text = "Line " + std::to_string(i) + " of the long talk: who takes the ore past the raiders' camp "
                         "before the night falls, and who waits at the market gate with the crates?";
        Send(line);
    }
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(EnterCity(kDialogFitInGameCity));
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("InvCargo"); }));
    Steps(40);

    const auto openService = [&](const char* button, const char* dialog) {
        DialogItem* item = ItemOf("Location", {button});
        EXPECT_NE(item, nullptr) << button;
        if (item)
            Click(*item);
        return dialogs().IsOpen(dialog);
    };
    // Closed; a service that attached the container hears the server let
    // it go.
    const auto closeDialog = [&](const char* dialog, uint32_t attached = 0) {
        dialogs().CloseDialog(dialog);
        Steps(2);
        if (attached != 0) {
            ContainerDetachedMessage detached;
            detached.entityId = attached;
            Send(detached);
            ASSERT_TRUE(Settle());
        }
    };

    // Every good in the shop.
    ASSERT_TRUE(openService("Shop", "LocShop"));
    SendAttached(kMarket);
    id = 7100;
    slot = 0;
    for (uint32_t prototype : kSampleItems)
        SendItem(id++, prototype, kMarket, 0, slot++, stacks(prototype));
    ASSERT_TRUE(Settle());
    Steps(40);
    ExpectFits("LocShop", "LocShop-full");
    closeDialog("LocShop", kMarket);

    // Every hull in the yard.
    ASSERT_TRUE(openService("ShopRobot", "LocShopBody"));
    SendAttached(kHullYard);
    slot = 0;
    for (uint32_t prototype : kRobotPrototypes)
        SendRobot(id++, prototype, "Hull of the Yard " + std::to_string(++slot), In(kHullYard));
    ASSERT_TRUE(Settle());
    Steps(40);
    ExpectFits("LocShopBody", "LocShopBody-full");
    closeDialog("LocShopBody", kHullYard);

    // The hero's storehouse of this city, full.
    ASSERT_TRUE(openService("StoreHouse", "LocStoreHouse"));
    SendAttached(kDialogFitInGameCity);
    ASSERT_TRUE(Settle());
    Steps(40);
    ExpectFits("LocStoreHouse", "LocStoreHouse-full");
    closeDialog("LocStoreHouse", kDialogFitInGameCity);

    ASSERT_TRUE(openService("StoreRobots", "LocRobotStoreHouse"));
    Steps(40);
    ExpectFits("LocRobotStoreHouse", "LocRobotStoreHouse-full");
    closeDialog("LocRobotStoreHouse");

    // The cargo's item dragged onto the design slot of the service's screen.
    const auto dropOnDesign = [&](const char* button, const char* dialog, uint32_t item) {
        ASSERT_TRUE(openService(button, dialog));
        DialogItem* from = CargoSlotOf(item);
        DialogItem* to = ItemOf(dialog, {"SlotDesign", "Slot"});
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        Drag(*from, *to);
    };

    // A research of the rifle: the skills listed, the first chosen, and an
    // answer of every requirement row at the largest prices.
    dropOnDesign("Research", "LocResearch", kRifleItem);
    game::testing::PressRow(dynamic_cast<DialogList*>(ItemOf("LocResearch", {"ListWindow", "List"})), 0);
    LocResearchMessage research;
    research.locationId = kDialogFitInGameCity;
    research.requirements.firstValue = 65535;
    research.requirements.secondValue = 50000;
    for (uint32_t prototype : {756u, 1105u, 755u, 1502u, 3895u, 1413u})
        research.requirements.firstList.push_back({static_cast<int32_t>(prototype), 99999});
    research.requirements.secondList = {{1400, 15}, {1404, 15}};
    Send(research);
    ASSERT_TRUE(Settle());
    Steps(10);
    ExpectFits("LocResearch", "LocResearch-full");
    closeDialog("LocResearch");

    // A recipe of every component row at the largest prices.
    dropOnDesign("Craft", "LocCraft", kDesignItem);
    LocCraftMessage recipe;
    recipe.design = 1300;
    recipe.money = 2000000000;
    recipe.money1 = 50000;
    for (uint32_t prototype : {756u, 1105u, 755u, 1502u, 3895u})
        recipe.components.push_back({static_cast<int32_t>(prototype), 99999});
    Send(recipe);
    ASSERT_TRUE(Settle());
    Steps(10);
    ExpectFits("LocCraft", "LocCraft-full");
    closeDialog("LocCraft");

    // Many offered quests of long titles, the longest one read.
    ASSERT_TRUE(openService("GetQuests", "LocGetQuests"));
    LocQuestsMessage offers;
    for (uint32_t i = 0; i < 24; ++i) {
        offers.offers.push_back(
            {"Escort the caravan of the western salt road " + std::to_string(i + 1) + " to the market of Avalon",
             "Meet the caravan at the salt pans beyond the western gate, keep the raiders of the long night away "
             "from its wagons on the three days of the road and bring every wagon whole to the market square; "
             "the guild pays on arrival and adds a bonus for each wagon that arrives unscratched.",
             6100 + i});
    }
    Send(offers);
    ASSERT_TRUE(Settle());
    game::testing::PressRow(dynamic_cast<DialogList*>(ItemOf("LocGetQuests", {"QuestList"})), 23);
    Steps(10);
    ExpectFits("LocGetQuests", "LocGetQuests-full");
    closeDialog("LocGetQuests");
    closeDialog("Location");

    // Polls: many categories and polls of long names, then a poll of many
    // long answers, values and owners.
    ASSERT_TRUE(dialogs().OpenDialog("Poll"));
    Steps(2);
    PollsMessage list;
    for (int i = 0; i < 30; ++i)
        list.list.push_back({"Shall the city council pave the eastern road to the salt pans " + std::to_string(i),
                             "Roads and bridges of the eastern province " + std::to_string(i % 6)});
    list.listToken = 9;
    Send(list);
    ASSERT_TRUE(Settle());
    Steps(10);
    ExpectFits("Poll", "Poll-categories-full");
    auto* pollList = dynamic_cast<DialogList*>(ItemOf("Poll", {"ContentList"}));
    game::testing::PressRow(pollList, 0);
    game::testing::PressRow(pollList, 0);
    Steps(10);
    ExpectFits("Poll", "Poll-polls-full");
    ExpectEveryRowReachable({pollList}, ItemOf("Poll", {"SliderAnswer"}));
    PollsMessage poll;
    poll.kind = 1;
    poll.details.name = list.list[0].title;
    poll.details.text = "The council asks every citizen of the eastern province which road it shall pave first "
                        "and how much of the city's treasury it may spend on the work this year.";
    for (uint32_t i = 0; i < 20; ++i) {
        poll.details.variants.push_back({"Pave the road from the eastern gate to the salt pans, section " +
                                             std::to_string(i + 1),
                                         i + 1, 999999, 999999, i % 2 == 0, i % 3 == 0});
        poll.details.integers.Set(i + 1, 2000000000);
        poll.details.strings[i + 1] = "Treasury share of the eastern district " + std::to_string(i + 1);
    }
    poll.details.ownersFlag = true;
    for (int32_t i = 2; i <= 30; ++i)
        poll.details.owners.push_back("Wanderer_of_Ridge" + std::to_string(i));
    poll.details.pollToken = 11;
    Send(poll);
    ASSERT_TRUE(Settle());
    Steps(10);
    ExpectFits("Poll", "Poll-answers-full");
    // The results above the answers and the answers with their votes each
    // scroll by their slider, every row coming into view within the window.
    auto* results = dynamic_cast<DialogList*>(ItemOf("Poll", {"Content"}));
    auto* votes = dynamic_cast<DialogList*>(ItemOf("Poll", {"ContentListRang"}));
    ExpectEveryRowReachable({results}, ItemOf("Poll", {"Content", "Slider"}));
    ExpectEveryRowReachable({pollList, votes}, ItemOf("Poll", {"SliderAnswer"}));
    ExpectFits("Poll", "Poll-answers-scrolled");
    closeDialog("Poll");

    // A trade with a partner of a long name, each box holding its contract,
    // the largest sums of both currencies and more goods than a page shows.
    constexpr uint32_t kPartner = 8;
    constexpr uint32_t kOwnBox = 90;
    constexpr uint32_t kPartnerBox = 95;
    constexpr uint32_t kTradeBox = 1100;
    constexpr uint32_t kContract = 1101;
    constexpr uint32_t kCoins = 1102;
    constexpr uint32_t kCoinBag = 1103;
    constexpr uint32_t kGoldBar = 1104;
    constexpr uint32_t kRegl = 1105;
    SendRobot(kPartner, game::testing::kScout, "Wanderer_of_Ridge60", At(kRobotCellX + 2, kRobotCellY));
    id = 7300;
    for (const auto& [box, holder] : {std::pair{kOwnBox, kRobot}, std::pair{kPartnerBox, kPartner}}) {
        SendBytes(game::testing::Created(box, kTradeBox, [&, holder = holder](netkit::BitStream& out) {
            game::testing::WriteActiveState(out, "", In(holder));
        }));
        SendItem(id++, kContract, box, 0, -1, 1, 0, 0);
        // 1,999,999,999 in coins, bags and bars: the most a hero holds.
        SendItem(id++, kCoins, box, 0, -1, 9999);
        SendItem(id++, kCoinBag, box, 0, -1, 99);
        SendItem(id++, kGoldBar, box, 0, -1, 1999);
        SendItem(id++, kRegl, box, 0, -1, 50000);
        for (uint32_t prototype : kSampleItems) {
            if (prototype < kTradeBox || prototype > kRegl)
                SendItem(id++, prototype, box, 0, -1, stacks(prototype));
        }
    }
    ASSERT_TRUE(Settle());
    TradeAttachedMessage trade;
    trade.firstId = kOwnBox;
    trade.secondId = kPartnerBox;
    trade.tradeKind = 2;
    Send(trade);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("Trade"); }));
    Steps(10);
    ExpectFits("Trade", "Trade-full");
    closeDialog("Trade");

    // The whole chat history.
    ASSERT_TRUE(dialogs().OpenDialog("HistoryChat"));
    Steps(10);
    ExpectFits("HistoryChat", "HistoryChat-full");
    closeDialog("HistoryChat");
}

// The screens of the world's cells and of a city's services that the first
// test finds closed or empty, each opened as a player meets it and filled
// with the fullest data the sample set makes: more teleport destinations of
// long names than the list shows, every robot quality at a byte's most
// levels with an answer of eight components and every modifier, every
// repair slot holding an item, a wreck asking the largest costs and more
// components than the screen has rows, the insurance of the most
// experienced hero. Each lies inside the window with its texts inside their
// items and every row of its lists reachable, and closes by its control and
// by Escape.
TEST_P(DialogFitInGame, TheCellAndServiceScreensFitWithTheFullestData)
{
    constexpr uint32_t kRepairAndUpgradeCell = 0x04 | 0x100;
    constexpr uint32_t kFullLevels = 1414;
    constexpr uint32_t kLevelItem = 7400;
    constexpr uint32_t kWreck = 7401;
    constexpr uint32_t kWreckPrototype = 1308;
    constexpr uint32_t kHealthSlot = 15;
    // Cargo items of the fixture (5000 on, in the sample set's order): the
    // three stacks of many, then three weapons.
    constexpr uint32_t kRepairable[] = {5005, 5006, 5015, 5000, 5001, 5018};

    // The robot's levels, and a wreck beside it, restorable.
    SendItem(kLevelItem, kFullLevels, kRobot, 1, 13, 1);
    SendBytes(game::testing::Created(kWreck, kWreckPrototype, [&](netkit::BitStream& out) {
        game::testing::WriteRobotState(out, "Hauler of the Northern Ridge", At(kRobotCellX + 1, kRobotCellY + 1), 0, 0);
    }));
    ASSERT_TRUE(Settle());
    ASSERT_NO_FATAL_FAILURE(MarkRobotCell(kRepairAndUpgradeCell));
    Steps(40);

    const auto list = [&](const char* dialog, std::initializer_list<const char*> path) {
        return dynamic_cast<DialogList*>(ItemOf(dialog, path));
    };
    struct Case {
        const char* dialog;
        std::function<void()> fill;
        // The lists by their paths, each with the path of the slider that
        // scrolls it (empty: the list has none).
        std::vector<std::pair<std::vector<const char*>, std::vector<const char*>>> lists;
    };
    const auto down = [&](const char* dialog, const std::vector<const char*>& path) {
        DialogItem* item = path.empty() ? nullptr : Root(dialog);
        for (const char* name : path)
            item = item ? item->FindChild(name) : nullptr;
        return item;
    };
    const Case cases[] = {
        {"LocTeleportBeforeLocation",
         [&] {
             TeleportLocationsMessage destinations;
             for (int32_t i = 0; i < 40; ++i) {
                 destinations.destinations.push_back(
                     {"Gateway of the salt pans beyond the eastern ridge " + std::to_string(i + 1), -(i + 1),
                      2147483647, 2147483647});
             }
             Send(destinations);
             ASSERT_TRUE(Settle());
             Steps(2);
             // Both prices of the first, more than the hero has.
             game::testing::PressRow(list("LocTeleportBeforeLocation", {"List"}), 0);
         },
         {{{"List"}, {"List", "Slider"}}}},
        {"UpgradeRobot",
         [&] {
             game::testing::PressRow(list("UpgradeRobot", {"UpgradeList"}), 0);
             RobotUpgradeDataMessage answer;
             answer.requirements.lastValue = kHealthSlot;
             answer.requirements.firstValue = 65535;
             answer.requirements.secondValue = 65535;
             for (int32_t prototype : {756, 755, 1105, 1412, 3586, 3587, 3588, 3715})
                 answer.requirements.firstList.push_back({prototype, 99999});
             for (int32_t modifier : {710, 711, 1400, 1401, 1402, 1403, 1404})
                 answer.requirements.secondList.push_back({modifier, 255});
             Send(answer);
             ASSERT_TRUE(Settle());
         },
         {{{"UpgradeList"}, {}}}},
        {"Repair",
         [&] {
             std::vector<DialogItem*> slots;
             if (DialogItem* parent = ItemOf("Repair", {"Slots"}))
                 dialogs().GetChildren(parent->id, slots);
             ASSERT_EQ(slots.size(), std::size(kRepairable));
             for (size_t i = 0; i < slots.size(); ++i) {
                 const Entity* item = Find(kRepairable[i]);
                 ASSERT_NE(item, nullptr);
                 DropQuery question{item->GetHandle(), 1, slots[i]->id};
                 ASSERT_EQ(slots[i]->Call(kEventScreenQuery, INV_QUERY_ACCEPTS_SOURCE,
                                          reinterpret_cast<intptr_t>(&question)), 1);
                 DropPlace place{0, 0, -1, item->GetHandle()};
                 slots[i]->Call(kEventScreenQuery, INV_QUERY_TARGET_PLACE, reinterpret_cast<intptr_t>(&place));
             }
         },
         {}},
        {"Restore", [] {}, {}},
        {"LocInsurance", [] {}, {{{"Levels"}, {}}}},
    };

    for (const Case& test : cases) {
        SCOPED_TRACE(test.dialog);
        const auto open = [&] {
            // The wreck is the one aimed at.
            if (Entity* wreck = Find(kWreck))
                client().interface.fireTarget = wreck->GetHandle();
            dialogs().OpenDialog(test.dialog);
            Steps(2);
            return dialogs().IsOpen(test.dialog);
        };
        ASSERT_TRUE(open());
        test.fill();
        Steps(40);
        ASSERT_TRUE(dialogs().IsOpen(test.dialog)) << "it closed itself";
        const std::string shot = std::string(test.dialog) + "-full";
        ExpectFits(test.dialog, shot);
        for (const auto& [listPath, sliderPath] : test.lists) {
            auto* rows = dynamic_cast<DialogList*>(down(test.dialog, listPath));
            DialogItem* slider = down(test.dialog, sliderPath);
            ASSERT_NE(rows, nullptr);
            ASSERT_TRUE(sliderPath.empty() || slider) << rows->name << " has no slider";
            ExpectEveryRowReachable({rows}, slider);
            if (slider)
                ExpectFits(test.dialog, shot + "-scrolled");
        }

        DialogItem* root = Root(test.dialog);
        ASSERT_NE(root, nullptr);
        const std::vector<DialogItem*> shown = Shown(root);
        const bool onEscapeList = dialogs().FindEscapeDialogRoot() == root;
        if (DialogButton* close = CloseControl(test.dialog, shown)) {
            Click(*close);
            EXPECT_FALSE(dialogs().IsOpen(test.dialog)) << "its close control " << close->name << " leaves it open";
            dialogs().CloseDialog(test.dialog);
            Steps(1);
            ASSERT_TRUE(open());
        } else {
            EXPECT_TRUE(onEscapeList) << "it has no close control and Escape does not close it";
        }
        PressEscape();
        EXPECT_FALSE(dialogs().IsOpen(test.dialog)) << "Escape leaves it open";
        dialogs().CloseDialog(test.dialog);
        Steps(2);
        ASSERT_TRUE(dialogs().IsOpen("Game"));
    }
}

// In English, nothing the HUD and the screens its buttons open draw is
// Cyrillic; each of those buttons opens its screen and closes it again, with
// the other screens' buttons still answering while one is open.
TEST_P(DialogFitInGame, InEnglishTheHudAndItsScreensShowNoCyrillic)
{
    const auto expectEnglish = [&](const std::string& when) {
        for (const std::string& run : game::testing::CyrillicRuns(dialogs()))
            ADD_FAILURE() << when << ": " << run;
    };
    Steps(2);
    Draw();
    expectEnglish("in the world");
    DialogItem* chat = ItemOf("Game", {"Chat", "ChatDisplay"});
    ASSERT_NE(chat, nullptr);
    EXPECT_NE(chat->AsText()->GetShownText().find("Insurance: 0 %"), std::string::npos)
        << chat->AsText()->GetShownText();

    // The line of every system message and the chat's answers to the
    // unlock commands (the last lines the chat shows); the damage jokes of
    // the first of April.
    for (const SystemLine& line : SystemLines()) {
        EXPECT_FALSE(game::testing::HasCyrillic(line.text)) << line.code << "/" << line.a << ": " << line.text;
        EXPECT_EQ(line.text.find("chat_"), std::string::npos) << line.code << "/" << line.a << ": " << line.text;
        EXPECT_FALSE(DialogFitInGameLeavesConversion(line.text)) << line.code << "/" << line.a << ": " << line.text;
    }
    TypeInChat("/unlockgmcommand Scout");
    TypeInChat("/unlockadmincommand Scout");
    EXPECT_NE(DrawnTexts("Game").find("Administrator functions unlocked"), std::string::npos) << DrawnTexts("Game");
    Draw();
    expectEnglish("after the chat's lines");
    const std::set<std::string> jokes = DamageJokes();
    EXPECT_EQ(jokes.size(), kDialogFitInGameRussianJokes.size());
    for (const std::string& joke : jokes)
        EXPECT_FALSE(game::testing::HasCyrillic(joke)) << joke;

    const std::pair<const char*, const char*> buttons[] = {
        {"OpenInvCrg", "InvCargo"}, {"OpenInvInst", "InvInst"}, {"OpenWorldMap", "GlobalMap"},
        {"HeroParams", "ParamsHero"}, {"RobotParams", "ParamsRobot"}, {"Quests", "Quests"},
        {"Help", "Help"}, {"Poll", "Poll"},
    };
    for (const auto& [button, dialog] : buttons) {
        SCOPED_TRACE(button);
        DialogItem* item = ItemOf("Game", {button});
        ASSERT_NE(item, nullptr);
        Click(*item);
        ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen(dialog); }, std::chrono::seconds(3))) << dialog;
        Steps(10);
        Draw();
        expectEnglish(std::string("after ") + button);
        if (std::string(dialog) == "ParamsHero") {
            // The largest sum a hero keeps, whole.
            EXPECT_NE(DrawnTexts(dialog).find(std::to_string(kFullestMoney) + "\n"), std::string::npos)
                << DrawnTexts(dialog);
            // While the hero's panel is open, the other buttons still open
            // their screens.
            Click(*ItemOf("Game", {"Help"}));
            EXPECT_TRUE(dialogs().IsOpen("Help"));
            Click(*ItemOf("Game", {"Help"}));
            EXPECT_FALSE(dialogs().IsOpen("Help"));
        }
        Click(*item);
        EXPECT_TRUE(FramesUntil([&] { return !dialogs().IsOpen(dialog); }, std::chrono::seconds(3)))
            << "the button leaves " << dialog << " open";
        dialogs().CloseDialog(dialog);
        Steps(1);
    }
    // The left column's panels and the options.
    for (const char* button : {"QueryOpen", "ClanOpen", "PartyOpen", "TradeOpen", "Options"}) {
        Click(*ItemOf("Game", {button}));
        Steps(20);
        Draw();
        expectEnglish(std::string("after ") + button);
    }
}

// The server may name a robot at any length, and a prototype file its
// model: the panels that show the player's robot's name and its model's
// name keep them inside, and so do the chat and the city's list of who is
// there.
TEST_P(DialogFitInGame, LongRobotNamesStayInsideTheirPanels)
{
    const std::string name = "Wanderer_of_the_Northern_Ridge_and_the_Salt_Pans";
    constexpr uint32_t kChangeName = 0x1;
    EntityChangedMessage changed;
    changed.entityId = kRobot;
    netkit::BitStream out;
    changed.Write(out, kChangeName, 0, nullptr);
    // Written in place: a string's bytes start at a byte of the message.
    BitStreamWriteString(out, name);
    server.Send(out, address);
    ASSERT_TRUE(Settle());
    ASSERT_NE(Find(kRobot), nullptr);
    ASSERT_EQ(Find(kRobot)->GetDisplayName(), name);
    // The scout's model takes the name while the test runs.
    auto* model = const_cast<EntityPrototype*>(GetPrototypeById(game::testing::kScout));
    ASSERT_NE(model, nullptr);
    const std::string modelName = model->GetName();
    model->SetName(name);
    struct Restore {
        EntityPrototype* model;
        std::string name;
        ~Restore() { model->SetName(name); }
    } restore{model, modelName};

    for (const char* dialog : {"ParamsHero", "ParamsRobot"}) {
        SCOPED_TRACE(dialog);
        ASSERT_TRUE(dialogs().OpenDialog(dialog));
        Steps(40);
        ExpectFits(dialog, std::string(dialog) + "-long-name");
        dialogs().CloseDialog(dialog);
        Steps(2);
    }

    ChatLineMessage line;
    line.senderId = kRobot;
    line.line.kind = ChatMessage::kLine;
    line.line.channel = 1;
    line.line.text = "here";
    Send(line);
    ASSERT_TRUE(Settle());
    Steps(2);
    EXPECT_NE(DrawnTexts("Game").find(name.substr(0, 20)), std::string::npos) << DrawnTexts("Game");
    {
        SCOPED_TRACE("Game");
        Shoot("Game-long-name");
        ExpectInside(*Root("Game"), "Game-long-name", Shown(Root("Game")));
    }

    ASSERT_TRUE(EnterCity(kDialogFitInGameCity));
    Steps(40);
    ExpectFits("Location", "Location-long-name");
}

// Every button the HUD shows says what it does when the pointer rests on
// it, and so do the robot's bars: a tooltip with a text.
TEST_P(DialogFitInGame, EveryHudButtonAndBarHasATooltip)
{
    Steps(40);
    DialogItem* tips = ItemOf("Game", {"ToolTips"});
    ASSERT_NE(tips, nullptr);
    DialogItem* say = tips->FindChild("Say");
    ASSERT_TRUE(tips->AsToolTips() && say && say->AsText());
    // Buttons, but not a holder of buttons, which its buttons cover.
    std::vector<DialogItem*> pointed;
    for (DialogItem* item : Shown(Root("Game"))) {
        std::vector<DialogItem*> children;
        dialogs().GetChildren(item->id, children);
        const bool holder = std::any_of(children.begin(), children.end(),
                                        [](DialogItem* child) { return child->AsButton() != nullptr; });
        if (item->AsButton() && item->IsEnabled() && !holder && !Parked(*item, GetParam()))
            pointed.push_back(item);
    }
    // The screen buttons, the left column and the chat's.
    EXPECT_GE(pointed.size(), 8u + 5u + 21u);
    for (const char* bar : {"RobotHP", "RobotEnrg", "Capacity", "ExpProgress"})
        pointed.push_back(ItemOf("Game", {bar}));
    for (DialogItem* item : pointed) {
        ASSERT_NE(item, nullptr);
        const DialogText* caption = item->AsText();
        const std::string name = item->name + (caption ? " \"" + caption->GetShownText() + "\"" : std::string());
        const DialogRect rect = item->GetScreenRect();
        dialogs().OnMouseMove(static_cast<int32_t>(rect.x + rect.w / 2), static_cast<int32_t>(rect.y + rect.h / 2));
        Steps(2);
        DialogItem* under = dialogs().FindItemAtCursor();
        EXPECT_EQ(tips->AsToolTips()->describedId, item->id)
            << name << ", under the pointer " << (under ? under->name : std::string("nothing"));
        EXPECT_TRUE(say->IsVisible() && say->AsText()->GetCharCount(false) > 0) << name;
        // Away again, over the world.
        dialogs().OnMouseMove(GetParam().width / 2, GetParam().height / 3);
        Steps(2);
    }
}

// A HUD button's tooltip, still shown after the press that opened its
// window, is drawn over that window: where the window draws under the
// tooltip's letters, the letters show in their colour.
TEST_P(DialogFitInGame, ATooltipIsDrawnOverTheWindowItsButtonOpened)
{
    client().config.helpAddress = "https://127.0.0.1:1/faq/";
    Steps(40);
    DialogItem* tips = ItemOf("Game", {"ToolTips"});
    ASSERT_NE(tips, nullptr);
    DialogItem* sayItem = tips->FindChild("Say");
    ASSERT_TRUE(tips->AsToolTips() && sayItem && sayItem->AsText());
    DialogText& say = *sayItem->AsText();
    int overlapping = 0;
    for (const char* name : {"OpenInvCrg", "OpenInvInst", "OpenWorldMap", "HeroParams", "RobotParams", "Quests",
                             "Help", "Poll"}) {
        SCOPED_TRACE(name);
        DialogItem* button = ItemOf("Game", {name});
        ASSERT_NE(button, nullptr);
        const DialogRect rect = button->GetScreenRect();
        dialogs().OnMouseMove(static_cast<int32_t>(rect.x + rect.w / 2), static_cast<int32_t>(rect.y + rect.h / 2));
        Steps(2);
        std::set<std::string> before;
        for (const auto& [dialog, info] : dialogs().GetDialogs()) {
            if (info->openRoot)
                before.insert(dialog);
        }
        Click(*button);
        Steps(3);
        DialogItem* window = nullptr;
        std::string opened;
        for (const auto& [dialog, info] : dialogs().GetDialogs()) {
            if (info->openRoot && before.count(dialog) == 0) {
                window = info->openRoot;
                opened = dialog;
            }
        }
        ASSERT_NE(window, nullptr) << "no window opened";
        ASSERT_EQ(tips->AsToolTips()->describedId, button->id);

        // The letters drawn alone, the window drawn alone, then everything.
        Framed().onlyText = &say;
        const std::vector<uint8_t> letters = DrawOver(kClearMagenta);
        Framed().onlyText = nullptr;
        Framed().onlyRoot = window->id;
        const std::vector<uint8_t> windowAlone = DrawOver(kClearMagenta);
        Framed().onlyRoot = 0;
        const std::vector<uint8_t> all = Draw();
        int under = 0;
        int shown = 0;
        for (size_t at = 0; at + 3 < all.size(); at += 4) {
            if (!SameColour(&letters[at], say.GetTextColor()) || SameColour(&windowAlone[at], kClearMagenta))
                continue;
            ++under;
            shown += SameColour(&all[at], say.GetTextColor()) ? 1 : 0;
        }
        if (under > 0) {
            ++overlapping;
            Save(all, "tooltip-over-" + opened);
            EXPECT_GE(shown, under * 9 / 10) << "of the letters over " << opened;
        }
        // The parameter panels slide out before they close.
        button->AsButton()->Click(false);
        EXPECT_TRUE(FramesUntil([&] { return !dialogs().IsOpen(opened); }));
        dialogs().OnMouseMove(GetParam().width / 2, GetParam().height / 3);
        Steps(2);
    }
    EXPECT_GT(overlapping, 0);
}

// The robot's values start in one column: the lines whose text begins with
// a blank and the plain ones alike.
TEST_P(DialogFitInGame, TheRobotPanelsValuesStartInOneColumn)
{
    ASSERT_TRUE(dialogs().OpenDialog("ParamsRobot"));
    Steps(40);
    int left = -1;
    for (const char* name : {"Health", "Capacity", "Speed", "Armour", "Shield", "Power", "Energy"}) {
        DialogItem* item = ItemOf("ParamsRobot", {"MainPanel", name});
        ASSERT_TRUE(item && item->AsText()) << name;
        const PixelBox glyphs = GlyphBox(*item->AsText());
        ASSERT_FALSE(glyphs.Empty()) << name;
        if (left < 0)
            left = glyphs.left;
        EXPECT_NEAR(glyphs.left, left, 1) << name << " \"" << item->AsText()->GetShownText() << "\"";
    }
}

// The same player with the interface in Russian.
class DialogFitInRussian : public DialogFitInGame {
protected:
    std::string Language() const override { return "ru"; }
};

// The fixed texts read exactly as they were given in Russian, formats
// filled in, where a Russian player meets them: the chat at the game's
// entry, the hero's values, the premium terms and prices, the polls.
TEST_P(DialogFitInRussian, TheFixedTextsReadAsGiven)
{
    Steps(2);
    Draw();
    EXPECT_NE(DrawnTexts("Game").find("Страховка: 0 %\n"), std::string::npos) << DrawnTexts("Game");

    const auto expectDrawn = [&](const std::string& dialog, const std::vector<std::string>& lines) {
        SCOPED_TRACE(dialog);
        ASSERT_TRUE(dialogs().OpenDialog(dialog));
        Steps(40);
        Draw();
        const std::string drawn = DrawnTexts(dialog);
        for (const std::string& line : lines)
            EXPECT_NE(drawn.find(line), std::string::npos) << "\"" << line << "\" is not in\n" << drawn;
        dialogs().CloseDialog(dialog);
        Steps(1);
    };
    // 3.5e9 experience of 4.2e9, and a year of premium time.
    expectDrawn("ParamsHero", {"3500млн [4200млн]", "дней: 365\n"});
    expectDrawn("PremiumAccount", {"На 1 день (24 часа)\n", "На 3 дня (72 часа)\n", "На неделю (7 дней)\n",
                                   "На месяц (30 дней)\n", "На пол года (180 дней)\n", "На год (360 дней)\n",
                                   "35 реглов\n", "3300 реглов\n"});
    expectDrawn("Poll", {"Выберите категорию голосования"});
}

// The rest of the fixed texts where a Russian player meets them in game: a
// poll's page and its answers' headers, the chat's answer to the GM unlock
// command, and the names and counters over robots in the world.
TEST_P(DialogFitInRussian, ThePollsTheGmLineAndTheRobotsReadAsGiven)
{
    // A wreck that can be restored, and a robot of players with upgrade
    // counters, beside the player's robot.
    constexpr uint32_t kWreck = 8;
    constexpr uint32_t kRider = 9;
    constexpr uint32_t kWreckPrototype = 1304;
    SendBytes(game::testing::Created(kWreck, kWreckPrototype, [&](netkit::BitStream& out) {
        game::testing::WriteRobotState(out, "Hulk", At(kRobotCellX + 1, kRobotCellY + 1), 0, 0);
    }));
    const game::testing::NamedValues counters{{StringHash("use_max_upgrade_health"), 1},
                                              {StringHash("use_max_upgrade_speed"), 2},
                                              {StringHash("use_max_upgrade_armour"), 3},
                                              {StringHash("use_max_upgrade_shield"), 4},
                                              {StringHash("use_max_upgrade_hero_defence"), 5}};
    SendBytes(game::testing::Created(kRider, game::testing::kScout, [&](netkit::BitStream& out) {
        game::testing::WriteRobotState(out, "Rider", At(kRobotCellX - 1, kRobotCellY), 0, 100, counters);
    }));
    ASSERT_TRUE(Settle());
    const auto overlayOf = [&](uint32_t id) -> const RobotOverlay* {
        auto* robot = dynamic_cast<Robot*>(Find(id));
        if (!robot)
            return nullptr;
        client().interface.hoveredEntity = robot->GetHandle();
        Steps(2);
        Draw();
        robot->UpdateOverlay(0);
        return robot->GetOverlay();
    };
    const RobotOverlay* wreck = overlayOf(kWreck);
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->GetNameText(), "Hulk РАЗРУШЕНО");
    const RobotOverlay* rider = overlayOf(kRider);
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->GetCountersText(), " Х1С2Б3П4З5");
    client().interface.hoveredEntity = 0;

    // The GM unlock command typed into the chat with the robot's own name.
    DialogItem* field = ItemOf("Game", {"Chat", "Message"});
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->AsTextField(), nullptr);
    field->AsTextField()->SetText("/unlockgmcommand Scout");
    Click(*ItemOf("Game", {"Chat", "Send"}));
    Steps(2);
    Draw();
    EXPECT_NE(DrawnTexts("Game").find("Функции ГМа разблокированы"), std::string::npos) << DrawnTexts("Game");

    // A poll: its category's page, then its answers under their headers
    // and its owners.
    ASSERT_TRUE(dialogs().OpenDialog("Poll"));
    Steps(2);
    PollsMessage list;
    list.list = {{"Дороги", "Город"}};
    list.listToken = 9;
    Send(list);
    ASSERT_TRUE(Settle());
    auto* rows = dynamic_cast<DialogList*>(ItemOf("Poll", {"ContentList"}));
    game::testing::PressRow(rows, 0);
    Steps(2);
    Draw();
    EXPECT_NE(DrawnTexts("Poll").find("Выберите голосование\n"), std::string::npos) << DrawnTexts("Poll");
    game::testing::PressRow(rows, 0);
    PollsMessage poll;
    poll.kind = 1;
    poll.details.name = "Дороги";
    poll.details.variants = {{"Мостить", 1, 4, 5, false, false}};
    poll.details.ownersFlag = true;
    poll.details.owners = {"Ann"};
    poll.details.pollToken = 11;
    Send(poll);
    ASSERT_TRUE(Settle());
    Steps(2);
    Draw();
    const std::string drawn = DrawnTexts("Poll");
    for (const char* line : {"варианты\n", "голоса\n", "Владельцы:  Ann"})
        EXPECT_NE(drawn.find(line), std::string::npos) << "\"" << line << "\" is not in\n" << drawn;
    dialogs().CloseDialog("Poll");
    Steps(1);
}

// The chat's lines where a Russian player meets them: the answer to the
// administrator unlock command and the line of every system message of the
// server; and on the first of April the jokes over a destroyed robot of the
// wilds.
TEST_P(DialogFitInRussian, TheChatLinesAndTheDamageJokesReadAsGiven)
{
    TypeInChat("/unlockadmincommand Scout");
    Draw();
    EXPECT_NE(DrawnTexts("Game").find("Функции Администратора разблокированы"), std::string::npos)
        << DrawnTexts("Game");

    // Each code's own text, its values filled in; a code without one names
    // itself.
    for (const SystemLine& line : SystemLines()) {
        SCOPED_TRACE(::testing::Message() << "code " << line.code << ", A " << line.a << ": " << line.text);
        if (kDialogFitInGameCodesWithoutText.count(line.code) != 0) {
            EXPECT_EQ(line.text, "message not found '" + std::to_string(line.code) + "'");
            continue;
        }
        if (line.text.empty()) {
            // Only some invitation kinds of these codes have no text.
            EXPECT_NE(kDialogFitInGameCodesByKind.count(line.code), 0u);
            continue;
        }
        EXPECT_TRUE(game::testing::HasCyrillic(line.text));
        EXPECT_EQ(line.text.find("chat_"), std::string::npos);
        EXPECT_FALSE(DialogFitInGameLeavesConversion(line.text));
    }

    EXPECT_EQ(DamageJokes(), kDialogFitInGameRussianJokes);
}

INSTANTIATE_TEST_SUITE_P(DefaultSize, DialogFitInRussian, ::testing::Values(WindowSize{1024, 768}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return SizeName(info.param); });

INSTANTIATE_TEST_SUITE_P(OfferedSizes, DialogFitInGame, ::testing::Values(WindowSize{1024, 768}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return SizeName(info.param); });
