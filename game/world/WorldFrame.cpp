// The world's share of each frame: view range and fog, the frustum, culling
// of passive and active objects, batched models and the overlays.

#include "game/world/World.h"

#include "game/model/Kind.h"
#include "game/model/LocationPrototype.h"
#include "game/model/Object.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/PlayerContext.h"
#include "game/model/Robot.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/LabelMask.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/ToolkitMath.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/WorldManager.h"

#include "engine/base/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

static_assert(sizeof(ViewCamera) == 17 * sizeof(float), "the camera is compared word by word");

constexpr uint32_t kFlagHidden = 0x400;
constexpr uint32_t kFlagLocationHidden = 0x100;
constexpr float kLargeRadius = 250.0f;
constexpr float kQueryMargin = 1000.0f;

uint32_t FrameNowMs()
{
    return static_cast<uint32_t>(engine::Clock::now() / (engine::Clock::kTicksPerSecond / 1000));
}

float HorizontalDistance(const engine::Vec3& a, const engine::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

engine::Vec3 Cross(const engine::Vec3& a, const engine::Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

engine::Vec3 Unit(const engine::Vec3& v)
{
    const float length = std::sqrt(v.dot(v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

engine::Vec3 FromFloats(const float* v)
{
    return {v[0], v[1], v[2]};
}

// The bounding radius: half the length of the prototype's size.
float RadiusOf(const Object& object)
{
    const ObjectPrototype* prototype = object.GetObjectPrototype();
    return prototype ? -prototype->GetRadius() : 0.0f;
}

} // namespace

void World::PrepareFrame(const ViewCamera& camera, FrameParams& params, const float* skyColor)
{
    _cameraChanged = false;
    _viewMatrix = params.view;

    // Without a player's robot the view centre stands in for it, on the ground.
    const Entity* player = GetPlayerRobot();
    // The player entity is used only when it is an Object whose world is this one. In every other
    // case the fallback below applies.
    const Object* robot = player && Kind::IsA(player->KindCode(), Kind::kObject) && player->GetWorld() == this
        ? static_cast<const Object*>(player)
        : nullptr;
    WorldView& view = _manager.GetView();
    _viewPoint = robot ? robot->GetAbsolutePosition() : engine::Vec3(view.viewCentre.x, view.viewCentre.y, 0.0f);
    // The world ticks around the ground under the middle of the window; on
    // the horizon there is none and the last point stays.
    const int32_t windowWidth = GetClientWindowWidth();
    const int32_t windowHeight = GetClientWindowHeight();
    engine::Vec3 centre;
    // ScreenToGround projects the window's centre pixel, e.g. (400, 300) for an 800×600 window,
    // onto the ground at the view point's height. When it returns false, viewCentre keeps its
    // previous value.
    if (camera.ScreenToGround(windowWidth, windowHeight, windowWidth / 2, windowHeight / 2, _viewPoint.z, centre))
        view.viewCentre = centre;

    _viewRange = GetViewRange(view.viewDistanceFactor);
    // Fog begins at 60% and ends at 120% of the view range. With a range of 1000 that is 600 to
    // 1200, so the culling distance of 1000 falls between fog start and end.
    params.fogStart = 0.6f * _viewRange;
    params.fogEnd = 1.2f * _viewRange;

    float translation[16];
    std::memcpy(translation, kIdentityMatrix.data(), sizeof(translation));
    translation[12] = _viewPoint.x;
    translation[13] = _viewPoint.y;
    translation[14] = _viewPoint.z;
    float product[16];
    // Elements 12 to 14 of view × translation are the translation part, i.e. where the view matrix
    // maps the view point. They are copied out as params.eye.
    Matrix4Multiply(params.view, translation, product);
    std::memcpy(params.eye, product + 12, 3 * sizeof(float));
    params.camera[0] = _viewPoint.x;
    params.camera[1] = _viewPoint.y;
    params.camera[2] = _viewPoint.z;
    // params.camera holds six floats: the view point followed by the camera eye.
    std::memcpy(params.camera + 3, camera.eye, 3 * sizeof(float));
    std::memcpy(params.fogColor, skyColor, 3 * sizeof(float));
    // The sky colour (three floats) becomes the fog colour of both the frame parameters and the
    // shared toolkit state.
    std::memcpy(Toolkit().fogColor, skyColor, 3 * sizeof(float));

    const auto* words = reinterpret_cast<const float*>(&camera);
    // A detected change sets _cameraChanged, which makes this frame recollect passives, move the
    // terrain window and recompute active culling.
    if (std::memcmp(words, _camera, 16 * sizeof(float)) != 0) {
        std::memcpy(_camera, words, 17 * sizeof(float));
        _cameraChanged = true;
    }

    // Four side planes through the eye and the near plane; no far plane,
    // the distance tests stand in for it.
    _eye = FromFloats(camera.eye);
    const engine::Vec3 right = FromFloats(camera.right);
    const engine::Vec3 forward = FromFloats(camera.forward);
    const engine::Vec3 up = FromFloats(camera.up);
    // Clamped to at least 1 so the aspect ratio below never divides by zero.
    const int32_t width = std::max(Toolkit().viewportWidth, 1);
    const int32_t height = std::max(Toolkit().viewportHeight, 1);
    // Half the vertical field of view, converted from degrees to radians. For example, 60° gives t
    // = tan 30° ≈ 0.577, and an 800×600 viewport then gives w ≈ 0.770.
    const float t = std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    const float w = t * static_cast<float>(width) / static_cast<float>(height);
    // Corner rays at unit forward depth, in the order top-left, bottom-left, bottom-right,
    // top-right. Each pair of neighbours therefore spans one side of the view pyramid.
    const engine::Vec3 edges[4] = {forward - right * w + up * t, forward - right * w - up * t,
                                   forward + right * w - up * t, forward + right * w + up * t};
    for (int side = 0; side < 4; ++side) {
        // The cross product of two neighbouring corner rays is normal to the side plane they span.
        // It is flipped to face forward, so points inside the view get positive signed distances.
        engine::Vec3 normal = Unit(Cross(edges[side], edges[(side + 1) % 4]));
        if (normal.dot(forward) < 0.0f)
            normal = normal * -1.0f;
        // Every side plane passes through the eye, hence the offset -n·eye, which makes n·p +
        // offset zero at the eye.
        _planes[side] = {normal, -normal.dot(_eye)};
    }
    const engine::Vec3 nearNormal = Unit(forward);
    // The near plane faces forward and lies nearDistance ahead of the eye.
    _planes[4] = {nearNormal, -nearNormal.dot(_eye + nearNormal * Toolkit().nearDistance)};

    // The query box is a square around the view point with half-side range + 1000. For range 2000
    // it reaches 3000 to either side, wider than the range test accepts.
    _queryLower[0] = _viewPoint.x - (_viewRange + kQueryMargin);
    _queryLower[1] = _viewPoint.y - (_viewRange + kQueryMargin);
    _queryUpper[0] = _viewPoint.x + (_viewRange + kQueryMargin);
    _queryUpper[1] = _viewPoint.y + (_viewRange + kQueryMargin);

    _statistics.localEntities = static_cast<int32_t>(_entities.GetSize());
    // Passives are recollected only when the camera changed or the set is empty. Otherwise last
    // frame's set is reused as it is.
    if (_cameraChanged || _visiblePassives.empty())
        CollectVisiblePassives();
    if (_cameraChanged)
        UpdateTerrainWindow(_viewPoint.x, _viewPoint.y, view.viewDistanceFactor);
    if (_terrain.IsUploadPending())
        _terrain.UploadStep();

    // When the purge pacer's tick returns true, the batch map and the cached last batch are
    // discarded. On other frames the batches are kept and handed to EmptyModelBatches.
    if (UpdatePacerTick(_purgePacer, 1, FrameNowMs())) {
        _batches.clear();
        _lastBatch = nullptr;
    } else {
        EmptyModelBatches();
    }
}

// A sphere is outside only when its centre lies more than radius behind some plane. With radius 3,
// a signed distance of -5 is outside but -2 is not, so spheres crossing a plane are kept.
bool World::OutsideFrustum(const engine::Vec3& centre, float radius) const
{
    for (const Plane& plane : _planes) {
        if (plane.normal.dot(centre) + plane.offset < -radius)
            return true;
    }
    return false;
}

void World::CollectVisiblePassives()
{
    _visiblePassives.clear();
    std::vector<Object*> candidates;
    // Only x and y bound the quadtree query; the z of both corners is 0.
    _quadtree->Query({_queryLower[0], _queryLower[1], 0.0f}, {_queryUpper[0], _queryUpper[1], 0.0f}, candidates);
    _statistics.passiveCandidates = static_cast<int32_t>(candidates.size());
    _statistics.passiveCulled = 0;
    for (Object* object : candidates) {
        const engine::Vec3 position = object->GetAbsolutePosition();
        const float radius = RadiusOf(*object);
        const float distance = HorizontalDistance(position, _viewPoint);
        // Between half and full range only large objects remain.
        if (object->IsReleased() || OutsideFrustum(position, radius) || distance >= _viewRange
            || (distance > _viewRange / 2.0f && radius < kLargeRadius)) {
            ++_statistics.passiveCulled;
            continue;
        }
        // The key is the horizontal distance from the eye truncated to an integer, not the
        // distance from the view point tested above.
        _visiblePassives.emplace(static_cast<int32_t>(HorizontalDistance(position, _eye)), object);
    }
    _statistics.passiveVisible = static_cast<int32_t>(_visiblePassives.size());
}

void World::DrawObjects()
{
    // Every visible passive gets its view distance and render preparation each frame, even when
    // the set was reused.
    for (const auto& [distance, object] : _visiblePassives) {
        object->UpdateViewDistance(_eye, _cameraChanged);
        object->PrepareRender(_viewMatrix, _cameraChanged, true);
    }
    // Static actives are recollected when the static pacer's tick returns true, the camera changed
    // or the list is empty. They are filtered by the frustum alone, with no distance test.
    if (UpdatePacerTick(_staticPacer, 1, FrameNowMs()) || _cameraChanged || _staticActives.empty()) {
        std::vector<Object*> found;
        _activePositions.CollectStaticActives(_queryLower[0], _queryLower[1], _queryUpper[0], _queryUpper[1], found);
        _staticActives.clear();
        for (Object* object : found) {
            if (!OutsideFrustum(object->GetAbsolutePosition(), RadiusOf(*object)))
                _staticActives.push_back(object);
        }
    }
    for (Object* object : _staticActives)
        object->PrepareRender(_viewMatrix, _cameraChanged, true);
    // Only batches holding at least one transform go to the draw queue.
    for (auto& [key, batch] : _batches) {
        if (!batch.transforms.empty())
            DrawQueueAddModel(&batch);
    }
}

bool World::CullObjects()
{
    // The cull pacer is evaluated first, so it is ticked even when a camera change alone would
    // force the recompute. The result tells the caller whether the set was rebuilt this frame.
    const bool recompute = UpdatePacerTick(_cullPacer, 5, FrameNowMs()) || _cameraChanged || _visibleActives.empty();
    if (recompute) {
        _visibleActives.clear();
        std::vector<Object*> candidates;
        _activePositions.CollectVisible(_queryLower[0], _queryLower[1], _queryUpper[0], _queryUpper[1], candidates);
        _statistics.activeCandidates = static_cast<int32_t>(candidates.size());
        _statistics.activeCulled = 0;
        for (Object* object : candidates) {
            const EntityPrototype* prototype = object->GetPrototype();
            if (object->IsReleased() || OutsideFrustum(object->GetAbsolutePosition(), RadiusOf(*object))
                || (prototype && prototype->HasFlags(kFlagHidden))) {
                ++_statistics.activeCulled;
                continue;
            }
            const uint32_t kind = object->KindCode();
            // Locations flagged 0x100 are culled unless their location type is 1.
            if (Kind::IsA(kind, Kind::kLocation) && prototype && prototype->HasFlags(kFlagLocationHidden)
                && static_cast<const LocationPrototype*>(prototype)->GetLocationType() != 1) {
                ++_statistics.activeCulled;
                continue;
            }
            // Invisible robots leave the set without counting as culled, so activeCandidates can
            // exceed activeCulled plus activeVisible. They only get a transform refresh request.
            if (Kind::IsA(kind, Kind::kRobot) && static_cast<const Robot*>(object)->IsInvisible()) {
                object->RequestTransformRefresh();
                continue;
            }
            object->UpdateViewDistance(_eye, _cameraChanged);
            _visibleActives.emplace(object->GetViewDistance(), object);
        }
        _statistics.activeVisible = static_cast<int32_t>(_visibleActives.size());
    }
    // Render preparation runs every frame over the last computed set. It passes false as the third
    // argument, where the passive and static passes pass true.
    for (const auto& [distance, object] : _visibleActives)
        object->PrepareRender(_viewMatrix, _cameraChanged, false);
    return recompute;
}

void World::PrepareOverlays(LabelMask* mask)
{
    // A null mask is allowed. When given, the mask is emptied before the overlays of the visible
    // actives are updated.
    if (mask)
        mask->Clear();
    for (const auto& [distance, object] : _visibleActives)
        object->UpdateOverlay(1);
}

void World::DrawOverlays()
{
    // Every overlay is built before the world's render groups are submitted.
    for (const auto& [distance, object] : _visibleActives)
        object->BuildOverlay();
    SubmitWorldRenderGroups();
}
