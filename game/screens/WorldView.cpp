// The HUD's world view and minimap: the item that draws the 3D world under
// the view camera and hands the pointer to the interface, and the minimap
// of the objects around the player's robot.

#include "game/screens/WorldView.h"

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/client/ObserverDialog.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/Minimap.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/render3d/DrawQueue.h"
#include "game/world/Environment.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/RenderSettings.h"
#include "game/render3d/ToolkitMath.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/renderer/Renderer.h"

#include <cstring>
#include <memory>

namespace {

// Codes of the screens' query (event 34) and of the container's notices.
constexpr intptr_t kQueryMayDrop = 4;
// A drag starting or ending over the world is answered with 2, whatever the dragged item.
constexpr intptr_t kQueryDragStart = 6;
constexpr intptr_t kQueryDragEnd = 7;
// Asks to open the container of a world object that the player uses.
constexpr intptr_t kQueryUseObject = 19;
// Container notices: the container gone, attached, or refused.
constexpr intptr_t kNoticeGone = 0;
constexpr intptr_t kNoticeAttached = 42;
constexpr intptr_t kNoticeRefused = 45;
// Fog starts and ends at these fractions of the toolkit's far distance. A far distance of 1000
// gives fog from 600 to 900.
constexpr float kFogNear = 0.6f;
constexpr float kFogFar = 0.9f;
constexpr float kWorldFarDistance = 1000000.0f;
// Used only when the toolkit's near distance is not positive.
constexpr float kWorldNearDistance = 10.0f;
// The minimap is rebuilt at most this often, paced by client time. Between rebuilds it draws its
// last commands.
constexpr uint32_t kMinimapRebuildsPerSecond = 10;

// Created when the item opens, freed when it closes.
struct WorldViewData {
    // Exists only while an attach request started here is waiting for the container's answer.
    std::unique_ptr<ObserverDialog> containerObserver;
};

// Shared by every world view item: the camera last used to build the view matrix, whether any
// camera has been used, and how many builds there have been. ResetWorldViewPass restores all
// three.
struct WorldPassState {
    ViewCamera camera;
    bool seen = false;
    int32_t viewMatrixBuilds = 0;
};

WorldPassState& passState()
{
    static WorldPassState s_state;
    return s_state;
}

WorldViewData* dataOf(DialogItem* item)
{
    return static_cast<WorldViewData*>(item->userPointer);
}

// These events go to the interface's world mouse handler before the default worker sees them.
bool isPointerEvent(uint32_t event)
{
    switch (event) {
    case kEventLeftDown:
    case kEventLeftUp:
    case kEventRightDown:
    case kEventRightUp:
    case kEventPointerMoved:
    case kEventWheelBack:
    case kEventWheelForward:
        return true;
    default:
        return false;
    }
}

// May the dragged entity be dropped on the world?
int32_t answerDrop(DialogItem* item, intptr_t a, intptr_t p)
{
    const auto* drop = reinterpret_cast<const DropQuery*>(p);
    const Entity* entity = drop ? GetEntityByHandle(drop->item) : nullptr;
    if (!entity)
        return 0;
    if (entity->IsA(Kind::kActive)) {
        const Entity* holder = GetEntityByHandle(static_cast<uint32_t>(static_cast<const Active*>(entity)->GetPlace().container));
        if (holder && holder->IsRobot()) {
            const Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
            return robot && !robot->IsContained() ? 1 : 0;
        }
    }
    return DialogItemDefaultWorker(item, kEventScreenQuery, a, p);
}

} // namespace

// Counts the passes that rebuilt the view matrix since the last reset.
int32_t GetWorldViewMatrixBuilds()
{
    return passState().viewMatrixBuilds;
}

void ResetWorldViewPass()
{
    passState() = WorldPassState();
}

int32_t Item_WorldView(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    Client* client = GlobalClient;
    // Without a client, the item acts as a plain dialog item.
    if (!client)
        return DialogItemDefaultWorker(item, event, a, p);
    Interface& gameInterface = client->interface;

    if (isPointerEvent(event)) {
        // The interface may consume pointer events only in a view mode; otherwise they fall to the
        // default worker.
        if (gameInterface.viewMode != Interface::kViewNone
            && gameInterface.OnWorldMouse(event, reinterpret_cast<const PointerEvent*>(a)))
            return kHandled;
        return DialogItemDefaultWorker(item, event, a, p);
    }
    switch (event) {
    case kEventOpened: {
        // Frees state left by an earlier opening before replacing it.
        delete dataOf(item);
        item->userPointer = new WorldViewData;
        // The interface's reset zeroes the context: the first pass builds
        // the view matrix again, whatever camera the last one saw.
        passState().seen = false;
        FrameParams& context = gameInterface.renderContext;
        context.timeMs = client->GetClientTime();
        // Uses the toolkit's far distance as it stands at opening. Each shown frame later sets it
        // to kWorldFarDistance.
        context.fogStart = Toolkit().farDistance * kFogNear;
        context.fogEnd = Toolkit().farDistance * kFogFar;
        context.SetFogOn(true);
        std::memcpy(context.fogColor, gameInterface.fogColor, sizeof context.fogColor);
        break;
    }
    case kEventClosing:
        delete dataOf(item);
        item->userPointer = nullptr;
        break;
    case kEventScreenQuery:
        if (a == kQueryMayDrop)
            return answerDrop(item, a, p);
        if (a == kQueryDragStart || a == kQueryDragEnd)
            return 2;
        if (a == kQueryUseObject) {
            Entity* object = reinterpret_cast<Entity*>(p);
            Container& container = gameInterface.GetContainer();
            WorldViewData* data = dataOf(item);
            // An attach is requested only when the container is idle and the object is within
            // reach. The observer then waits for one of the notices below.
            if (data && object && container.GetState() == Container::kNone && gameInterface.IsInReach(object)) {
                container.RequestAttach(object, 0);
                data->containerObserver = std::make_unique<ObserverDialog>(&container, item->id);
            }
        }
        break;
    case kEventObservedChange:
        if (WorldViewData* data = dataOf(item)) {
            // Gone or refused ends the wait. Attached ends it too, and opens the container dialog.
            if (a == kNoticeGone || a == kNoticeRefused) {
                data->containerObserver.reset();
                return kHandled;
            }
            if (a == kNoticeAttached) {
                data->containerObserver.reset();
                if (item->manager)
                    item->manager->OpenDialog("InvContainer");
                return kHandled;
            }
        }
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// Returns whether the view matrix was rebuilt, which the frame passes on as cameraMoved. The
// camera is compared byte for byte with the last one used, so an unchanged camera costs no
// rebuild.
bool PrepareWorldViewCamera(Interface& gameInterface)
{
    WorldPassState& state = passState();
    const ViewCamera& camera = gameInterface.camera;
    if (state.seen && std::memcmp(&state.camera, &camera, sizeof camera) == 0)
        return false;
    FrameParams& context = gameInterface.renderContext;
    std::memcpy(context.view, kIdentityMatrix.data(), sizeof context.view);
    // Looks one forward step from the eye. An eye at (0, 2, 0) with forward (0, 0, 1) looks at (0,
    // 2, 1).
    const float target[3] = {camera.eye[0] + camera.forward[0], camera.eye[1] + camera.forward[1],
                             camera.eye[2] + camera.forward[2]};
    MatrixLookAt(context.view, camera.eye, target, camera.up);
    context.fovHorizontal = camera.firstValue;
    context.fovVertical = camera.fieldOfView;
    state.camera = camera;
    state.seen = true;
    // Counts only the passes that rebuilt the matrix.
    ++state.viewMatrixBuilds;
    return true;
}

namespace {

// Draws what the pass queued over everything drawn before, without fog, and
// empties the pass lists: the sky and the markers.
void flushOverlay(FrameParams& context)
{
    Render3DSetOverlay(true);
    context.SetFogOn(false);
    Render3DFrame(context);
    context.SetFogOn(true);
    DrawPass().ResetCounts();
    Render3DSetOverlay(false);
}

// The sky and, in the snow season, the snowfall, around the eye.
void drawSky(Interface& gameInterface, bool cameraMoved)
{
    const float* view = gameInterface.renderContext.view;
    gameInterface.PlaceSkyObjects();
    // Prepares the two sky objects, at indices 0 and 1, skipping any that are missing.
    for (int i = 0; i < 2; ++i) {
        if (Entity* sky = gameInterface.GetSkyObject(i))
            sky->PrepareRender(view, cameraMoved, false);
    }
    gameInterface.PlaceSnowEffect();
    if (Entity* snow = gameInterface.GetSnowEffect())
        snow->PrepareRender(view, cameraMoved, false);
}

} // namespace

void Item_WorldView_Show(DialogItem*)
{
    Client* client = GlobalClient;
    World* world = client ? client->worldManager.GetCurrentWorld() : nullptr;
    if (!world)
        return;
    client->BeginTiming(Client::kTimingWorldView);
    Interface& gameInterface = client->interface;
    WorldManager& worlds = client->worldManager;
    // The view distance follows the render range setting on every frame.
    worlds.GetView().viewDistanceFactor = client->settings.renderRange;

    const bool cameraMoved = PrepareWorldViewCamera(gameInterface);
    FrameParams& context = gameInterface.renderContext;
    context.timeMs = client->GetClientTime();
    ToolkitState& toolkit = Toolkit();
    // A zero or negative near distance falls back to kWorldNearDistance.
    if (toolkit.nearDistance <= 0.0f)
        toolkit.nearDistance = kWorldNearDistance;
    toolkit.farDistance = kWorldFarDistance;
    // What the dialogs drew so far goes first; the world is drawn over it.
    if (engine::Renderer* renderer = GetRendererCached())
        renderer->render();

    // Clears colour and depth before the 3D passes.
    Render3DBegin(context, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    toolkit.farDistance = kWorldFarDistance;
    // Each group is flushed before the next: sky, then terrain with route markers, then objects
    // with click markers.
    drawSky(gameInterface, cameraMoved);
    flushOverlay(context);

    world->PrepareFrame(gameInterface.camera, context, gameInterface.fogColor);
    toolkit.farDistance = kWorldFarDistance;
    world->GetTerrain().Draw(context);
    gameInterface.DrawRouteMarkers(cameraMoved);
    flushOverlay(context);
    world->DrawObjects();
    const bool recomputed = world->CullObjects();
    // Walks the environments by index until the first null one.
    for (int32_t index = 0; Environment* environment = worlds.GetEnvironment(index); ++index)
        environment->OnFrame();
    Render3DFrame(context);
    DrawPass().ResetCounts();
    gameInterface.DrawClickMarkers(cameraMoved);
    flushOverlay(context);
    Render3DEnd();
    client->EndTiming(Client::kTimingWorldView);

    client->BeginTiming(Client::kTimingWorldLabels);
    if (gameInterface.viewMode != Interface::kViewNone) {
        // Labels are laid out again only when culling recomputed the objects or the camera moved,
        // but they are drawn on every frame.
        if (recomputed || cameraMoved)
            world->PrepareOverlays(&client->renderSettings.GetLabelMask());
        world->DrawOverlays();
    }
    client->EndTiming(Client::kTimingWorldLabels);
}

void Item_MapView_Show(DialogItem* item)
{
    Client* client = GlobalClient;
    if (!client || client->interface.viewMode == Interface::kViewNone)
        return;
    const Entity* robot = client->interface.GetRobot();
    World* world = robot ? World::From(robot->GetWorld()) : nullptr;
    // No minimap without a world, or while the robot is contained.
    if (!world || robot->IsContained())
        return;
    Minimap& minimap = Minimap::Instance();
    // Rebuilds at most kMinimapRebuildsPerSecond times a second. Between rebuilds, the last built
    // commands are drawn again.
    if (UpdatePacerTick(minimap.GetPacer(), kMinimapRebuildsPerSecond, static_cast<uint32_t>(client->GetClientTime())))
        minimap.Rebuild(*robot, *world, client->interface.camera, *item);
    engine::Renderer* renderer = GetRendererCached();
    if (!renderer || minimap.GetCommands().empty())
        return;
    // Passes the minimap's own commands by address, so they must stay in place until render()
    // below.
    for (engine::QuadCommand& command : minimap.GetCommands())
        renderer->addCommand(&command);
    renderer->render();
}
