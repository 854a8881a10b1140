/*
 * Gives a composite object one render record per part of its prototype and draws each part's model
 * at all of that part's placements. The records are made on the creation event, or lazily by
 * PrepareRender if that event never came. PrepareRender then sets up each part whose model is
 * ready, places it relative to the object's position and axes, and queues it for drawing. A part's
 * setUp mark stays set once it is taken, so only parts still loading are retried each frame. The
 * object's dirty marks decide when placed parts are placed again.
 */
#include "game/model/ObjectComposite.h"

#include "game/model/ObjectCompositePrototype.h"
#include "game/model/PlayerContext.h"
#include "game/model/PrototypeAs.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/Model.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/model/EntityWorld.h"

#include "engine/math/Mat4.h"

#include <cstring>

namespace {

// Id 0 means no resource; a missing entry or a handle that is not positive also gives 0, which
// callers treat as not loaded.
int32_t LoadedHandle(ResourceList& list, uint32_t n)
{
    if (n == 0)
        return 0;
    const ResourceEntry* entry = list.Get(static_cast<int32_t>(n));
    return entry && entry->handle > 0 ? entry->handle : 0;
}

} // namespace

int ObjectComposite::HandleEvent(int type, intptr_t a, intptr_t b)
{
    // Only the creation event builds records; every event, that one included, then goes on to
    // Object.
    if (type == kEntityCreated)
        CreatePartRecords();
    return Object::HandleEvent(type, a, b);
}

void ObjectComposite::CreatePartRecords()
{
    // Clearing first keeps a repeated creation event from adding records; the flag is set even
    // without a composite prototype, so PrepareRender does not retry every frame.
    _parts.clear();
    _partsCreated = true;
    const ObjectCompositePrototype* prototype = PrototypeAs<ObjectCompositePrototype>(*this);
    if (!prototype)
        return;
    _parts.resize(prototype->GetParts().size());
    for (size_t i = 0; i < _parts.size(); ++i) {
        ModelInstance& instance = _parts[i].instance;
        instance.Reset();
        instance.enabled = 1;
        instance.kind = ModelInstance::kKindModel;
        // One identity matrix per placement, so the instance already holds as many transforms as
        // the part has placements before it is first placed.
        instance.transforms.assign(prototype->GetParts()[i].placements.size(), kIdentityMatrix);
    }
}

bool ObjectComposite::SetUpPart(PartRecord& record, uint32_t prototypeId)
{
    // A part with prototype id 0 takes the default prototype.
    const EntityPrototype* part = GetPrototypeById(prototypeId == 0 ? PrototypesManager::kDefaultId : prototypeId);
    ResourceRegistry* registry = GetResourceRegistry();
    // A part that is not an object prototype, or a missing registry, leaves the record not set up,
    // and it is tried again next frame.
    if (!part || !part->IsA(ObjectPrototype::kCode) || !registry)
        return false;
    const auto& prototype = *static_cast<const ObjectPrototype*>(part);
    // Model and materials load in the background, asked for together: the
    // part waits for its model frame by frame.
    ModelInstance& instance = record.instance;
    const int32_t model = LoadedHandle(registry->GetModels(), prototype.GetModel());
    instance.material = LoadedHandle(registry->GetShaders(), prototype.GetMaterial());
    // With detail disabled, the detail texture and UV set are left as they are.
    if (!IsDetailDisabled()) {
        instance.detailTexture = LoadedHandle(registry->GetShaders(), prototype.GetSecondMaterial());
        instance.detailUVSet = prototype.GetSecondMaterialMode();
    }
    if (IsSnowSeasonOn())
        instance.blendTexture = LoadedHandle(registry->GetShaders(), prototype.GetSnowMaterial());
    // The materials are stored on every attempt, but the model only once it is ready, so setUp
    // marks an instance that has its model and scale.
    if (model == 0 || ModelState(model) != Model::kReady)
        return false;
    instance.model = model;
    instance.scale[0] = prototype.GetScale().x;
    instance.scale[1] = prototype.GetScale().y;
    instance.scale[2] = prototype.GetScale().z;
    record.setUp = true;
    return true;
}

void ObjectComposite::PlaceParts(PartRecord& record, const CompositePart& part, const float* context) const
{
    const engine::Vec3& origin = GetPosition();
    const Axes& axes = GetAxes();
    const EntityWorld* world = GetWorld();
    const bool overTerrain = world && (GetFlags() & kFlagAbsoluteHeight) == 0;
    // Maps a vector from the composite's own frame into the world, with its axes as the basis:
    // with axes x=(0,1,0), y=(-1,0,0), the local (2,0,0) becomes (0,2,0).
    const auto inComposite = [&axes](const engine::Vec3& v) { return axes.x * v.x + axes.y * v.y + axes.z * v.z; };
    engine::Mat4 view;
    if (context)
        std::memcpy(view.m, context, sizeof(view.m));
    // The count follows the prototype's placements, in case it differs from the count the records
    // were made with.
    record.instance.transforms.resize(part.placements.size());
    for (size_t i = 0; i < part.placements.size(); ++i) {
        const CompositePlacement& placement = part.placements[i];
        engine::Vec3 point = origin + inComposite(placement.position);
        // Each placement takes the ground height at its own x and y, so the parts of one composite
        // follow the terrain separately.
        if (overTerrain)
            point.z += world->GetGroundHeight(point.x, point.y);
        const engine::Vec3 columns[3] = {inComposite(placement.xAxis), inComposite(placement.yAxis),
                                         inComposite(placement.zAxis)};
        engine::Mat4 matrix;
        // Column-major: the three axis columns go to m[0..2], m[4..6] and m[8..10], each scaled by
        // the part's scale along that axis; the translation goes to m[12..14].
        for (int column = 0; column < 3; ++column) {
            matrix.m[4 * column] = columns[column].x * record.instance.scale[column];
            matrix.m[4 * column + 1] = columns[column].y * record.instance.scale[column];
            matrix.m[4 * column + 2] = columns[column].z * record.instance.scale[column];
        }
        matrix.m[12] = point.x;
        matrix.m[13] = point.y;
        matrix.m[14] = point.z;
        // The context multiplies from the left, and the result overwrites the placement matrix.
        engine::Mat4::multiply(view, matrix, &matrix);
        std::memcpy(record.instance.transforms[i].data(), matrix.m, sizeof(matrix.m));
    }
}

void ObjectComposite::PrepareRender(const float* context, bool force, bool batch)
{
    // Taking the marks clears them, so a move or a turn places every part again exactly once.
    force = TakeDirtyMarks(force);
    if (!_partsCreated)
        HandleEvent(kEntityCreated, 0, 0);
    const ObjectCompositePrototype* prototype = PrototypeAs<ObjectCompositePrototype>(*this);
    if (!prototype)
        return;
    const std::vector<CompositePart>& parts = prototype->GetParts();
    // Bounded by both sizes, so records and prototype parts of different counts are never indexed
    // past either end.
    for (size_t i = 0; i < _parts.size() && i < parts.size(); ++i) {
        PartRecord& record = _parts[i];
        bool forced = force;
        if (!record.setUp) {
            if (!SetUpPart(record, parts[i].prototypeId))
                continue;
            // A part set up just now still has identity transforms, so it is placed even when
            // nothing forces it.
            forced = true;
        }
        if (forced)
            PlaceParts(record, parts[i], context);
        // Each set-up part is queued every frame, whether or not it was placed again.
        DrawQueueAddModel(&record.instance);
    }
}
