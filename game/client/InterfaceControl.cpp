// The player's control of the robot in the world view: pointer and keys,
// move orders over the layer grid, targets, weapons and their markers, and
// the view camera that follows the robot.

#include "game/client/Interface.h"

#include "game/client/Client.h"
#include "game/client/ClientScreens.h"
#include "game/client/RequestSenders.h"
#include "game/base/MotionHelpers.h"
#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/AxisMath.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Kind.h"
#include "game/model/Object.h"
#include "game/model/ObjectPrototype.h"
#include "game/client/ObserverInterface.h"
#include "game/model/Person.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/world/Clan.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/model/Nation.h"
#include "game/render3d/ToolkitMath.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/base/EventKeyboard.h"
#include "engine/math/Vec2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Key = engine::EventKeyboard::KeyCode;

// A left release counts as a click only when it comes within 300 ms of its press; OnWorldMouse
// compares the client times. A press that outlasts 300 ms but not 350 ms is neither a click nor a
// long press.
constexpr int32_t kClickMs = 300;
// Once a press has lasted more than 350 ms, UpdatePressAndAim opens the robot menu if the pointer
// has moved at most 10 pixels on each axis since the press. Otherwise it starts a camera drag.
constexpr int32_t kLongPressMs = 350;
constexpr float kLongPressSlack = 10.0f;
// Each wheel notch or PgUp/PgDn key press zooms the view camera by this step. Wheel back and PgUp
// pass it negated.
constexpr float kZoomStep = 20.0f;
// FollowMoveTarget runs at most once every 500 ms. It aims for a point 400 short of the followed
// robot, on the player's side.
constexpr int32_t kFollowPeriodMs = 500;
constexpr float kFollowDistance = 400.0f;
// Automatic weapon choice runs at most every 50 ms. Auto-aim picks a target at most every 1000 ms,
// and only while the robot walked within the last 60000 ms.
constexpr int32_t kFirePeriodMs = 50;
constexpr int32_t kAutoAimPeriodMs = 1000;
constexpr int32_t kAutoAimIdleMs = 60000;
// Holding A toggles auto-aim once its repeats run past 1000 ms after the reference. The reference
// is then pushed 5000 ms ahead, so the next toggle needs more than 6000 ms of further repeats.
constexpr int32_t kAutoAimHoldMs = 1000;
constexpr int32_t kAutoAimRearmMs = 5000;
// The attack approach keeps this margin inside a weapon's reach or outside its minimum. Auto-aim
// also searches out to the first weapon's reach minus this margin.
constexpr float kApproachMargin = 300.0f;
// A point beyond this many units from the origin on x or y is treated as having no grid cell, so
// MoveToPoint stops the robot instead.
constexpr float kWorldLimit = 65136.0f;
// These are the search sizes passed to FindFreeCellNear: 32 for attack approaches and following,
// 10 when a route finds no path.
constexpr int32_t kFreeCellSearch = 32;
constexpr int32_t kRouteFreeCellSearch = 10;
// A unit that is not to be picked, clicked or aimed at.
constexpr uint32_t kFlagHidden = 0x400;
// Only prototypes with this flag count for IsInReach and FindNearestReachable.
constexpr uint32_t kFlagInteractive = 0x100;
// Auto-aim skips a unit with this prototype flag when its display name equals the player's
// robot's.
constexpr uint32_t kFlagPirateShape = 0x200;
// A layer-grid cell with this bit under the player's robot makes IsHostile answer true for every
// unit.
constexpr uint32_t kCellPvp = 0x10;
// Marker prototypes: a route point, a click, a hostile click.
constexpr int64_t kRouteMarker = 131;
constexpr int64_t kClickMarker = 1644;
constexpr int64_t kHostileMarker = 132;
// SetRouteTarget makes a person stand only when its current action has this kind.
constexpr int32_t kActionWalk = 7;
// These parameter indices are read through GetParam or ApplyModifiers. Durability at 0 or below
// excludes a unit from auto-aim, and the energy parameter must cover a weapon's energy cost.
constexpr int kParamDurability = 2;
constexpr int kControlParamEnergy = 8;
// WalkRoute refuses to step while the carried value exceeds the larger of the two capacity values.
constexpr int kParamCarried = 25;
constexpr int kParamCapacity1 = 23;
constexpr int kParamCapacity2 = 24;
// These weapon parameters are read with all modifiers applied. A weapon fires only at distances in
// [minimum, reach).
constexpr int kControlParamWeaponMinimum = 37;
constexpr int kControlParamWeaponReach = 38;
constexpr int kParamWeaponEnergy = 43;
// Slot 8 is weaponToFire 1 and slot 9 is weaponToFire 2. When both can fire, slot 8 is tried first
// and wins.
constexpr size_t kWeaponSlot1 = 8;
constexpr size_t kWeaponSlot2 = 9;
// While this key is held, IsHostile inverts its nation, crime and clan verdict. The PvP zone rule
// still applies afterwards.
constexpr int32_t kControlKeyGrave = 123;
// These values are compared with the key codes OnKey receives for key-down events. Only A also has
// meaning on repeats.
constexpr int32_t kKeyA = 124;
constexpr int32_t kKeyD = 127;
constexpr int32_t kKeyN = 137;
constexpr int32_t kKeyT = 143;
constexpr int32_t kKeyX = 147;
constexpr int32_t kKeyZ = 149;
constexpr int32_t kKey1 = 77;
constexpr int32_t kKey2 = 78;
constexpr int32_t kKey3 = 79;
constexpr int32_t kKey4 = 80;
constexpr int32_t kKeyOpenBracket = 119;
constexpr int32_t kKeyCloseBracket = 121;
// The container states of the world control.
constexpr int32_t kContainerStateAttached = 1;
constexpr int32_t kContainerStateNone = 3;
// Code of the world view's screen query: open the container of this object.
constexpr intptr_t kQueryUseObject = 19;

// Set at the first repeat of A ever seen.
int32_t s_autoAimReference = 0;
// Both statics are at file scope: they are shared by every Interface and survive Reset. Only the
// first A repeat ever sets the reference; later ones move it only when auto-aim toggles.
bool s_autoAimReferenceSet = false;

// GlobalClient may be null, and every helper below falls back to a neutral answer instead of
// failing.
Client* client()
{
    return GlobalClient;
}

// Null without a client; callers then use the pointer event or skip dialog work.
DialogManager* controlDialogs()
{
    return GlobalClient ? &GlobalClient->dialogManager : nullptr;
}

// The client time in ms, or 0 without a client. All press, fire and follow timers compare against
// it.
int32_t controlClientTime()
{
    return GlobalClient ? GlobalClient->GetClientTime() : 0;
}

// World mouse and key input is handled only while the client's receive mode is 1.
bool receivesEverything()
{
    return GlobalClient && GlobalClient->receiveMode == 1;
}

// A key counts as held only when a dialog manager exists and its key repeat reports it.
bool isHeld(int32_t key)
{
    DialogManager* manager = controlDialogs();
    return manager && manager->GetKeyRepeat().IsHeld(key);
}

bool ctrlHeld()
{
    return isHeld(static_cast<int32_t>(Key::KEY_LEFT_CTRL)) || isHeld(static_cast<int32_t>(Key::KEY_RIGHT_CTRL));
}

bool altHeld()
{
    return isHeld(static_cast<int32_t>(Key::KEY_LEFT_ALT)) || isHeld(static_cast<int32_t>(Key::KEY_RIGHT_ALT));
}

// A nonzero down time of either button means a button is down. Orbit ends only when both are up.
bool pointerButtonHeld()
{
    DialogManager* manager = controlDialogs();
    return manager && (manager->leftDownTime != 0 || manager->rightDownTime != 0);
}

// False for an entity without a prototype, so such units are never hidden, interactive or
// pirate-shaped here.
bool prototypeHas(const Entity& entity, uint32_t flags)
{
    return entity.GetPrototype() && entity.GetPrototype()->HasFlags(flags);
}

// Null for an unknown handle, a released entity or one that is not a robot. Followed and fired-at
// targets are checked through this every time.
Robot* liveRobot(uint32_t handle)
{
    Entity* entity = GetEntityByHandle(handle);
    return entity && !entity->IsReleased() && entity->IsRobot() ? static_cast<Robot*>(entity) : nullptr;
}

// Non-objects give the origin. Most callers check IsObject before calling.
engine::Vec3 positionOf(const Entity& entity)
{
    return entity.IsObject() ? static_cast<const Object&>(entity).GetPosition() : engine::Vec3();
}

// Height is ignored, so every range test in this file is a horizontal distance.
float distance2D(const engine::Vec3& a, const engine::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Markers stand at a unit's centre height: half the prototype's size in z, or 0 when the prototype
// is not an object prototype.
float halfHeight(const Entity& entity)
{
    const auto* prototype = dynamic_cast<const ObjectPrototype*>(entity.GetPrototype());
    return prototype ? prototype->GetSize().z * 0.5f : 0.0f;
}

int32_t nationOf(const Entity& entity)
{
    return static_cast<int32_t>(entity.GetParam(Active::kParamNation));
}

int32_t clanOf(const Entity& entity)
{
    return static_cast<int32_t>(entity.GetParam(Robot::kParamClan));
}

// Entities that are not robots count as crime status 1, which matches none of the hostile pairs in
// IsHostile.
int32_t crimeOf(const Entity& entity)
{
    return entity.IsRobot() ? static_cast<const Robot&>(entity).GetCrimeStatus() : 1;
}

// Whether the other nation is the nation itself or one of its friends.
bool friendlyNations(int32_t nation, int32_t other)
{
    // A relation value of 2 from the nation's own table counts as friendly. An unknown nation has
    // no friends but itself.
    if (nation == other)
        return true;
    const Nation* own = GetNation(nation);
    return own && own->GetRelation(other) == 2;
}

// The weapon of an equipment slot when it is a live item.
Item* weaponOf(const Entity* robot, size_t slot)
{
    // Null unless the slot holds an unreleased item.
    if (!robot || !robot->IsRobot())
        return nullptr;
    Item* item = static_cast<const Robot*>(robot)->GetSlotItem(static_cast<int>(slot));
    return item && !item->IsReleased() && item->IsItem() ? item : nullptr;
}

// Both points are mapped to layer-grid cells and their height is ignored. For example, two points
// 3 units apart on either side of a cell border are in different cells.
bool sameCell(LayerGrid& grid, const engine::Vec3& a, const engine::Vec3& b)
{
    uint16_t ax = 0;
    uint16_t ay = 0;
    uint16_t bx = 0;
    uint16_t by = 0;
    grid.WorldToCell(engine::Vec2(a.x, a.y), ax, ay);
    grid.WorldToCell(engine::Vec2(b.x, b.y), bx, by);
    return ax == bx && ay == by;
}

// The nearest entity in x and y; distances of 1e8 or more never win.
Entity* nearestInList(const std::vector<Object*>& list, const engine::Vec3& point)
{
    // Ties keep the earlier object in the list. An empty list gives null.
    Entity* best = nullptr;
    float bestDistance = 100000000.0f;
    for (Object* object : list) {
        const float d = distance2D(object->GetPosition(), point);
        if (d < bestDistance) {
            bestDistance = d;
            best = object;
        }
    }
    return best;
}

// Markers may be entities of the world's own table: their handles are
// resolved in the current world.
Entity* markerOf(uint32_t handle)
{
    // Null when there is no current world, the handle does not resolve there, or the marker was
    // released. Stale handles in the marker lists are therefore skipped.
    WorldManager* worlds = GetWorldManager();
    World* world = worlds ? worlds->GetCurrentWorld() : nullptr;
    Entity* marker = world ? ResolveEntityHandle(handle, world) : nullptr;
    return marker && !marker->IsReleased() ? marker : nullptr;
}

// The eye, and where the ray from it through the ground point under the
// pointer (at the robot's height) meets the terrain; false when it misses.
bool terrainUnderPointer(const ViewCamera& camera, const Entity& robot, engine::Vec3& eye, engine::Vec3& hit)
{
    // The pointer is first cast onto a flat plane at the robot's absolute height, which gives only
    // a direction from the eye. The true hit is where that ray meets the terrain, and a return of
    // 0 from IntersectRay counts as a miss.
    DialogManager* manager = controlDialogs();
    const Client* owner = client();
    World* world = World::From(robot.GetWorld());
    if (!manager || !owner || !world || !robot.IsObject())
        return false;
    const float height = static_cast<const Object&>(robot).GetAbsolutePosition().z;
    engine::Vec3 ground;
    if (!camera.ScreenToGround(owner->screenWidth, owner->screenHeight,
                               static_cast<int32_t>(manager->pointerWindowPosition.x),
                               static_cast<int32_t>(manager->pointerWindowPosition.y), height, ground))
        return false;
    eye = engine::Vec3(camera.eye[0], camera.eye[1], camera.eye[2]);
    engine::Vec3 ray = ground - eye;
    NormalizeVec3(ray);
    return world->GetTerrain().IntersectRay(eye, ray, hit) != 0.0f;
}

// Each marker draws itself with the world view's matrix.
void drawMarkers(const std::vector<uint32_t>& markers, const float* view, bool cameraMoved)
{
    // Markers whose handles no longer resolve are skipped rather than removed; removal happens
    // only through RemoveLastClickMarker and DeleteRouteMarkers.
    for (const uint32_t handle : markers)
        if (Entity* marker = markerOf(handle))
            marker->PrepareRender(view, cameraMoved, false);
}

void setStay(Entity* robot)
{
    // Only persons have actions. Other robots are left as they are.
    if (robot && robot->IsA(Kind::kPerson))
        static_cast<Person*>(robot)->SetActionKind(PersonAction::kStand);
}

// The localised text is shown as it stands, never as a format.
void printSystem(Interface& gameInterface, const char* key)
{
    // Without a dialog manager the key itself is printed.
    DialogManager* manager = controlDialogs();
    gameInterface.PrintSystem("%s", manager ? manager->GetLocalization().Get(key).c_str() : key);
}

} // namespace

// --- camera

Entity* Interface::GetFollowedObject() const
{
    // A contained active robot is followed through its container's handle. If that handle resolves
    // to nothing, the robot itself is followed.
    Entity* robot = GetRobot();
    if (!robot || !robot->IsContained() || !robot->IsA(Kind::kActive))
        return robot;
    Entity* holder = GetEntityByHandle(static_cast<uint32_t>(static_cast<Active*>(robot)->GetPlace().container));
    return holder ? holder : robot;
}

// The projection is rebuilt on each call from the camera record and the toolkit's near and far
// distances; nothing is cached. For example, a 60° field of view with near distance 1 gives top =
// tan 30° ≈ 0.577, and a 1600×900 window gives right ≈ 1.026.
bool Interface::ProjectToScreen(const engine::Vec3& point, float& x, float& y, float& depth) const
{
    const Client* owner = client();
    const float width = owner ? static_cast<float>(owner->screenWidth) : 0.0f;
    const float height = owner ? static_cast<float>(owner->screenHeight) : 0.0f;
    if (width <= 0.0f || height <= 0.0f)
        return false;
    const ToolkitState& toolkit = Toolkit();
    const float nearDistance = toolkit.nearDistance;
    const float top = nearDistance * std::tan(camera.fieldOfView * 0.5f * 0.017453292f);
    const float right = top * width / height;
    float matrix[16];
    // MatrixFrustum and MatrixLookAt multiply into the matrix, so it must start as the identity.
    std::memcpy(matrix, kIdentityMatrix.data(), sizeof matrix);
    MatrixFrustum(matrix, -right, right, -top, top, nearDistance, toolkit.farDistance);
    const float target[3] = {camera.eye[0] + camera.forward[0], camera.eye[1] + camera.forward[1],
                             camera.eye[2] + camera.forward[2]};
    MatrixLookAt(matrix, camera.eye, target, camera.up);
    float clip[4];
    // The matrix is column-major: element (row, column) is at index column * 4 + row.
    for (int row = 0; row < 4; ++row)
        clip[row] = matrix[row] * point.x + matrix[4 + row] * point.y + matrix[8 + row] * point.z + matrix[12 + row];
    // Only w near zero and depth outside [-w, w] are rejected. Points left, right, above or below
    // the window still return true, with coordinates outside the window.
    if (std::fabs(clip[3]) < 0.001f || clip[2] > clip[3] || clip[2] < -clip[3])
        return false;
    x = width * (clip[0] / clip[3] * 0.5f + 0.5f);
    // Window y grows downwards: a normalised y of 1 gives y = 0, the top edge.
    y = height - height * (clip[1] / clip[3] * 0.5f + 0.5f);
    depth = clip[2] / clip[3] * 0.5f + 0.5f;
    return true;
}

void Interface::SetCameraBasis(const ViewCamera& record)
{
    // The x and y velocities are saved before the assignment, because copying the record
    // overwrites all three.
    const float velocity[3] = {camera.velocity[0], camera.velocity[1], 0.0f};
    camera = record;
    std::memcpy(camera.velocity, velocity, sizeof velocity);
}

void Interface::FollowCamera(float dt)
{
    const Entity* followed = GetFollowedObject();
    if (!followed || !followed->IsObject())
        return;
    const engine::Vec3 at = static_cast<const Object*>(followed)->GetAbsolutePosition();
    const float previousHeight = camera.eye[2];
    // x and y snap straight to the point behind the followed object. Only the height is eased, and
    // camera.velocity[2] carries the easing state from frame to frame.
    camera.eye[0] = at.x - camera.forward[0] * ViewCameraDistance;
    camera.eye[1] = at.y - camera.forward[1] * ViewCameraDistance;
    const float height = at.z - camera.forward[2] * ViewCameraDistance;
    camera.eye[2] = SmoothDamp(camera.velocity[2], previousHeight, height, 0.3f, 300.0f, dt);
    // Inside a location there is no terrain floor, so the eased height stands.
    if (viewMode == kViewLocation)
        return;
    const World* world = World::From(followed->GetWorld());
    if (!world)
        return;
    // For example, terrain at 250 under the eye gives a floor of 350, so an eased height of 320 is
    // raised to 350.
    const float floor = world->GetTerrain().GetHeight(camera.eye[0], camera.eye[1]) + 100.0f;
    if (camera.eye[2] < floor)
        camera.eye[2] = floor;
}

void Interface::OrbitCamera(float dx, float dy)
{
    // The turn is applied to a copy so that SetCameraBasis and PlaceEyeBehindFollowed rebuild the
    // eye from the new axes. All velocities are then zeroed, which also stops any height easing in
    // progress.
    ViewCamera turned = camera;
    turned.Orbit(dx, dy);
    SetCameraBasis(turned);
    PlaceEyeBehindFollowed();
    std::fill(std::begin(camera.velocity), std::end(camera.velocity), 0.0f);
}

void Interface::PlaceEyeBehindFollowed()
{
    const Entity* followed = GetFollowedObject();
    if (!followed || !followed->IsObject())
        return;
    const engine::Vec3 at = static_cast<const Object*>(followed)->GetAbsolutePosition();
    camera.eye[0] = at.x - camera.forward[0] * ViewCameraDistance;
    camera.eye[1] = at.y - camera.forward[1] * ViewCameraDistance;
    camera.eye[2] = at.z - camera.forward[2] * ViewCameraDistance;
}

// --- pointer and keys

bool Interface::OnWorldMouse(uint32_t event, const PointerEvent* pointer)
{
    // Returning false here lets other handlers see the event inside a location or when the client
    // does not receive everything.
    if (viewMode == kViewLocation || !receivesEverything())
        return false;
    const int32_t now = controlClientTime();
    switch (event) {
    case kEventLeftDown: {
        // The press point comes from the dialog manager when one exists, so that UpdatePressAndAim
        // compares positions from the same source.
        pressTime = now;
        DialogManager* manager = controlDialogs();
        pressPoint[0] = manager ? manager->pointerWindowPosition.x : (pointer ? pointer->x : 0.0f);
        pressPoint[1] = manager ? manager->pointerWindowPosition.y : (pointer ? pointer->y : 0.0f);
        return true;
    }
    case kEventLeftUp:
        // A press that became a long press was zeroed by UpdatePressAndAim, so now minus 0 exceeds
        // 300 and the release is not a click.
        if (now - pressTime < kClickMs)
            OnClick();
        pressTime = 0;
        // The drag continues while the other button is still down.
        if (!pointerButtonHeld())
            orbit = false;
        return true;
    case kEventRightDown:
        orbit = true;
        return true;
    case kEventRightUp:
        orbit = false;
        return true;
    case kEventPointerMoved:
        // While dragging, the event's first and second values are the drag deltas. Otherwise each
        // move re-picks the hovered robot.
        if (orbit && pointer)
            OrbitCamera(pointer->first, pointer->second);
        else if (!orbit)
            UpdateHover();
        return true;
    case kEventWheelBack:
        // Wheel events without a pointer payload are still consumed but change nothing.
        if (pointer)
            ZoomViewCamera(-kZoomStep);
        return true;
    case kEventWheelForward:
        if (pointer)
            ZoomViewCamera(kZoomStep);
        return true;
    default:
        return false;
    }
}

void Interface::OnClick()
{
    // The hover pick is refreshed so that the click acts on the robot under the pointer now, not
    // the last one picked.
    UpdateHover();
    Entity* unit = GetMarkedEntity();
    Entity* robot = GetRobot();
    // Only another player's robot that is not hidden can be clicked as a unit. The player's own
    // robot is recognised by its server id. With Alt held, the unit's name goes to the chat input
    // instead.
    if (unit && unit->IsRobot() && !prototypeHas(*unit, kFlagHidden)
        && (!robot || unit->GetServerId() != robot->GetServerId())) {
        if (altHeld()) {
            GetClientScreens().OfferHudChatText(unit->GetDisplayName());
            return;
        }
        // A clicked unit becomes only a fire target: the attack target is dropped, and the attack
        // order follows IsHostile, so a friendly click fires only repair weapons.
        SetAttackTarget(nullptr);
        SetFireTarget(unit->GetHandle());
        RemoveLastClickMarker();
        clickPoints.clear();
        engine::Vec3 at = positionOf(*unit);
        at.z += halfHeight(*unit);
        hostileMarker = IsHostile(*unit) ? 1 : 0;
        attackOrder = hostileMarker;
        PlaceClickMarker(at);
    } else if (_container.GetState() == kContainerStateNone && robot) {
        engine::Vec3 eye;
        engine::Vec3 hit;
        if (terrainUnderPointer(camera, *robot, eye, hit)) {
            SetMoveTarget(nullptr);
            MoveToPoint(hit);
        }
    }
    // Every click in the world view takes focus away from the chat input.
    GetClientScreens().UnfocusHudChatInput();
}

bool Interface::OnKey(uint32_t event, int32_t key)
{
    if (viewMode == kViewLocation || !receivesEverything())
        return false;
    // Repeats of PgUp and PgDn zoom like new presses. Among the other keys, only A repeats do
    // anything.
    if (event == kEventKeyRepeat) {
        if (key == static_cast<int32_t>(Key::KEY_PG_UP) || key == static_cast<int32_t>(Key::KEY_PG_DOWN))
            return OnKey(kEventKeyDown, key);
        if (key != kKeyA)
            return false;
        const int32_t now = controlClientTime();
        if (!s_autoAimReferenceSet) {
            s_autoAimReferenceSet = true;
            s_autoAimReference = now;
        }
        if (now - s_autoAimReference > kAutoAimHoldMs) {
            autoAim = autoAim ? 0 : 1;
            printSystem(*this, autoAim ? "interface_auto_aim_enable" : "interface_auto_aim_disable");
            s_autoAimReference = now + kAutoAimRearmMs;
        }
        return true;
    }
    if (event != kEventKeyDown)
        return false;
    ClientSettings* settings = GlobalClient ? &GlobalClient->settings : nullptr;
    switch (key) {
    case static_cast<int32_t>(Key::KEY_PG_UP):
        ZoomViewCamera(-kZoomStep);
        return true;
    case static_cast<int32_t>(Key::KEY_PG_DOWN):
        ZoomViewCamera(kZoomStep);
        return true;
    case static_cast<int32_t>(Key::KEY_SPACE):
        StopMove();
        return true;
    // Weapon keys only choose a weapon when a fire target exists. FireWeapons consumes the choice
    // in the next frame update.
    case kKey1:
    case kKeyOpenBracket:
        if (fireTarget != 0)
            weaponToFire = 1;
        return true;
    case kKey2:
    case kKeyCloseBracket:
        if (fireTarget != 0)
            weaponToFire = 2;
        return true;
    case kKey3:
        if (GlobalClient)
            GlobalClient->SendChatMessage("/cw", 2, 0);
        return true;
    case kKey4:
        autoFire = autoFire ? 0 : 1;
        return true;
    // While auto-aim is on, a press does nothing here, because UpdatePressAndAim already picks a
    // target every second.
    case kKeyA:
        if (!autoAim)
            AutoAimSelectTarget();
        return true;
    case kKeyD:
        // Ctrl+D flips the debug setting, and D alone is consumed without effect. Ctrl+T likewise
        // flips the move type.
        if (ctrlHeld() && settings)
            settings->enableDebug = !settings->enableDebug;
        return true;
    case kKeyN:
        showHeadObjects = showHeadObjects ? 0 : 1;
        if (settings)
            settings->showHeadObjects = showHeadObjects != 0;
        return true;
    case kKeyT:
        if (ctrlHeld())
            ToggleMoveType();
        return true;
    case kKeyX:
        if (settings)
            settings->attackRadius = !settings->attackRadius;
        return true;
    case kKeyZ:
        // Z reports the nearest reachable object to the game view, which is asked to open its
        // container.
        FindNearestReachable(true);
        return true;
    default:
        return false;
    }
}

// --- orders

void Interface::StopHere()
{
    // In speed mode, walkAnswerPending is set only when the walk request was sent. In precise
    // mode, clearing the target makes BuildRoute drop the path and its markers.
    if (speedMoveType) {
        walkAnswerPending = SendRobotWalkTo(0, 0) ? 1 : 0;
    } else {
        routeTarget = engine::Vec3(-1.0f, -1.0f, -1.0f);
        BuildRoute();
    }
}

void Interface::StopMove()
{
    // Unlike StopHere, speed mode sends the stop only outside view state 0. The move target is
    // always dropped.
    if (!speedMoveType) {
        routeTarget = engine::Vec3(-1.0f, -1.0f, -1.0f);
        BuildRoute();
    } else if (viewMode != kViewNone) {
        walkAnswerPending = SendRobotWalkTo(0, 0) ? 1 : 0;
    }
    SetMoveTarget(nullptr);
}

void Interface::SetMoveTarget(Entity* entity)
{
    const uint32_t handle = entity ? entity->GetHandle() : 0;
    // Setting the same nonzero target again keeps its observer. A null entity clears the target
    // and its observer.
    if (handle != 0 && handle == moveTarget)
        return;
    _moveObserver.reset();
    moveTarget = handle;
    if (entity)
        _moveObserver = std::make_unique<ObserverInterface>(entity, *this);
}

void Interface::SetFireTarget(uint32_t handle)
{
    // A handle that resolves to no entity is stored as 0, so a stale handle clears the fire
    // target.
    if (handle != 0 && handle == fireTarget)
        return;
    _fireObserver.reset();
    Entity* entity = GetEntityByHandle(handle);
    fireTarget = entity ? handle : 0;
    if (entity)
        _fireObserver = std::make_unique<ObserverInterface>(entity, *this);
}

void Interface::SetAttackTarget(Entity* entity)
{
    const uint32_t handle = entity ? entity->GetHandle() : 0;
    // Repeating the current attack target does nothing, so the approach move is not sent again.
    if (handle != 0 && handle == attackTarget)
        return;
    _attackObserver.reset();
    attackTarget = handle;
    if (!entity)
        return;
    _attackObserver = std::make_unique<ObserverInterface>(entity, *this);

    // An attack always fires at the same unit with the hostile marker and allows any weapon.
    SetFireTarget(handle);
    hostileMarker = 1;
    attackOrder = 1;
    RemoveLastClickMarker();
    clickPoints.clear();
    engine::Vec3 at = positionOf(*entity);
    at.z += halfHeight(*entity);
    PlaceClickMarker(at);

    // The approach uses the strictest range over both weapons: the largest minimum and the
    // smallest reach, measured from the target's cell centre.
    Entity* robot = GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    if (!world || !robot->IsObject())
        return;
    const engine::Vec3 own = positionOf(*robot);
    engine::Vec3 centre;
    world->SnapToGridCell(positionOf(*entity), centre);
    const float d = distance2D(own, centre);

    float minimum = 0.0f;
    float reach = std::numeric_limits<float>::max();
    for (const size_t slot : {kWeaponSlot1, kWeaponSlot2}) {
        const Item* weapon = weaponOf(robot, slot);
        if (!weapon)
            continue;
        minimum = std::max(minimum, static_cast<float>(weapon->ApplyModifiers(kControlParamWeaponMinimum, 0.0, 1)));
        reach = std::min(reach, static_cast<float>(weapon->ApplyModifiers(kControlParamWeaponReach, 0.0, 1)));
    }
    // For example, with reach 600, minimum 100 and a distance of 1000, wanted is 300. At a
    // distance of 50, wanted is 100 + 300 = 400. At 400 the unit is already in range and nothing
    // moves. Without weapons, reach stays at the float maximum, which exceeds any distance, so
    // nothing moves either.
    float wanted = 0.0f;
    if (reach > d) {
        if (!(minimum > d))
            return;
        wanted = minimum + kApproachMargin;
    } else {
        if (reach == std::numeric_limits<float>::max())
            return;
        wanted = reach - kApproachMargin;
    }
    // A reach of exactly 300 gives a wanted distance of 0, and then no move is sent.
    if (wanted == 0.0f)
        return;
    engine::Vec3 direction(own.x - centre.x, own.y - centre.y, 0.0f);
    NormalizeVec3(direction);
    // The point lies on the line from the target's cell centre towards the robot, at the cell
    // centre's height.
    engine::Vec3 point(centre.x + direction.x * wanted, centre.y + direction.y * wanted, centre.z);
    // The walk is ordered only when FindFreeCellNear succeeds for this point.
    if (world->FindFreeCellNear(point, kFreeCellSearch, true))
        MoveToPoint(point);
}

void Interface::MoveToPoint(const engine::Vec3& point)
{
    // In speed mode a pending walk answer blocks new requests until SetRouteTarget clears the
    // flag.
    if (viewMode != kViewWorld || (speedMoveType && walkAnswerPending))
        return;
    Entity* robot = GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    if (!world || !robot->IsObject())
        return;
    // A hidden robot, or one attached to a container, is stopped instead of routed.
    if (prototypeHas(*robot, kFlagHidden) || _container.GetState() == kContainerStateAttached) {
        StopHere();
        return;
    }
    LayerGrid& grid = world->GetLayerGrid();
    // Points beyond the world limit, and cells whose value is 0, cannot be walked to, so the robot
    // stops.
    const uint32_t* cell = std::fabs(point.x) > kWorldLimit || std::fabs(point.y) > kWorldLimit
        ? nullptr
        : grid.GetCellAtWorld(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
    if (!cell || *cell == 0) {
        StopHere();
        return;
    }
    const engine::Vec3 own = positionOf(*robot);
    // A click in the current route target's cell changes nothing. A click in the robot's own cell
    // stops it.
    if (HasRouteTarget() && sameCell(grid, point, routeTarget))
        return;
    if (sameCell(grid, point, own)) {
        StopHere();
        return;
    }
    std::vector<engine::Vec3> path;
    // The path is only a reachability test here. Speed mode sends just the cell, and precise mode
    // builds its own route from the snapped target.
    world->FindPath(own, point, path);
    if (path.empty())
        return;
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    grid.WorldToCell(engine::Vec2(point.x, point.y), cellX, cellY);
    if (speedMoveType) {
        walkAnswerPending = SendRobotWalkTo(cellX, cellY) ? 1 : 0;
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    grid.CellToWorld(cellX, cellY, x, y);
    // The target snaps to the cell's centre and keeps the previous target height. The route is
    // then confirmed locally, without a server answer.
    routeTarget = engine::Vec3(x, y, routeTarget.z);
    BuildRoute();
    routeConfirmed = 1;
}

void Interface::SetRouteTarget(bool confirmed, uint16_t cellX, uint16_t cellY)
{
    // The pending flag is cleared even when the answer names cell 0, so a new request can be sent.
    walkAnswerPending = 0;
    if (cellX == 0 || cellY == 0)
        return;
    Entity* robot = GetRobot();
    EntityWorld* world = robot ? robot->GetWorld() : nullptr;
    // In speed mode the server's cell becomes the route target, and the route is rebuilt only to
    // show its markers.
    if (speedMoveType && world) {
        float x = 0.0f;
        float y = 0.0f;
        world->GetLayerGrid().CellToWorld(cellX, cellY, x, y);
        routeTarget = engine::Vec3(x, y, routeTarget.z);
        BuildRoute();
    }
    // A person still walking in the target cell is made to stand and the route is unconfirmed. A
    // confirmed answer afterwards sets the confirmation again.
    if (robot && robot->IsA(Kind::kPerson) && IsAtRouteTarget()
        && static_cast<Person*>(robot)->GetAction().kind == kActionWalk) {
        setStay(robot);
        routeConfirmed = 0;
    }
    if (confirmed)
        routeConfirmed = 1;
}

bool Interface::IsAtRouteTarget() const
{
    Entity* robot = GetRobot();
    EntityWorld* world = robot ? robot->GetWorld() : nullptr;
    // False without a world or for a non-object robot. With no target set, it compares against the
    // cell of (-1, -1).
    return world && robot->IsObject() && sameCell(world->GetLayerGrid(), positionOf(*robot), routeTarget);
}

void Interface::BuildRoute()
{
    // The markers and the path are cleared first, so every early return leaves no route.
    DeleteRouteMarkers();
    _routePath.clear();
    Entity* robot = GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    if (!world || !robot->IsObject() || !HasRouteTarget())
        return;
    const engine::Vec3 own = positionOf(*robot);
    if (sameCell(world->GetLayerGrid(), own, routeTarget))
        return;
    world->FindPath(own, routeTarget, _routePath);
    // With no path: if no free cell lies within 10 of the target, the target is dropped. Otherwise
    // speed mode sends a stop request, and precise mode tries the same path once more.
    if (_routePath.empty()) {
        if (!world->FindFreeCellNear(routeTarget, kRouteFreeCellSearch, false))
            routeTarget = engine::Vec3(-1.0f, -1.0f, -1.0f);
        else if (speedMoveType)
            walkAnswerPending = SendRobotWalkTo(0, 0) ? 1 : 0;
        else
            world->FindPath(own, routeTarget, _routePath);
    }
    // Each path point gets a route marker at half the marker prototype's height minus 1. That
    // height ignores the point's own z; for example, a size of 20 gives z 9, and without an object
    // prototype z is -1.
    for (const engine::Vec3& point : _routePath) {
        const EntityPrototype* prototype = GetPrototypeById(kRouteMarker);
        const auto* shape = dynamic_cast<const ObjectPrototype*>(prototype);
        const float z = shape ? shape->GetSize().z / 2.0f - 1.0f : -1.0f;
        if (Entity* marker = MakeMarker(kRouteMarker, engine::Vec3(point.x, point.y, z)))
            _routeMarkers.push_back(marker->GetHandle());
    }
}

void Interface::SetMoveType(bool speed)
{
    // The move type cannot change while a route is confirmed. The choice is also stored in the
    // client settings, and it is announced only in a game view.
    if (routeConfirmed == 1)
        return;
    speedMoveType = speed ? 1 : 0;
    if (GlobalClient)
        GlobalClient->settings.moveType = speed;
    if (viewMode != kViewNone)
        printSystem(*this, speed ? "interface_change_move_type_speed" : "interface_change_move_type_precision");
}

void Interface::ToggleMoveType()
{
    SetMoveType(!speedMoveType);
}

bool Interface::IsHostile(const Entity& unit) const
{
    const Entity* robot = GetRobot();
    if (!robot)
        return false;
    const int32_t own = nationOf(*robot);
    const int32_t other = nationOf(unit);
    bool hostile = !friendlyNations(own, other);
    if (!hostile) {
        const int32_t mine = crimeOf(*robot);
        const int32_t theirs = crimeOf(unit);
        hostile = (mine <= 2 && theirs == 3) || (mine == 3 && theirs == 0);
    }
    if (!hostile) {
        const int32_t myClan = clanOf(*robot);
        const int32_t theirClan = clanOf(unit);
        if (myClan != 0 && theirClan != 0 && myClan != theirClan) {
            WorldManager* worlds = GetWorldManager();
            const Clan* clan = worlds ? worlds->GetClans().Find(myClan) : nullptr;
            hostile = clan && clan->IsAtWar(theirClan);
        }
    }
    if (isHeld(kControlKeyGrave))
        hostile = !hostile;
    EntityWorld* world = robot->GetWorld();
    if (!hostile && world && robot->IsObject()) {
        const engine::Vec3 at = positionOf(*robot);
        if (world->FindPvpZone(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)))
            hostile = true;
        const uint32_t* cell = world->GetLayerGrid().GetCellAtWorld(static_cast<int32_t>(at.x),
                                                                     static_cast<int32_t>(at.y));
        if (cell && (*cell & kCellPvp))
            hostile = true;
    }
    return hostile;
}

// --- reach, hover, weapons

bool Interface::IsInReach(const Entity* entity) const
{
    // Both positions snap to their cell centres before the distance is compared. Without a world
    // manager the radius is 0, so only the same cell is in reach.
    if (!entity || !prototypeHas(*entity, kFlagInteractive) || !entity->IsObject())
        return false;
    if (entity->IsLocation())
        return true;
    const Entity* robot = GetRobot();
    World* world = World::From(entity->GetWorld());
    if (!robot || !world || !robot->IsObject())
        return false;
    engine::Vec3 a;
    engine::Vec3 b;
    world->SnapToGridCell(positionOf(*entity), a);
    world->SnapToGridCell(positionOf(*robot), b);
    WorldManager* worlds = GetWorldManager();
    const float radius = worlds ? static_cast<float>(worlds->GetGameSettings().GetReachRadius()) : 0.0f;
    return distance2D(a, b) <= radius;
}

// The query box is a square of side 2 × radius, and it is not cut down to the radius afterwards. A
// corner object up to 1.41 × radius away can therefore win.
Entity* Interface::FindNearestReachable(bool report)
{
    Entity* robot = GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    if (!world || robot->IsContained() || !robot->IsObject())
        return nullptr;
    WorldManager* worlds = GetWorldManager();
    const float radius = worlds ? static_cast<float>(worlds->GetGameSettings().GetReachRadius()) : 0.0f;
    const engine::Vec3 at = positionOf(*robot);
    std::vector<Object*> found;
    world->GetActivePositions().CollectAll(at.x - radius, at.y - radius, at.x + radius, at.y + radius, found);
    std::erase_if(found, [](Object* object) {
        return !prototypeHas(*object, kFlagInteractive) || object->IsLocation();
    });
    Entity* nearest = nearestInList(found, at);
    DialogManager* manager = controlDialogs();
    // The report goes to the item after the open root of the "Game" dialog, as a screen query
    // carrying the object's pointer.
    if (report && nearest && manager) {
        DialogInfo* game = manager->GetDialogInfo("Game");
        DialogItem* view = game && game->openRoot ? manager->FindItem(game->openRoot->id + 1) : nullptr;
        if (view && view->IsLive() && view->worker)
            view->worker(view, kEventScreenQuery, kQueryUseObject, reinterpret_cast<intptr_t>(nearest));
    }
    return nearest;
}

Entity* Interface::FindLocationAtRobot()
{
    // The search is costly: the answer is kept over most frames.
    if ((frameCounter & 0x14) != 0)
        return GetEntityByHandle(locationAtRobot);
    // The search runs on counters whose bits 2 and 4 are both clear: 0 to 3 and 8 to 11 of every
    // 32, so 8 frames in 32. Otherwise the last answer is returned.
    locationAtRobot = 0;
    Entity* robot = GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    if (!world || robot->IsContained() || !robot->IsObject())
        return nullptr;
    // The half side is read once, from the server value 3 plus 100; for example, 500 gives a half
    // side of 600. Later resets keep it.
    if (_locationRadius < 0) {
        WorldManager* worlds = GetWorldManager();
        _locationRadius = (worlds ? static_cast<float>(worlds->GetGameSettings().GetServerValue(3)) : 0.0f) + 100.0f;
    }
    const engine::Vec3 at = positionOf(*robot);
    std::vector<Object*> found;
    world->GetActivePositions().CollectLocations(at.x - _locationRadius, at.y - _locationRadius,
                                                 at.x + _locationRadius, at.y + _locationRadius, found);
    const int32_t ownNation = Entity::ParamToInt(robot->GetParam(Active::kParamNation));
    const Nation* nation = GetNation(ownNation);
    // The first friendly location in query order wins, not the nearest one.
    for (Object* location : found) {
        const int32_t other = Entity::ParamToInt(location->GetParam(Active::kParamNation));
        if (other == ownNation || (nation && nation->GetRelation(other) == 2)) {
            locationAtRobot = location->GetHandle();
            break;
        }
    }
    return GetEntityByHandle(locationAtRobot);
}

Entity* Interface::FindDepositNearRobot()
{
    constexpr float kDepositReach = 50.0f;
    constexpr uint32_t kParamExtraction = 30;
    Entity* robot = GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    // Extraction is checked with modifiers applied, and a tracked robot finds nothing while its
    // server messages wait.
    if (!world || !robot->IsObject() || robot->ApplyModifiers(kParamExtraction, 0.0, 1) <= 0.01 || IsTracked(robot))
        return nullptr;
    const engine::Vec3 at = positionOf(*robot);
    std::vector<Object*> found;
    world->GetActivePositions().CollectDeposits(at.x - kDepositReach, at.y - kDepositReach, at.x + kDepositReach,
                                                at.y + kDepositReach, found);
    // Only objects of the deposit kind count. The first one in query order is returned.
    for (Object* object : found) {
        if (object->IsA(Kind::kDeposit))
            return object;
    }
    return nullptr;
}

void Interface::SetHoveredEntity(Entity* entity)
{
    // A hit sets the hold to 1, so the first miss afterwards clears the hovered robot.
    if (entity) {
        hovered = 1;
        hoverHold = 1;
        hoveredEntity = entity->GetHandle();
        // The robot is told its overlay changed so that it can redraw with the hover.
        if (entity->IsRobot())
            static_cast<Robot*>(entity)->MarkOverlayChanged();
        return;
    }
    if (hoverHold > 0 && --hoverHold == 0) {
        hovered = 0;
        hoveredEntity = 0;
    }
}

void Interface::UpdateHover()
{
    if (viewMode == kViewLocation)
        return;
    const int32_t now = controlClientTime();
    // The drag ends when no button is held and no press has yet become a long press.
    const bool longPress = pressTime != 0 && now - pressTime > kLongPressMs;
    if (!pointerButtonHeld() && !longPress)
        orbit = false;

    Entity* robot = GetRobot();
    Entity* hit = nullptr;
    engine::Vec3 eye;
    engine::Vec3 end;
    if (robot && terrainUnderPointer(camera, *robot, eye, end)) {
        std::vector<Object*> hits;
        // The pick runs along the segment from the eye to the terrain hit. The first robot that
        // has a server id and is neither hidden nor invisible wins.
        World::From(robot->GetWorld())->PickObject(eye, end, hits);
        for (Object* object : hits) {
            if (object->IsRobot() && object->GetServerId() != 0 && !prototypeHas(*object, kFlagHidden)
                && !static_cast<Robot*>(object)->IsInvisible()) {
                hit = object;
                break;
            }
        }
    }
    SetHoveredEntity(hit);
    if (hit) {
        float depth = 0.0f;
        // The screen position of the hovered robot's base is kept for the overlay. If the
        // projection fails, the last values stay.
        ProjectToScreen(positionOf(*hit), hoveredScreen[0], hoveredScreen[1], depth);
    }
}

void Interface::TryFireWeapon(float distance, size_t slot, int32_t value)
{
    // A weapon already chosen blocks this call, so slot 8's weapon wins when both can fire.
    if (weaponToFire != 0)
        return;
    Entity* robot = GetRobot();
    const Item* weapon = weaponOf(robot, slot);
    if (!weapon || !robot || weapon->GetCooldown() != 0)
        return;
    const double minimum = weapon->ApplyModifiers(kControlParamWeaponMinimum, 0.0, 1);
    const double reach = weapon->ApplyModifiers(kControlParamWeaponReach, 0.0, 1);
    const int32_t cost = static_cast<int32_t>(weapon->ApplyModifiers(kParamWeaponEnergy, 0.0, 1));
    const int32_t energy = static_cast<int32_t>(robot->GetParam(kControlParamEnergy));
    // The weapon fires only from its minimum up to just under its reach, off cooldown, and when
    // its energy cost fits the robot's energy.
    if (minimum <= distance && distance < reach && cost <= energy)
        weaponToFire = value;
}

void Interface::AutoAimSelectTarget()
{
    const int32_t now = controlClientTime();
    // Auto-aim stops picking once the robot has not walked for 60 seconds.
    if (now - lastWalkTime > kAutoAimIdleMs)
        return;
    Entity* robot = GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    if (!world || !robot->IsObject())
        return;
    // For example, a reach of 1000 on slot 8 searches 700 around the robot. Without either weapon,
    // the client's vision range is used.
    float radius = 0.0f;
    if (const Item* first = weaponOf(robot, kWeaponSlot1))
        radius = static_cast<float>(first->ApplyModifiers(kControlParamWeaponReach, 0.0, 1)) - kApproachMargin;
    else if (const Item* second = weaponOf(robot, kWeaponSlot2))
        radius = static_cast<float>(second->ApplyModifiers(kControlParamWeaponReach, 0.0, 1)) - kApproachMargin;
    else if (GlobalClient)
        radius = static_cast<float>(GlobalClient->config.visionRange);

    const engine::Vec3 at = positionOf(*robot);
    const int32_t myClan = clanOf(*robot);
    std::vector<Object*> found;
    world->GetActivePositions().CollectAll(at.x - radius, at.y - radius, at.x + radius, at.y + radius, found);
    // Kept units are live, visible, active, not hidden, durable, not the player, not in a party,
    // not in the player's clan, and closer than the radius.
    std::erase_if(found, [&](Object* object) {
        if (!object->IsRobot() || object->IsReleased() || prototypeHas(*object, kFlagHidden)
            || !object->IsA(Kind::kActive))
            return true;
        const auto* unit = static_cast<Robot*>(object);
        return static_cast<int32_t>(unit->GetParam(kParamDurability)) <= 0 || unit->IsInvisible()
            || unit->GetServerId() == robot->GetServerId() || unit->GetParty()
            || (myClan != 0 && myClan == clanOf(*unit)) || distance2D(unit->GetPosition(), at) >= radius
            || (prototypeHas(*unit, kFlagPirateShape) && unit->GetDisplayName() == robot->GetDisplayName());
    });
    Entity* nearest = nearestInList(found, at);
    if (!nearest)
        return;
    SetFireTarget(nearest->GetHandle());
    RemoveLastClickMarker();
    clickPoints.clear();
    // Unlike a click, only the nations decide the marker and the attack order here; crime, clan
    // and PvP rules are not used.
    hostileMarker = friendlyNations(nationOf(*robot), nationOf(*nearest)) ? 0 : 1;
    attackOrder = hostileMarker;
    engine::Vec3 point = positionOf(*nearest);
    point.z += halfHeight(*nearest);
    PlaceClickMarker(point);
}

// --- markers

Entity* Interface::MakeMarker(int64_t prototypeId, const engine::Vec3& point)
{
    // The marker is a world entity made in the robot's world. Null without a world or without the
    // prototype.
    Entity* robot = GetRobot();
    EntityWorld* world = robot ? robot->GetWorld() : nullptr;
    if (!world || !GetPrototypeById(prototypeId))
        return nullptr;
    Entity* marker = world->CreateEntityById(prototypeId, 0);
    if (marker && marker->IsObject())
        static_cast<Object*>(marker)->SetWorldPosition(point, true);
    return marker;
}

void Interface::PlaceClickMarker(const engine::Vec3& point)
{
    // The previous click marker is deleted first, so a new one replaces it and the click points
    // hold just this point.
    RemoveLastClickMarker();
    clickPoints.assign(1, point);
    if (Entity* marker = MakeMarker(hostileMarker ? kHostileMarker : kClickMarker, point))
        _clickMarkers.push_back(marker->GetHandle());
}

void Interface::DropFireTarget()
{
    fireTarget = 0;
    RemoveLastClickMarker();
    clickPoints.clear();
    _fireObserver.reset();
}

void Interface::MarkFireTarget()
{
    Entity* target = GetEntityByHandle(fireTarget);
    if (!target || !target->IsObject())
        return;
    engine::Vec3 point = positionOf(*target);
    point.z += halfHeight(*target);
    PlaceClickMarker(point);
}

void Interface::RemoveLastClickMarker()
{
    if (_clickMarkers.empty())
        return;
    // The handle is popped even when it no longer resolves, so a stale marker leaves the list.
    Entity* marker = markerOf(_clickMarkers.back());
    _clickMarkers.pop_back();
    if (marker && marker->GetWorld())
        marker->GetWorld()->DeleteEntity(marker);
}

void Interface::DeleteRouteMarkers()
{
    for (const uint32_t handle : _routeMarkers) {
        Entity* marker = markerOf(handle);
        if (marker && marker->GetWorld())
            marker->GetWorld()->DeleteEntity(marker);
    }
    _routeMarkers.clear();
}

void Interface::DrawClickMarkers(bool cameraMoved)
{
    // Markers are drawn only in the world view, with the render context's view matrix.
    if (viewMode == kViewWorld)
        drawMarkers(_clickMarkers, renderContext.view, cameraMoved);
}

void Interface::DrawRouteMarkers(bool cameraMoved)
{
    if (viewMode == kViewWorld)
        drawMarkers(_routeMarkers, renderContext.view, cameraMoved);
}

// --- the frame's share

void Interface::UpdatePressAndAim(int32_t now)
{
    // Long press: a context menu on a robot under a still pointer, else a
    // camera drag.
    if (pressTime != 0 && now - pressTime > kLongPressMs && !orbit) {
        // The hover is refreshed so that the menu opens for the robot under the pointer at this
        // moment.
        UpdateHover();
        Entity* unit = GetMarkedEntity();
        DialogManager* manager = controlDialogs();
        const float px = manager ? manager->pointerWindowPosition.x : pressPoint[0];
        const float py = manager ? manager->pointerWindowPosition.y : pressPoint[1];
        if (unit && unit->IsRobot() && !prototypeHas(*unit, kFlagHidden)
            && std::fabs(px - pressPoint[0]) <= kLongPressSlack && std::fabs(py - pressPoint[1]) <= kLongPressSlack) {
            if (manager)
                manager->OpenDialog("EntityOption", static_cast<intptr_t>(unit->GetHandle()));
            // Zeroing the press keeps its release from becoming a click and stops the menu opening
            // again.
            pressTime = 0;
        } else {
            // A long press off a robot, or one that moved beyond the slack, becomes a camera drag.
            orbit = true;
        }
    }
    // A drag started by a long press ends once the press is over and no button is held.
    if (orbit && pressTime == 0 && !pointerButtonHeld())
        orbit = false;

    if (autoAim && now - _autoAimTimer >= kAutoAimPeriodMs) {
        _autoAimTimer = now;
        AutoAimSelectTarget();
    }
}

bool Interface::UpdateOrders(int32_t now)
{
    // Following runs at most every 500 ms. FireWeapons is still called on every update.
    if (moveTarget != 0 && now - _followTimer >= kFollowPeriodMs) {
        _followTimer = now;
        FollowMoveTarget();
    }
    return FireWeapons(now);
}

void Interface::FollowMoveTarget()
{
    Robot* target = liveRobot(moveTarget);
    Entity* robot = GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    if (!target || !world || !robot->IsObject())
        return;
    const engine::Vec3 own = positionOf(*robot);
    const engine::Vec3 there = target->GetPosition();
    // For example, with the target at (0, 0) and the robot at (1000, 0), the candidate is (400,
    // 0), 600 away, so the robot walks. From (700, 0), the candidate is only 300 away, so it
    // stays. Along the line, the robot moves only when more than 800 away.
    if (distance2D(there, own) <= kFollowDistance)
        return;
    engine::Vec3 direction(own.x - there.x, own.y - there.y, 0.0f);
    NormalizeVec3(direction);
    engine::Vec3 candidate(there.x + direction.x * kFollowDistance, there.y + direction.y * kFollowDistance, there.z);
    if (distance2D(candidate, own) <= kFollowDistance)
        return;
    // The candidate is used only when a free cell is found for it and it is nearer the target than
    // the robot is.
    if (world->FindFreeCellNear(candidate, kFreeCellSearch, true)
        && distance2D(candidate, there) < distance2D(own, there))
        MoveToPoint(candidate);
}

bool Interface::FireWeapons(int32_t now)
{
    Entity* robot = GetRobot();
    // Automatic choice needs auto-fire or an attack order, a fire target and no weapon already
    // chosen. The distance is measured from the target's cell centre.
    if (now - _fireTimer >= kFirePeriodMs) {
        _fireTimer = now;
        if ((autoFire || attackTarget != 0) && fireTarget != 0 && weaponToFire == 0) {
            Robot* target = liveRobot(fireTarget);
            World* world = target ? World::From(target->GetWorld()) : nullptr;
            if (target && world && robot && robot->IsObject()) {
                engine::Vec3 centre;
                world->SnapToGridCell(target->GetPosition(), centre);
                const float d = distance2D(centre, positionOf(*robot));
                TryFireWeapon(d, kWeaponSlot1, 1);
                TryFireWeapon(d, kWeaponSlot2, 2);
            }
        }
    }
    // A chosen weapon, whether picked by key or automatically, is consumed once; it is cleared
    // before sending. The result is true only when the request was sent.
    if (weaponToFire != 1 && weaponToFire != 2)
        return false;
    const Item* weapon = weaponOf(robot, weaponToFire == 1 ? kWeaponSlot1 : kWeaponSlot2);
    weaponToFire = 0;
    if (fireTarget == 0 || !weapon || weapon->GetCooldown() != 0)
        return false;
    weaponAnswerPending = SendUseWeapon(fireTarget, weapon->GetHandle()) ? 1 : 0;
    return weaponAnswerPending != 0;
}

void Interface::WalkRoute()
{
    Entity* robot = GetRobot();
    if (!robot)
        return;
    // Outside the world view, or without a confirmed route, the robot is made to stand. Speed mode
    // leaves stepping to the server.
    if (viewMode != kViewWorld || routeConfirmed != 1) {
        setStay(robot);
        return;
    }
    if (speedMoveType)
        return;
    if (_routePath.empty()) {
        setStay(robot);
        return;
    }
    // An overloaded robot flashes the capacity frame and stands instead of stepping.
    const double carried = robot->ApplyModifiers(kParamCarried, 0.0, 1);
    if (carried > std::max(robot->ApplyModifiers(kParamCapacity1, 0.0, 1), robot->ApplyModifiers(kParamCapacity2, 0.0, 1))) {
        GetClientScreens().FlashRobotCapacityFrame();
        setStay(robot);
        return;
    }
    // During a timed state or while a container is in use, the robot waits without being made to
    // stand.
    if ((robot->IsRobot() && static_cast<Robot*>(robot)->GetTimedStateKind() != 0)
        || _container.GetState() != kContainerStateNone)
        return;
    if (IsAtRouteTarget()) {
        setStay(robot);
        return;
    }
    World* world = World::From(robot->GetWorld());
    if (!world || !robot->IsObject())
        return;
    // The path runs from the target back towards the robot: the next step
    // is its last point.
    const engine::Vec3 own = positionOf(*robot);
    const engine::Vec3 next = _routePath.back();
    std::vector<engine::Vec3> leg;
    // If the next point cannot be reached, the robot stands and the route is rebuilt from where it
    // is now.
    world->FindPath(own, next, leg);
    if (leg.empty()) {
        setStay(robot);
        BuildRoute();
        return;
    }
    // Only grid directions 0 to 7 are sent; any other value sends no step.
    const int32_t direction = world->GetGridDirection(own, next);
    if (direction < 0 || direction > 7)
        return;
    walkAnswerPending = SendRobotWalk(static_cast<uint8_t>(direction)) ? 1 : 0;
}
