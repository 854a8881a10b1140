/*
 * Holds the client's in-game interface state: the hero and its robot, found by handle, the camera,
 * the sky and snow display objects, fog blending, markers, tracked units and observers on the
 * world and the robot. Reset clears per-session state. OnEnteredGame resolves the hero from
 * heroServerId, attaches observers and opens the HUD. StartTeleportation tears the world down but
 * keeps heroServerId across its Reset. Update runs each frame and feeds the sky, the hover picks,
 * the premium countdown and route walking. OnObservedChange receives observer notices and
 * dispatches them by event and by which observer sent them.
 */
#include "game/client/Interface.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "game/base/CrashReporter.h"
#include "game/client/Client.h"
#include "game/client/ClientScreens.h"
#include "game/client/LoginMessages.h"
#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Hero.h"
#include "game/model/Object.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/Observer.h"
#include "game/client/ObserverInterface.h"
#include "game/model/Person.h"
#include "game/model/PlayerContext.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/world/Clan.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/ToolkitTextures.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Asks the world view to use an object (event 34).
// No nearer object than this (squared distance) is ever taken.

// Enough to see what happened last.
constexpr size_t kObservedChangesKept = 16;
// ShowDisconnectReason keeps at most this many reasons and drops the oldest first.
constexpr size_t kShownReasonsKept = 16;
// Update subtracts one premium minute for each full step of client time.
constexpr int32_t kPremiumStepMs = 60000;
// The pacer in Update lets UpdateHover run at most this often.
constexpr uint32_t kHoverPicksPerSecond = 3;
// Equipment slots of the two weapons; their parameters of reach and minimum.
constexpr size_t kWeaponSlots[2] = {8, 9};
// Both are read through ApplyModifiers from a base of 0 in UpdateWeaponStats.
constexpr int kParamWeaponMinimum = 37;
constexpr int kParamWeaponReach = 38;
// Animation kinds: none and "Stay".
constexpr int32_t kAnimationNone = 0;
constexpr int32_t kAnimationStay = 1;
// The display objects of the sky and the snow: their prototypes and where
// they stand against the eye.
constexpr int64_t kSkyPrototypes[2] = {3936, 3937};
// PlaceSkyObjects adds these to the eye's height: the first sky object stands 150000 above the
// eye, the second at the eye's height.
constexpr float kSkyRaise[2] = {150000.0f, 0.0f};
constexpr int64_t kSnowPrototype = 134;
// The snowfall follows the eye's x and y and stands this far above it.
constexpr float kSnowRaise = 80.0f;
// The markers, the skies and the models shown soon after the game entry:
// loaded ahead so that they are ready when first shown.
constexpr int64_t kDisplayModelPrototypes[] = {131, 132, 1644, 1313, 1314, 2942, 2948, 3936, 3937};

// Dialogs that RefreshInventoryDialogs tells to refresh while they are open.
const char* const kInventoryDialogs[] = {"InvInst", "InvCargo", "InvContainer", "LocShop",
                                         "LocStoreHouse", "LocRobotStoreHouse", "Trade"};
// Indexed by reason code. DisconnectReasonKey falls back to entry 1 for codes outside the table.
const char* const kReasonKeys[] = {
    "DISCONNECT_REASON_SERVER_STOP",           "DISCONNECT_REASON_LOST_CONNECTION",
    "DISCONNECT_REASON_MODIFIED_PACKETS",      "DISCONNECT_REASON_MSG_UNKNOWN_IDENTIFIER",
    "DISCONNECT_REASON_EXIT_GAME",             "DISCONNECT_REASON_CONNECT_FAILED",
};

// Null until a client exists, so every caller checks the result.
DialogManager* dialogs()
{
    return GlobalClient ? &GlobalClient->dialogManager : nullptr;
}

// Gives 0 without a client, which the premium timer in Update treats as not started.
int32_t clientTime()
{
    return GlobalClient ? GlobalClient->GetClientTime() : 0;
}

// Every live entity of the world, in its own table and in the global one.
template <typename Visit>
void forEachEntityOf(World& world, Visit visit)
{
    // An entity is visited only when its world is this one, so entities of other worlds in the
    // global table are skipped.
    for (EntityStorage* table : {&world.GetEntities(), &world.GetManager().GetEntities()}) {
        for (size_t i = 0; i < table->GetSize(); ++i) {
            Entity* entity = table->GetAt(i);
            if (entity && !entity->IsReleased() && entity->GetWorld() == &world)
                visit(*entity);
        }
    }
}

// Lets the object drop what it draws with, then frees it.
void dropDisplayObject(std::unique_ptr<Entity>& object)
{
    // Pairs with the kEntityCreated event that MakeDisplayObject sends.
    if (object)
        object->HandleEvent(kEntityDeleted, 0, 0);
    object.reset();
}

// The material the sky dome draws with: the one its prototype's Shaders
// entry names. Null when the prototype, the entry or the material is not
// there, or the material has no stage to take the sky's textures.
Material* skyMaterial(ResourceRegistry& registry)
{
    // Only the first sky prototype gives the material.
    const EntityPrototype* prototype = GetPrototypeById(kSkyPrototypes[0]);
    if (!prototype || !prototype->IsA(ObjectPrototype::kCode))
        return nullptr;
    const uint32_t entry = static_cast<const ObjectPrototype*>(prototype)->GetMaterial();
    const char* name = registry.GetShaders().GetName(static_cast<int32_t>(entry));
    Material* material = name ? MaterialAt(MaterialFind(name)) : nullptr;
    // The stage check lets ApplySkyBox write stages[0] without another test.
    return material && !material->stages.empty() ? material : nullptr;
}

bool isTransient(const Entity* entity)
{
    // Entities whose prototype has kFlagWatched are the ones counted in _transient and capped at
    // kTransientLimit.
    return entity && entity->GetPrototype() && entity->GetPrototype()->HasFlags(EntityPrototype::kFlagWatched);
}

} // namespace

Interface::Interface()
    : _container(*this)
{
    // OnWorldEntityCreated pushes a handle before it trims the list, so the list can briefly hold
    // one entry more than the limit.
    _transient.reserve(kTransientLimit + 1);
}

Interface::~Interface()
{
    // The chat is saved before ClearLists drops the session's objects.
    chatHistory.Save();
    ClearLists();
}

Entity* Interface::GetHero() const
{
    return GetEntityByHandle(_heroHandle);
}

Entity* Interface::GetRobot(const Entity* hero) const
{
    if (!hero)
        hero = GetHero();
    // The robot is the hero's container; a released or non-active hero has none.
    if (!hero || hero->IsReleased() || !hero->IsA(Kind::kActive))
        return nullptr;
    const uint32_t robot = static_cast<uint32_t>(static_cast<const Active*>(hero)->GetPlace().container);
    // Both 0 and 0xFFFFFFFF are taken to mean no robot.
    if (robot == 0 || robot == 0xFFFFFFFFu)
        return nullptr;
    return GetEntityByHandle(robot);
}

Entity* Interface::GetMarkedEntity() const
{
    return GetEntityByHandle(hoveredEntity);
}

void Interface::ClearLists()
{
    _attackObserver.reset();
    _moveObserver.reset();
    _fireObserver.reset();
    _worldObserver.reset();
    _robotObserver.reset();
    _transient.clear();
    _tracked.clear();
    _trackedCounts.clear();
    // Marker handles may name entities of the world's own table: never
    // resolved in another world.
    _routeMarkers.clear();
    _clickMarkers.clear();
    _routePath.clear();
    // With this false, the next ApplySkyBox treats its sky as a first one: no texture blend, and
    // the fog jumps to the new colour.
    _skyPlaced = false;
    for (std::unique_ptr<Entity>& sky : _skyObjects)
        dropDisplayObject(sky);
    dropDisplayObject(_snowEffect);
    weaponToFire = 0;
    autoAim = 0;
    autoFire = 0;
}

void Interface::Reset()
{
    ++resetCalls;
    // The markers stand in the world that is still loaded.
    DeleteRouteMarkers();
    // Each call removes one marker, so the loop runs until none is left.
    while (!_clickMarkers.empty())
        RemoveLastClickMarker();
    ClearLists();
    _container.Reset();
    _observedChanges.clear();
    _heroHandle = 0;
    heroServerId = 0;
    viewMode = kViewNone;
    targetMarker = nullptr;
    skyTransitionTime = 0.0f;
    walkAnswerPending = 0;
    weaponAnswerPending = 0;
    hostileMarker = 0;
    gmUnlocked = 0;
    adminUnlocked = 0;
    moveTarget = 0;
    attackTarget = 0;
    fireTarget = 0;
    frameCounter = 0;
    hoveredEntity = 0;
    routeConfirmed = 0;
    routeTarget = engine::Vec3(-1.0f, -1.0f, -1.0f);
    _routePath.clear();
    clickPoints.clear();
    orbit = false;
    pressTime = 0;
    hovered = 0;
    hoverHold = 0;
    _followTimer = 0;
    _fireTimer = 0;
    _autoAimTimer = 0;
    _premiumTimer = 0;
    // A fresh pacer starts the hover timing over for the new session.
    _hoverPacer = UpdatePacer();
    // All zero, the view matrix too: the world view fills it when it opens.
    renderContext = FrameParams();
    std::fill(std::begin(renderContext.view), std::end(renderContext.view), 0.0f);
    if (GlobalClient) {
        // Stored as 0 or 1.
        showHeadObjects = GlobalClient->settings.showHeadObjects ? 1 : 0;
        speedMoveType = GlobalClient->settings.moveType ? 1 : 0;
    }
    // The default eye sits 200 back on y and 375 up, aimed at the origin with a 60-degree field of
    // view.
    camera = ViewCamera();
    camera.firstValue = 79.2f;
    camera.fieldOfView = 60.0f;
    camera.eye[1] = -200.0f;
    camera.eye[2] = 375.0f;
    const float origin[3] = {};
    camera.LookAt(origin);
}

void Interface::OnEnteredGame()
{
    ++enteredGameCalls;
    // Called before the world check, so the models load even when no world is current yet.
    LoadDisplayModels();
    WorldManager* worlds = GetWorldManager();
    World* world = worlds ? worlds->GetCurrentWorld() : nullptr;
    if (!world)
        return;
    viewMode = kViewWorld;
    // heroServerId must be set before this call; a missing hero leaves the handle at 0.
    Entity* hero = worlds->FindEntityById(heroServerId);
    _heroHandle = hero ? hero->GetHandle() : 0;
    // Made only once per session; ClearLists resets it.
    if (!_worldObserver)
        _worldObserver = std::make_unique<ObserverInterface>(world, *this);
    // GetRobot reads the _heroHandle that was just set.
    Entity* robot = hero ? GetRobot() : nullptr;
    if (robot && !_robotObserver)
        _robotObserver = std::make_unique<ObserverInterface>(robot, *this);

    if (hero) {
        // The sign inverted in 64 bits: the server's ids are negative.
        char folder[24];
        // The cast comes before the negation, so -2147483648 gives "2147483648", and the buffer
        // holds any 64-bit decimal.
        std::snprintf(folder, sizeof folder, "%lld", -static_cast<long long>(heroServerId));
        // The display name is used when the hero has no name.
        const std::string& name = hero->GetName().empty() ? hero->GetDisplayName() : hero->GetName();
        chatHistory.Open(folder, name);
    }
    if (DialogManager* manager = dialogs()) {
        // The frame's pool would hold the HUD's views to the frame's end,
        // long after the next entry of a burst destroyed them: each entry
        // lets go of its own, so that many entries in a frame cost one HUD.
        engine::AutoreleasePool entryViews("game entered");
        manager->DestroyAll();
        manager->OpenDialog("Game");
    }
    // Told before the first line is lost: a full or read-only writable
    // folder would drop the session's chat at its end.
    if (hero && !_unsavedChatToldOnce && !chatHistory.CanSave()) {
        _unsavedChatToldOnce = true;
        PrintSystem("%s", GetLocalizedText("chat_history_not_saved").c_str());
    }
    if (hero) {
        // With no clan the name is empty, and the title becomes the hero's name followed by a
        // space.
        const Clan* own = FindPlayerClan(worlds->GetClans(), robot).clan;
        const std::string clan = own ? own->name : std::string();
        windowTitle = hero->GetName() + " " + clan;
        // The title is set only when a director and its view exist.
        if (engine::Director* director = engine::Director::getInstanceIfExists())
            if (engine::GLView* view = director->getOpenGLView())
                view->setViewName(windowTitle);
        const std::string email = GlobalClient ? GlobalClient->settings.lastEmail : std::string();
        SetCrashCustomInfo(email + " " + hero->GetName() + " " + clan);
    }
    // Runs last, once the hero handle and the robot are known.
    PlaceEyeBehindFollowed();
}

void Interface::LoadDisplayModels()
{
    ResourceRegistry* registry = GetResourceRegistry();
    if (!registry)
        return;
    // Only object prototypes carry a model; other ids are skipped without a message.
    const auto load = [registry](int64_t id) {
        const EntityPrototype* prototype = GetPrototypeById(id);
        if (prototype && prototype->IsA(ObjectPrototype::kCode))
            registry->GetModels().Load(static_cast<int32_t>(static_cast<const ObjectPrototype*>(prototype)->GetModel()));
    };
    for (const int64_t id : kDisplayModelPrototypes)
        load(id);
    // The snow model is loaded only in the snow season, matching PlaceSnowEffect.
    if (IsSnowSeasonOn())
        load(kSnowPrototype);
}

void Interface::StartTeleportation(const std::string& name, const int32_t point[3])
{
    // Fetched once and used again at the end to open the teleportation screen.
    DialogManager* manager = dialogs();
    if (manager)
        manager->DestroyAll();
    partyMarkers.clear();
    viewMode = kViewNone;
    // Nothing may point at the entities once they go.
    ClearLists();
    if (WorldManager* worlds = GetWorldManager()) {
        EntityStorage& entities = worlds->GetEntities();
        for (size_t i = 0; i < entities.GetSize(); ++i) {
            Entity* entity = entities.GetAt(i);
            // Each live entity is deleted through its own world; Clear then empties the table of
            // whatever is left.
            if (entity && !entity->IsReleased() && entity->GetWorld())
                entity->GetWorld()->DeleteEntity(entity);
        }
        entities.Clear();
        worlds->UnloadWorlds();
    }
    worldName = name;
    // A null point gives the origin.
    for (int i = 0; i < 3; ++i)
        startPoint[i] = point ? point[i] : 0;
    // Reset zeroes heroServerId, so the value is saved around it and put back.
    const int32_t keptHero = heroServerId;
    Reset();
    heroServerId = keptHero;
    if (WorldManager* worlds = GetWorldManager())
        camera.eye[2] = worlds->GetGameSettings().cameraHeight;
    const float origin[3] = {};
    camera.LookAt(origin);
    if (manager)
        manager->OpenDialog("Teleportation");
}

void Interface::OnRobotDestroyed(intptr_t parameter)
{
    // Movement and the route are cleared first, so the next Update has nothing to walk.
    StopMove();
    DeleteRouteMarkers();
    _routePath.clear();
    RemoveLastClickMarker();
    clickPoints.clear();
    // DropFireTarget runs only when a fire target is set.
    if (fireTarget != 0)
        DropFireTarget();
    SetAttackTarget(nullptr);
    CloseInvCargoDialog();
    CloseInvInstDialog();
    // The parameter is handed to the RobotDeath dialog as it stands.
    if (DialogManager* manager = dialogs())
        manager->OpenDialog("RobotDeath", parameter);
}

void Interface::OnLoginResponse(uint8_t kind)
{
    // Does nothing while no view is open.
    ClearPartyFlags();
    LoginResponse response;
    response.kind = kind;
    response.text = worldName;
    GetClientScreens().LoginShowResponse(response);
}

void Interface::Update(float dt)
{
    ++updateCalls;
    lastUpdateTime = dt;
    ++frameCounter;
    // The sky programs blend by this time in every state.
    skyTransitionTime += dt;
    // In kViewNone only the counters and the sky time advance; nothing else in the frame runs.
    if (viewMode == kViewNone)
        return;

    // For example, at half of kFogFadeSeconds f is 0.5 and the fog is midway between the previous
    // and the target colours; from f of 1 on it is the target exactly.
    const float f = skyTransitionTime / kFogFadeSeconds;
    for (int i = 0; i < 3; ++i)
        fogColor[i] = f < 1.0f ? fogPrevious[i] * (1.0f - f) + fogTarget[i] * f : fogTarget[i];
    // The sky objects stand around the eye from the first frame in a world.
    _skyPlaced = true;

    const int32_t now = clientTime();
    FollowCamera(dt);
    PlaceSkyObjects();
    PlaceSnowEffect();
    UpdatePressAndAim(now);
    // Hover picking is skipped in location view and paced to three picks a second.
    if (viewMode != kViewLocation && UpdatePacerTick(_hoverPacer, kHoverPicksPerSecond, static_cast<uint32_t>(now)))
        UpdateHover();
    Entity* robot = GetRobot();
    // While a walk or weapon answer is pending, or the robot is tracked, both the premium
    // countdown and the route wait.
    if (walkAnswerPending || weaponAnswerPending || (robot && IsTracked(robot)))
        return;

    // The first frame sets the start. Adding the step instead of taking now keeps late frames from
    // losing time: with a start of 5000, a check at 130500 subtracts one minute and moves the
    // timer to 65000, so the next minute is due at 125000.
    if (_premiumTimer == 0) {
        _premiumTimer = now;
    } else if (now - _premiumTimer >= kPremiumStepMs) {
        _premiumTimer += kPremiumStepMs;
        Entity* hero = GetHero();
        if (hero && hero->IsA(Kind::kHero))
            static_cast<Hero*>(hero)->AddPremiumMinutes(-1);
    }
    // A shot sent waits for its answer before the route goes on.
    if (UpdateOrders(now))
        return;
    WalkRoute();
}

void Interface::AddTrackedObject(Entity* entity)
{
    if (!entity)
        return;
    // The same handle may be added again; _trackedCounts counts its entries, and each removal in
    // UpdateTrackedObjects takes one off.
    _tracked.push_back(entity->GetHandle());
    ++_trackedCounts[entity->GetHandle()];
}

bool Interface::IsTracked(const Entity* entity) const
{
    return entity && IsTrackedHandle(entity->GetHandle());
}

bool Interface::IsTrackedObjectIdle(const Entity& entity)
{
    // Entities that are not active are always idle.
    if (!entity.IsA(Kind::kActive))
        return true;
    const int32_t animation = static_cast<const Active&>(entity).GetAnimation();
    const bool standing = animation == kAnimationNone || animation == kAnimationStay;
    if (entity.IsA(Kind::kPerson)) {
        const int32_t action = static_cast<const Person&>(entity).GetAction().kind;
        // A person that keeps walking counts as idle whatever its animation; a standing person
        // counts as idle only with no animation or the Stay animation.
        return action == PersonAction::kKeepWalking || (action == PersonAction::kStand && standing);
    }
    return standing;
}

void Interface::UpdateTrackedObjects()
{
    ++updateTrackedObjectsCalls;
    if (viewMode == kViewNone)
        return;
    // A unit that is gone counts as idle.
    std::erase_if(_tracked, [this](uint32_t handle) {
        const Entity* entity = GetEntityByHandle(handle);
        if (entity && !entity->IsReleased() && !IsTrackedObjectIdle(*entity))
            return false;
        const auto count = _trackedCounts.find(handle);
        if (count != _trackedCounts.end() && --count->second == 0)
            _trackedCounts.erase(count);
        return true;
    });
}

void Interface::OnObservedChange(const ObserverRecord* record, Observer* observer, int event)
{
    // Only the newest 16 changes are kept; the oldest goes first.
    if (_observedChanges.size() >= kObservedChangesKept)
        _observedChanges.erase(_observedChanges.begin());
    // A null record is stored as zeros.
    const intptr_t a = record ? record->a : 0;
    _observedChanges.push_back({observer, event, a, record ? record->b : 0});

    switch (event) {
    case kSubjectDestroyed:
        // At most one of these four observers matches. The robot observer is checked on its own
        // afterwards.
        if (observer == _fireObserver.get()) {
            DropFireTarget();
        } else if (observer == _moveObserver.get()) {
            _moveObserver.reset();
            StopMove();
        } else if (observer == _attackObserver.get()) {
            _attackObserver.reset();
            attackTarget = 0;
        } else if (observer == _worldObserver.get()) {
            _worldObserver.reset();
            // Once the world is gone the marker handles are only forgotten, not deleted.
            _routeMarkers.clear();
            _clickMarkers.clear();
        }
        if (observer == _robotObserver.get())
            _robotObserver.reset();
        break;
    case kObjectMoved:
        if (observer == _fireObserver.get())
            MarkFireTarget();
        if (observer == _robotObserver.get())
            OnRobotMoved();
        break;
    case kWorldEntityCreated:
        if (observer == _worldObserver.get())
            OnWorldEntityCreated(reinterpret_cast<Entity*>(a));
        break;
    case kWorldEntityDeleted:
        // Only transient entities are in the list, so other deletions are ignored.
        if (observer == _worldObserver.get() && isTransient(reinterpret_cast<Entity*>(a))) {
            const uint32_t handle = reinterpret_cast<Entity*>(a)->GetHandle();
            auto found = std::find(_transient.begin(), _transient.end(), handle);
            if (found != _transient.end())
                _transient.erase(found);
        }
        break;
    default:
        break;
    }
}

void Interface::OnWorldEntityCreated(Entity* entity)
{
    if (!isTransient(entity))
        return;
    _transient.push_back(entity->GetHandle());
    // Past the limit, the oldest transient entity is deleted.
    if (_transient.size() <= kTransientLimit)
        return;
    const uint32_t oldest = _transient.front();
    Entity* first = GetEntityByHandle(oldest);
    if (first && first->GetWorld())
        first->GetWorld()->DeleteEntity(first);
    // Its deletion notice takes it off; one that is gone already goes here.
    if (!_transient.empty() && _transient.front() == oldest && _transient.size() > kTransientLimit)
        _transient.erase(_transient.begin());
}

void Interface::OnRobotMoved()
{
    Entity* robot = GetRobot();
    // A contained robot, or one that is not an object, has no position to test against.
    if (!robot || robot->IsContained() || !robot->IsObject())
        return;
    // Without a client the range is 0, and only entities whose box covers the robot's point are
    // kept.
    const float range = GlobalClient ? static_cast<float>(GlobalClient->config.visionRange) : 0.0f;
    const engine::Vec3& centre = static_cast<const Object*>(robot)->GetPosition();
    for (const uint32_t handle : _transient) {
        Entity* entity = GetEntityByHandle(handle);
        if (!entity || !entity->IsObject())
            continue;
        const engine::Vec3& at = static_cast<const Object*>(entity)->GetPosition();
        const auto* prototype = dynamic_cast<const ObjectPrototype*>(entity->GetPrototype());
        const float halfX = prototype ? prototype->GetSize().x * 0.5f : 0.0f;
        const float halfY = prototype ? prototype->GetSize().y * 0.5f : 0.0f;
        // The entity's box is tested against a square of half-side range around the robot. With a
        // range of 100, the robot at x 0 and an entity of width 40 at x 130, 130 - 20 = 110
        // exceeds 100, so the entity is deleted.
        const bool overlaps = at.x + halfX >= centre.x - range && at.x - halfX <= centre.x + range
            && at.y + halfY >= centre.y - range && at.y - halfY <= centre.y + range;
        if (!overlaps) {
            if (World* world = World::From(entity->GetWorld()))
                world->DeleteEntity(entity);
            // Stops after one deletion, since the deletion notice may remove the handle from
            // _transient while this loop walks it.
            return;
        }
    }
}

void Interface::RemoveModifierListener(int32_t itemId)
{
    // Only the first matching entry is removed.
    auto found = std::find(modifierListeners.begin(), modifierListeners.end(), itemId);
    if (found != modifierListeners.end())
        modifierListeners.erase(found);
}

void Interface::NotifyModifierListeners(intptr_t event, intptr_t argument)
{
    // The notice is recorded even when no dialog manager exists.
    modifierNotices.emplace_back(event, argument);
    DialogManager* manager = dialogs();
    if (!manager)
        return;
    // A copy: a screen may leave the list while it hears of the change.
    const std::vector<int32_t> listeners = modifierListeners;
    for (const int32_t id : listeners) {
        DialogItem* item = manager->FindItem(id);
        // Items that are not live or have no worker are skipped.
        if (item && item->IsLive() && item->worker)
            item->worker(item, kEventObservedChange, event, argument);
    }
}

void Interface::CloseDialog(const char* name)
{
    DialogManager* manager = dialogs();
    DialogInfo* info = manager ? manager->GetDialogInfo(name) : nullptr;
    // Only an open dialog is destroyed; a closed one is left as it is.
    if (info && info->openRoot)
        manager->DestroyItem(info->openRoot);
}

void Interface::CloseInvInstDialog()
{
    CloseDialog("InvInst");
}

void Interface::CloseInvCargoDialog()
{
    CloseDialog("InvCargo");
}

void Interface::CloseItemsAmountDialog()
{
    CloseDialog("ItemsAmount");
}

void Interface::CloseRobotDeathDialog()
{
    CloseDialog("RobotDeath");
}

void Interface::RefreshInventoryDialogs()
{
    ++refreshInventoryCalls;
    DialogManager* manager = dialogs();
    if (!manager)
        return;
    for (const char* name : kInventoryDialogs) {
        DialogInfo* info = manager->GetDialogInfo(name);
        // Only open, live dialogs are refreshed.
        if (info && info->openRoot && info->openRoot->IsLive())
            info->openRoot->Call(kEventRefresh);
    }
}

void Interface::UpdateWeaponStats()
{
    // Cleared first, so a missing robot or an empty slot leaves zeros.
    std::fill(std::begin(weaponRanges), std::end(weaponRanges), 0.0f);
    Entity* robot = GetRobot();
    if (!robot || !robot->IsRobot())
        return;
    const auto& installed = static_cast<Robot*>(robot)->GetInstalledSlots();
    const auto& second = static_cast<Robot*>(robot)->GetSecondSlots();
    for (int weapon = 0; weapon < 2; ++weapon) {
        const size_t slot = kWeaponSlots[weapon];
        // The installed slot is preferred; the second slot is used only when the installed one
        // holds 0.
        uint32_t handle = slot < installed.size() ? installed[slot] : 0;
        if (handle == 0)
            handle = slot < second.size() ? second[slot] : 0;
        const Entity* item = GetEntityByHandle(handle);
        if (!item)
            continue;
        const double reach = item->ApplyModifiers(kParamWeaponReach, 0.0, 1);
        // The reach is scaled by 1.1: a reach of 500 becomes 550. Entries 0 and 1 hold the first
        // weapon's reach and minimum, entries 2 and 3 the second's.
        weaponRanges[weapon * 2] = static_cast<float>(reach + reach / 500.0 * 50.0);
        weaponRanges[weapon * 2 + 1] = static_cast<float>(item->ApplyModifiers(kParamWeaponMinimum, 0.0, 1));
    }
}

void Interface::ApplySkyBox(uint8_t clearFlag, uint32_t value)
{
    // The blend restarts even when no sky is applied below.
    skyTransitionTime = 0.0f;
    ResourceRegistry* registry = GetResourceRegistry();
    if (!GlobalClient || !registry)
        return;
    const RenderSettings& settings = GlobalClient->renderSettings;
    // clearFlag chooses between the clear and the anomaly layer lists.
    const std::vector<SkyLayer>& layers = clearFlag ? settings.clearSkyLayers : settings.anomalySkyLayers;
    if (layers.empty())
        return;
    // The server's value is unsigned for the modulo.
    const SkyLayer& layer = layers[value % layers.size()];
    const char* texture = registry->GetShaders().GetName(layer.texture);
    Material* material = skyMaterial(*registry);
    if (!texture || *texture == '\0' || !material)
        return;

    // The sky program blends from the second texture (the sky before) to the
    // first; a first sky has nothing to blend from.
    std::vector<std::string>& names = material->stages[0].textureNames;
    if (names.size() < 2)
        names.resize(2);
    // For a first sky both names become the new texture. Later, sky A followed by sky B gives B
    // first and A second, so the program blends from A to B.
    names[1] = _skyPlaced ? names[0] : texture;
    names[0] = texture;
    const float colour[3] = {layer.red, layer.green, layer.blue};
    for (int i = 0; i < 3; ++i) {
        fogTarget[i] = colour[i];
        // A first sky shows at once; later ones fade from the current colour.
        fogPrevious[i] = _skyPlaced ? fogColor[i] : colour[i];
        if (!_skyPlaced)
            fogColor[i] = colour[i];
    }
    skyLayer = layer.texture;
    // Looks the stage's textures up again by their new names.
    material->texturesLoaded = 0;
    MaterialGet(material->name);
}

std::unique_ptr<Entity> Interface::MakeDisplayObject(int64_t prototypeId)
{
    const EntityPrototype* prototype = GetPrototypeById(prototypeId);
    if (!prototype)
        return nullptr;
    // A prototype whose instance is not an object gives null, and the instance is freed with its
    // pointer.
    std::unique_ptr<Entity> object = prototype->CreateInstance();
    if (!object || !object->IsObject())
        return nullptr;
    prototype->ApplyTo(*object, 0);
    object->HandleEvent(kEntityCreated, 0, 0);
    return object;
}

void Interface::PlaceSkyObjects()
{
    for (int i = 0; i < 2; ++i) {
        // Creation is retried every frame until the prototype yields an object.
        if (!_skyObjects[i])
            _skyObjects[i] = MakeDisplayObject(kSkyPrototypes[i]);
        if (_skyObjects[i])
            static_cast<Object&>(*_skyObjects[i]).StorePosition(engine::Vec3(0.0f, 0.0f, camera.eye[2] + kSkyRaise[i]));
    }
}

void Interface::PlaceSnowEffect()
{
    PlaceSnowEffect(IsSnowSeasonOn());
}

void Interface::PlaceSnowEffect(bool snowSeason)
{
    if (!snowSeason)
        return;
    // Made once in the season and then moved each frame.
    if (!_snowEffect)
        _snowEffect = MakeDisplayObject(kSnowPrototype);
    // No world: the snowfall stands at the absolute height given, and an
    // effect that runs out cannot delete itself from a table it is not in.
    if (_snowEffect)
        static_cast<Object&>(*_snowEffect)
            .StorePosition(engine::Vec3(camera.eye[0], camera.eye[1], camera.eye[2] + kSnowRaise));
}

Entity* Interface::GetSkyObject(int index) const
{
    // Indices other than 0 and 1 give null.
    return index >= 0 && index < 2 ? _skyObjects[index].get() : nullptr;
}

void Interface::MarkOwnPartyFlag()
{
    Entity* robot = GetRobot();
    if (!robot || !robot->IsRobot())
        return;
    // The own robot is flagged directly, then every robot with the same display name in its world,
    // itself included.
    static_cast<Robot*>(robot)->SetParty(true);
    MarkPartyFlagByName(true);
}

bool Interface::MarkPartyFlagByName(bool value)
{
    Entity* robot = GetRobot();
    if (!robot || !robot->IsRobot() || !robot->GetWorld())
        return false;
    // Copied, since the visit compares it against every robot.
    const std::string name = robot->GetDisplayName();
    bool matched = false;
    forEachEntityOf(*World::From(robot->GetWorld()), [&](Entity& entity) {
        if (entity.IsRobot() && entity.GetDisplayName() == name) {
            static_cast<Robot&>(entity).SetParty(value);
            matched = true;
        }
    });
    return matched;
}

void Interface::ClearPartyFlags()
{
    // Skipped outside a view, as during a login response before the game is entered.
    if (viewMode == kViewNone)
        return;
    Entity* robot = GetRobot();
    if (!robot || !robot->GetWorld())
        return;
    forEachEntityOf(*World::From(robot->GetWorld()), [](Entity& entity) {
        if (entity.IsRobot())
            static_cast<Robot&>(entity).SetParty(false);
    });
}

const char* DisconnectReasonKey(int reason)
{
    // Reason 4 gives the exit-game key; -1 or 9 fall back to the lost-connection key.
    return reason >= 0 && reason < static_cast<int>(std::size(kReasonKeys)) ? kReasonKeys[reason] : kReasonKeys[1];
}

std::vector<int>& GetShownDisconnectReasons()
{
    // One list for the whole program, kept until it ends.
    static std::vector<int> reasons;
    return reasons;
}

void ShowDisconnectReason(int reason)
{
    std::vector<int>& shown = GetShownDisconnectReasons();
    // Only the last 16 reasons are kept.
    if (shown.size() >= kShownReasonsKept)
        shown.erase(shown.begin());
    shown.push_back(reason);

    const char* key = DisconnectReasonKey(reason);
    DialogManager* manager = dialogs();
    if (!manager)
        return;
    DialogInfo* login = manager->GetDialogInfo("Login");
    // With the login screen open, the error is shown there instead of in a dialog.
    if (login && login->openRoot) {
        GetClientScreens().LoginShowConnectError(key);
        return;
    }
    // The dialog takes its text while it opens.
    const std::string text = manager->GetLocalization().Get(key);
    manager->OpenDialog("Disconnect", reinterpret_cast<intptr_t>(text.c_str()));
}

bool IsWorldReady()
{
    // Not ready while any model or texture load is in flight.
    if (ModelLoadsInFlight() > 0 || TextureLoadsInFlight() > 0)
        return false;
    World* world = GlobalClient ? GlobalClient->worldManager.GetCurrentWorld() : nullptr;
    if (!world)
        return false;
    Terrain& terrain = world->GetTerrain();
    // Each call advances the terrain upload by one step and reports not ready, so callers poll
    // until the upload ends and no terrain job is running.
    if (terrain.IsUploadPending()) {
        terrain.UploadStep();
        return false;
    }
    return !terrain.IsJobRunning();
}

