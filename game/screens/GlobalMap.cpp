/*
 * Runs the world map screen and its map view item. Opening the view creates a MapViewState in the
 * item's user pointer, centres the picture on the followed object and keeps its offsets inside the
 * map's limits; closing deletes that state. Drags move the offsets, and ticks send party position
 * requests and end drags left behind. Each frame, Show puts the picture in place and rebuilds the
 * program-wide GlobalMapMarkers list when a redraw is asked for or the pacer fires. It then
 * renders the list's quad commands clipped to the item and turns the view point to the camera.
 */
#include "game/screens/GlobalMap.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Active.h"
#include "game/model/AxisMath.h"
#include "game/model/Entity.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Object.h"
#include "game/model/PrototypesManager.h"
#include "game/model/RobotPrototype.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogToolTips.h"
#include "game/client/Interface.h"
#include "game/ui/WidgetDrawing.h"
#include "game/model/Nation.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/RenderSettings.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/renderer/Renderer.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Both workers answer this screen query with 0 instead of passing it to the default worker.
constexpr intptr_t kQueryDrop = 4;
constexpr float kMapSide = 1024.0f;
constexpr float kWorldUnitsPerMapPixel = 128.0f;
// Rate given to UpdatePacerTick, which decides the marker rebuilds that come without a redraw
// request.
constexpr uint32_t kRebuildsPerSecond = 10;
// Only marks of this type get a quest marker on the map; the tooltip names marks of every type.
constexpr int32_t kQuestMark = 4;
// A party member whose prototype is an item of this kind gets the scanner marker, before any
// nation or status check.
constexpr int32_t kScannerItemKind = 22;
// The boxes around the pointer in which a mark and a party member are named.
constexpr int32_t kMarkBox = 16;
constexpr int32_t kPartyBox = 8;

// The request counter is the program's, as the map is opened and closed
// often; opening starts it again.
uint32_t s_partyTicks = 0;

// Lives with the open map view, in its user pointer.
struct MapViewState {
    // Set by a left press on the view; cleared on release, or by the tick once no mouse button is
    // down.
    bool dragging = false;
    // Shift of the picture from its base, in virtual units; clampOffsets keeps it inside the map's
    // limits.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // The picture's position when the map opened; the picture is kept at base plus offset.
    int32_t baseX = 0;
    int32_t baseY = 0;
    // What a drag moved below one virtual unit, kept for the next step so
    // that slow drags on a scaled interface still move the map.
    float dragRestX = 0.0f;
    float dragRestY = 0.0f;
    // Asks Show for an immediate marker rebuild; it starts true, so the first frame builds the
    // markers.
    bool redraw = true;
    DialogText* title = nullptr;
    // The title last written, so the text is set and laid out again only when the zone or world
    // name changes.
    std::string shownTitle;
    DialogImage* picture = nullptr;
    // Image moved onto the player and turned to the camera's heading on each frame.
    DialogImage* viewPoint = nullptr;
    DialogItem* toolTips = nullptr;
};

// Null before the view opens and after it closes; GetGlobalMapScroll checks the worker before
// calling this.
MapViewState* stateOfGlobalMap(const DialogItem& item)
{
    return static_cast<MapViewState*>(item.userPointer);
}

// The top item of the dialog holding this item, where the named parts are looked up.
DialogItem* rootOf(const DialogItem& item)
{
    return item.manager->FindItem(item.manager->GetRootId(item.id));
}

DialogItem* named(const DialogItem* root, const char* name)
{
    return root ? FindDescendant(*root, name) : nullptr;
}

// The client's interface, or null when there is no client or the interface shows no view.
Interface* gameViewGlobalMap()
{
    Client* client = GlobalClient;
    return client && client->interface.viewMode != Interface::kViewNone ? &client->interface : nullptr;
}

Entity* playerRobotGlobalMap()
{
    Interface* view = gameViewGlobalMap();
    return view ? view->GetRobot() : nullptr;
}

World* currentWorld()
{
    WorldManager* worlds = GetWorldManager();
    return worlds ? worlds->GetCurrentWorld() : nullptr;
}

// The robot's world, else the current one.
World* mapWorld(const Entity* robot)
{
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    return world ? world : currentWorld();
}

// Only an object has a position. Anything else, or nothing followed, leaves at unchanged and
// returns false, which skips the centring on open and the whole of Show.
bool followedPosition(engine::Vec3& at)
{
    Interface* view = gameViewGlobalMap();
    const Entity* followed = view ? view->GetFollowedObject() : nullptr;
    if (!followed || !followed->IsObject())
        return false;
    at = static_cast<const Object*>(followed)->GetPosition();
    return true;
}

// Same nation, or the own nation's relation to theirs equals 2; any other relation, or an unknown
// own nation, counts as hostile.
bool friendlyNation(const Entity& robot, int32_t theirs)
{
    const auto own = static_cast<int32_t>(robot.GetParam(Active::kParamNation));
    if (own == theirs)
        return true;
    const Nation* nation = GetNation(own);
    return nation && nation->GetRelation(theirs) == 2;
}

// The map point of a world point on the picture's current corner.
engine::Vec2 pointOnScreen(const DialogImage& picture, const GlobalMapInfo& map, float x, float y)
{
    // GlobalMapPoint gives the point relative to the picture's corner; adding the picture's
    // position gives dialog coordinates.
    const engine::Vec2 point = GlobalMapPoint(map, static_cast<float>(picture.w), static_cast<float>(picture.h), x, y);
    return {static_cast<float>(picture.x) + point.x, static_cast<float>(picture.y) + point.y};
}

// The limit rectangle covers the visible area: an edge of the limit that
// lies inside the area pulls the picture back, the right and bottom edges
// last.
void clampOffsets(MapViewState& s, const GlobalMapInfo& map)
{
    // Without a viewport there is no visible area to cover, so the offsets stay as they are.
    if (!s.picture || !s.picture->viewport)
        return;
    const DialogRect& visible = s.picture->viewport->ui;
    const auto left = static_cast<int32_t>(visible.x);
    const auto top = static_cast<int32_t>(visible.y);
    const auto right = static_cast<int32_t>(visible.x + visible.w);
    const auto bottom = static_cast<int32_t>(visible.y + visible.h);
    // Example: visible left 100, baseX 100, limitX1 20, offsetX 0 gives 100 < 120, so offsetX
    // becomes -20. With right 600 and limitX2 400, the test 600 >= 100 + 400 - 20 then sets
    // offsetX to 100, because the right edge wins when the limits are narrower than the area.
    if (left < s.baseX + s.offsetX + map.limitX1)
        s.offsetX = left - s.baseX - map.limitX1;
    if (right >= s.baseX + map.limitX2 + s.offsetX)
        s.offsetX = right - s.baseX - map.limitX2;
    if (top < s.baseY + s.offsetY + map.limitY1)
        s.offsetY = top - s.baseY - map.limitY1;
    if (bottom >= s.baseY + map.limitY2 + s.offsetY)
        s.offsetY = bottom - s.baseY - map.limitY2;
}

void placePicture(MapViewState& s)
{
    if (!s.picture)
        return;
    // MoveBy gets only the difference from the picture's current place, so a second call with no
    // change in offset moves nothing.
    const int32_t dx = s.baseX + s.offsetX - s.picture->x;
    const int32_t dy = s.baseY + s.offsetY - s.picture->y;
    // The visible area stays where the layout put it.
    if (dx != 0 || dy != 0)
        s.picture->MoveBy(dx, dy, false);
}

// Passes the event code together with this item's id, so the tooltips know which item the pointer
// is over.
void tellToolTips(MapViewState& s, const DialogItem& item, intptr_t code)
{
    PassPointerToToolTips(s.toolTips, code, item.id);
}

void openGlobalMap(DialogItem& item)
{
    // Any state from an earlier open is deleted and replaced by a fresh one.
    delete stateOfGlobalMap(item);
    auto* s = new MapViewState;
    item.userPointer = s;
    // The counter starts at 0, so the first tick sends a party position request at once when a
    // period is set.
    s_partyTicks = 0;
    const DialogItem* root = rootOf(item);
    DialogItem* title = named(root, "MapTitle");
    DialogItem* picture = named(root, "MapImage");
    DialogItem* viewPoint = named(root, "ViewPoint");
    s->title = title ? title->AsText() : nullptr;
    s->picture = picture ? picture->AsImage() : nullptr;
    s->viewPoint = viewPoint ? viewPoint->AsImage() : nullptr;
    s->toolTips = named(root, "ToolTips");
    Entity* robot = playerRobotGlobalMap();
    World* world = mapWorld(robot);
    // Without robot, world or picture the state stays with zero offsets and no sprite, and Show
    // draws nothing.
    if (!robot || !world || !s->picture)
        return;
    const GlobalMapInfo& map = world->GetGlobalMap();
    s->picture->SetSprite(map.mapFolder);
    // Base is read before any offset is applied, so it is the picture's layout position.
    s->baseX = s->picture->x;
    s->baseY = s->picture->y;
    engine::Vec3 at;
    if (followedPosition(at)) {
        const engine::Vec2 point = GlobalMapPoint(map, static_cast<float>(s->picture->w),
                                                  static_cast<float>(s->picture->h), at.x, at.y);
        // Centres the followed point: a 512-wide picture with the point at 300 gives offsetX = 256
        // - 300 = -44, which the clamp may still change.
        s->offsetX = static_cast<int32_t>(static_cast<float>(s->picture->w) / 2.0f - point.x);
        s->offsetY = static_cast<int32_t>(static_cast<float>(s->picture->h) / 2.0f - point.y);
    }
    clampOffsets(*s, map);
    placePicture(*s);
}

void tickGlobalMap(DialogItem& item, MapViewState& s)
{
    // The old value is tested, so requests go out on ticks 0, period, 2 × period and so on.
    const uint32_t old = s_partyTicks++;
    WorldManager* worlds = GetWorldManager();
    // No world manager means a period of 0, and then no requests are sent.
    const uint32_t period = worlds ? PartyRequestTicks(worlds->GetGameSettings().partyPositionUpdateTime) : 0;
    if (period != 0 && old % period == 0)
        SendPositionInParty();
    // A button let go outside the map ends the drag here.
    if (s.dragging && item.manager->leftDownTime == 0 && item.manager->rightDownTime == 0) {
        s.dragging = false;
        tellToolTips(s, item, kEventPointerEntered);
        s.redraw = true;
    }
}

// Pointer moves come in screen pixels and are divided by the interface scale. With scale 2, two
// one-pixel moves give 0.5 each: the first moves nothing and carries 0.5, and the second reaches
// 1.0 and moves the map one unit.
void drag(MapViewState& s, const PointerEvent* pointer, float scale)
{
    // A zero, negative or NaN scale ignores the move.
    if (!pointer || !(scale > 0.0f))
        return;
    const float dx = pointer->first / scale + s.dragRestX;
    const float dy = pointer->second / scale + s.dragRestY;
    // An infinite or NaN sum drops the carried rest as well as the move.
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        s.dragRestX = 0.0f;
        s.dragRestY = 0.0f;
        return;
    }
    // The cast truncates toward zero, so a leftward drag carries a negative rest.
    const auto wholeX = static_cast<int32_t>(dx);
    const auto wholeY = static_cast<int32_t>(dy);
    s.dragRestX = dx - static_cast<float>(wholeX);
    s.dragRestY = dy - static_cast<float>(wholeY);
    s.offsetX += wholeX;
    s.offsetY += wholeY;
    if (World* world = mapWorld(playerRobotGlobalMap()))
        clampOffsets(s, world->GetGlobalMap());
    placePicture(s);
    s.redraw = true;
}

// Colour for a party member's name: hostile members take the pirate colour and others go by status
// 0 to 3. Any other status takes the clean colour, and there is white without a client.
engine::Color4F crimeColour(int32_t status, bool hostile)
{
    Client* client = GlobalClient;
    if (!client)
        return engine::Color4F{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr RenderSettings::Relation kByStatus[4] = {RenderSettings::kRanger, RenderSettings::kClean,
                                                             RenderSettings::kCriminal, RenderSettings::kPirate};
    // Example: status 2 picks kCriminal, status 7 falls back to index 1 (kClean), and hostile
    // overrides both with index 3.
    const size_t index = hostile ? 3 : status >= 0 && status < 4 ? static_cast<size_t>(status) : 1;
    const SettingsColor& c = client->renderSettings.relationColors[static_cast<size_t>(kByStatus[index])];
    // The settings keep alpha first.
    return engine::Color4F{c[1], c[2], c[3], c[0]};
}

// The member's robot prototype name when it has one, else its own name.
std::string memberName(const PartyMarker& member)
{
    // A prototype id of 0 means no prototype, so the member's own name is used.
    if (member.prototypeId != 0) {
        const EntityPrototype* prototype = GetPrototypeById(member.prototypeId);
        if (prototype && prototype->IsA(RobotPrototype::kCode) && !prototype->GetName().empty())
            return prototype->GetName();
    }
    return member.name;
}

// Fills the tooltip with each map mark near the pointer, then each party member near it, one per
// line, members coloured. Returns true when anything was written.
bool writeTooltipGlobalMap(const MapViewState& s, DialogText& text)
{
    Client* client = GlobalClient;
    Entity* robot = playerRobotGlobalMap();
    World* world = mapWorld(robot);
    if (!client || !world || !s.picture)
        return false;
    const GlobalMapInfo& map = world->GetGlobalMap();
    const engine::Vec2& pointer = client->dialogManager.pointerUiPosition;
    const auto px = static_cast<int32_t>(pointer.x);
    const auto py = static_cast<int32_t>(pointer.y);
    // Strict on both sides: with box 16 and the pointer at 100, positions 93 to 107 count, and
    // with box 8, 97 to 103 count.
    auto inBox = [](int32_t at, int32_t centre, int32_t box) {
        return centre - box / 2 < at && at < centre - box / 2 + box;
    };
    // A line break goes only before the second and later entries, so there is no empty first line.
    auto lineBreak = [&text] {
        if (text.GetCharCount(true) > 0)
            text.AppendNewLine();
    };
    for (const GlobalMapInfo::MapMark& mark : map.marks) {
        const engine::Vec2 at = pointOnScreen(*s.picture, map, static_cast<float>(mark.x), static_cast<float>(mark.y));
        if (!inBox(static_cast<int32_t>(at.x), px, kMarkBox) || !inBox(static_cast<int32_t>(at.y), py, kMarkBox))
            continue;
        lineBreak();
        text.AppendReadyText(mark.name);
    }
    for (const PartyMarker& member : client->interface.partyMarkers) {
        const engine::Vec2 at =
            pointOnScreen(*s.picture, map, static_cast<float>(member.x), static_cast<float>(member.y));
        if (!inBox(static_cast<int32_t>(at.x), px, kPartyBox) || !inBox(static_cast<int32_t>(at.y), py, kPartyBox))
            continue;
        lineBreak();
        // Without a robot no member counts as hostile.
        const bool hostile = robot && !friendlyNation(*robot, member.nation);
        text.AppendColor(crimeColour(member.iconKind, hostile));
        text.AppendReadyText(memberName(member));
    }
    return text.GetCharCount(true) > 0;
}

// Marker entry for a party member: scanner items first, then hostile nations as pirate, then
// status 0 to 3. Any other status gives -1, which the rebuild skips.
int32_t memberEntry(const PartyMarker& member, const Entity& robot)
{
    if (member.prototypeId != 0) {
        const EntityPrototype* prototype = GetPrototypeById(member.prototypeId);
        if (prototype && prototype->IsA(ItemPrototype::kCode)
            && static_cast<const ItemPrototype*>(prototype)->GetItemKind() == kScannerItemKind)
            return RenderSettings::kMarkerScaner;
    }
    if (!friendlyNation(robot, member.nation))
        return RenderSettings::kMarkerPlayerPirate;
    static constexpr int32_t kByStatus[4] = {RenderSettings::kMarkerPlayerRanger, RenderSettings::kMarkerPlayerClean,
                                             RenderSettings::kMarkerPlayerCrime, RenderSettings::kMarkerPlayerPirate};
    return member.iconKind >= 0 && member.iconKind < 4 ? kByStatus[member.iconKind] : -1;
}

// A zero size for an entry out of range or when there is no client.
engine::Vec2 markerSize(int32_t entry)
{
    Client* client = GlobalClient;
    if (!client || entry < 0 || entry >= RenderSettings::kMapMarkerCount)
        return {};
    const MapMarkerStyle& style = client->renderSettings.mapMarkers[static_cast<size_t>(entry)];
    return {static_cast<float>(style.width), static_cast<float>(style.height)};
}

// Within the map view item's visible area.
bool addClipped(const DialogItem& mapView, int32_t entry, const engine::Vec2& centre)
{
    const engine::Vec2 size = markerSize(entry);
    // The box is taken from the centre: a 16 × 16 marker at (100, 50) is tested as the box
    // starting at (92, 42).
    const auto left = static_cast<int32_t>(centre.x - size.x / 2.0f);
    const auto top = static_cast<int32_t>(centre.y - size.y / 2.0f);
    if (!mapView.IsInViewport(left, top, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)))
        return true;
    return GlobalMapMarkers::Instance().Add(entry, centre.x, centre.y);
}

// Refills the marker list with the player marker first, then quest marks, then party members, and
// stops at the first full list. The player marker is added without the visible-area test. Its
// caller ensures the picture exists.
void rebuildGlobalMap(DialogItem& mapView, MapViewState& s, const Entity& robot, World& world, const Zone* zone,
             const engine::Vec2& player)
{
    // Cleared first, so a rebuild that stops early is not repeated until the next redraw request
    // or pacer tick.
    s.redraw = false;
    // The zone's name while the player is in a named zone, else the world's name.
    const std::string& title = zone ? zone->name : world.GetWorldName();
    if (s.title && title != s.shownTitle) {
        s.shownTitle = title;
        s.title->SetReadyText(title);
        s.title->Relayout();
    }
    GlobalMapMarkers& markers = GlobalMapMarkers::Instance();
    markers.Clear();
    markers.Add(RenderSettings::kMarkerPlayerClean, player.x, player.y);
    const GlobalMapInfo& map = world.GetGlobalMap();
    for (const GlobalMapInfo::MapMark& mark : map.marks) {
        if (mark.type != kQuestMark)
            continue;
        if (!addClipped(mapView, RenderSettings::kMarkerQuest,
                        pointOnScreen(*s.picture, map, static_cast<float>(mark.x), static_cast<float>(mark.y))))
            return;
    }
    // Without a client the party members are skipped.
    Client* client = GlobalClient;
    if (!client)
        return;
    for (const PartyMarker& member : client->interface.partyMarkers) {
        const int32_t entry = memberEntry(member, robot);
        if (entry < 0)
            continue;
        if (!addClipped(mapView, entry,
                        pointOnScreen(*s.picture, map, static_cast<float>(member.x), static_cast<float>(member.y))))
            return;
    }
}

// Moves the image so its centre lies on the player point, then sets its angle from the camera's
// normalised right vector. Right along +y gives 270 degrees, along -y gives 90, and along +x gives
// 360.
void turnViewPoint(DialogImage& viewPoint, const engine::Vec2& player, const ViewCamera& camera)
{
    const int32_t dx = static_cast<int32_t>(player.x - static_cast<float>(viewPoint.w) / 2.0f) - viewPoint.x;
    const int32_t dy = static_cast<int32_t>(player.y - static_cast<float>(viewPoint.h) / 2.0f) - viewPoint.y;
    if (dx != 0 || dy != 0)
        viewPoint.MoveBy(dx, dy, false);
    engine::Vec3 right(camera.right[0], camera.right[1], camera.right[2]);
    NormalizeVec3(right);
    // The clamp keeps acos defined when rounding puts x slightly beyond ±1.
    const float degrees = std::acos(std::fmax(-1.0f, std::fmin(1.0f, right.x))) * 180.0f / static_cast<float>(M_PI);
    viewPoint.angle = right.y >= 0.0f ? 360.0f - degrees : degrees;
    viewPoint.Invalidate();
}

} // namespace

// Example: centerX 512 and x 12800 give 512 + 100 = 612 map pixels, and on a picture 512 wide that
// is 306. centerY 512 and y 12800 give 412, which is 206.
engine::Vec2 GlobalMapPoint(const GlobalMapInfo& map, float pictureWidth, float pictureHeight, float x, float y)
{
    return {(static_cast<float>(map.centerX) + x / kWorldUnitsPerMapPixel) * (pictureWidth / kMapSide),
            (static_cast<float>(map.centerY) - y / kWorldUnitsPerMapPixel) * (pictureHeight / kMapSide)};
}

uint32_t PartyRequestTicks(float periodMs)
{
    // A negative or broken period counts as none.
    if (!(periodMs >= 1.0f))
        return 0;
    // Periods past the uint32_t range are held at its top instead of overflowing the cast. Periods
    // below 1 ms, such as 0.5, also give 0.
    const uint32_t ms = periodMs >= 4294967295.0f ? 4294967295u : static_cast<uint32_t>(periodMs);
    return MsToTicks(ms);
}

// Created on first use and kept for the life of the program.
GlobalMapMarkers& GlobalMapMarkers::Instance()
{
    static GlobalMapMarkers s_markers;
    return s_markers;
}

GlobalMapMarkers::GlobalMapMarkers()
{
    // Room for kRoom entries is made up front, so filling the lists up to the limit does not
    // reallocate them.
    _markers.reserve(kRoom);
    _commands.reserve(kRoom);
}

void GlobalMapMarkers::Clear()
{
    _markers.clear();
    _commands.clear();
}

bool GlobalMapMarkers::Add(int32_t entry, float x, float y)
{
    // The limit counts markers, not commands, so a marker kept without a command still uses room.
    if (_markers.size() >= kRoom)
        return false;
    _markers.push_back({entry, x, y});
    Client* client = GlobalClient;
    // No client, an unknown entry or no render context keeps the marker without a draw command and
    // still reports success.
    if (!client || entry < 0 || entry >= RenderSettings::kMapMarkerCount || !HasRenderContext())
        return true;
    MapMarkerStyle& style = client->renderSettings.mapMarkers[static_cast<size_t>(entry)];
    const auto w = static_cast<float>(style.width);
    const auto h = static_cast<float>(style.height);
    // The entry's one image is moved to this marker's box before Draw fills the command, so
    // markers of the same entry each get their own command.
    style.image.SetDialogRect(client->dialogManager, x - w / 2.0f, y - h / 2.0f, w, h);
    engine::QuadCommand command;
    if (style.image.Draw(command))
        _commands.push_back(command);
    return true;
}

bool GetGlobalMapScroll(const DialogItem& mapView, GlobalMapScroll& scroll)
{
    // The worker check stops another item's user pointer from being read as map state.
    const MapViewState* s = mapView.worker == Item_GlobalMapView ? stateOfGlobalMap(mapView) : nullptr;
    if (!s)
        return false;
    scroll = {s->offsetX, s->offsetY, s->baseX, s->baseY, s->dragging};
    return true;
}

int32_t Menu_GlobalMap(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Only the screen's top item, which has no parent, handles these events; child items go
    // straight to the default worker.
    if (item->parentId == 0) {
        // The game keys keep working while the map is open; Escape closes it
        // through the button that holds that key.
        if (event == kEventKeyDown && a != kDialogKeyEscape)
            PassKeyToGame(*item->manager, a, p);
        if (event == kEventScreenQuery && a == kQueryDrop)
            return 0;
        // Keeps the Game panel's map button checked while the map is open.
        if (event == kEventOpened || event == kEventClosing)
            SetDialogButtonChecked(*item->manager, "Game", "OpenWorldMap", event == kEventOpened);
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Item_GlobalMapView(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Read before the switch; on opening, openGlobalMap replaces this state, and s is not used
    // after that.
    MapViewState* s = stateOfGlobalMap(*item);
    switch (event) {
    case kEventOpened:
        openGlobalMap(*item);
        break;
    case kEventClosing:
        // Deleting a null state does nothing, so a close without an open only clears the pointer.
        delete s;
        item->userPointer = nullptr;
        break;
    case kEventTick:
        if (s)
            tickGlobalMap(*item, *s);
        break;
    case kEventLeftDown:
        if (s) {
            // A press starts a drag with no carried rest and tells the tooltips the pointer left.
            s->dragging = true;
            s->dragRestX = 0.0f;
            s->dragRestY = 0.0f;
            tellToolTips(*s, *item, kEventPointerLeft);
        }
        break;
    case kEventLeftUp:
        if (s) {
            s->dragging = false;
            tellToolTips(*s, *item, kEventPointerEntered);
            // Asks for a rebuild so the markers follow the new scroll.
            s->redraw = true;
        }
        break;
    case kEventPointerMoved:
        if (!s)
            break;
        if (s->dragging) {
            drag(*s, reinterpret_cast<const PointerEvent*>(a), item->manager->GetScale());
        } else {
            // Asked again at the new place.
            if (DialogToolTips* tips = s->toolTips ? s->toolTips->AsToolTips() : nullptr)
                tips->describedId = 0;
            tellToolTips(*s, *item, kEventPointerEntered);
        }
        break;
    case kEventPointerEntered:
    case kEventPointerLeft:
        if (s)
            tellToolTips(*s, *item, static_cast<intptr_t>(event));
        break;
    case kEventTooltipQuery:
        // Only a query for this item is answered: kHandled when writeTooltipGlobalMap wrote
        // something, else 0.
        if (p == item->id) {
            auto* text = reinterpret_cast<DialogText*>(a);
            return s && text && writeTooltipGlobalMap(*s, *text) ? kHandled : 0;
        }
        break;
    case kEventScreenQuery:
        if (a == kQueryDrop)
            return 0;
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// Draws the map's markers and view point each frame. It does nothing without state, client, robot,
// world, picture or a followed object.
void Item_GlobalMapView_Show(DialogItem* item)
{
    MapViewState* s = stateOfGlobalMap(*item);
    Client* client = GlobalClient;
    Entity* robot = playerRobotGlobalMap();
    World* world = mapWorld(robot);
    engine::Vec3 at;
    if (!s || !client || !robot || !world || !s->picture || !followedPosition(at))
        return;
    // The picture goes back to base plus offset before any point is worked out from its corner.
    placePicture(*s);
    const engine::Vec2 player = pointOnScreen(*s->picture, world->GetGlobalMap(), at.x, at.y);
    const Zone* zone = world->GetZones().FindNamedZone(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
    GlobalMapMarkers& markers = GlobalMapMarkers::Instance();
    const bool paced =
        UpdatePacerTick(markers.GetPacer(), kRebuildsPerSecond, static_cast<uint32_t>(client->GetClientTime()));
    if (s->redraw || paced)
        rebuildGlobalMap(*item, *s, *robot, *world, zone, player);
    // Between rebuilds the commands from the last rebuild are drawn again.
    if (engine::Renderer* renderer = GetRendererCached(); renderer && !markers.GetCommands().empty()) {
        // The clip object lives only for this block around the render.
        ItemClip clip(*item);
        for (engine::QuadCommand& command : markers.GetCommands())
            renderer->addCommand(&command);
        renderer->render();
    }
    if (s->viewPoint)
        turnViewPoint(*s->viewPoint, player, client->interface.camera);
}
