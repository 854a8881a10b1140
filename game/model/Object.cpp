#include "game/model/Object.h"

#include "game/model/AxisMath.h"
#include "game/model/FileFields.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/PlayerContext.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/model/EntityWorld.h"

#include "engine/base/Log.h"
#include "engine/math/ProductColumn.h"
#include "netkit/BitStream.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory_resource>
#include <new>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;
// The first turn away from a nearly opposite direction, about the vertical.
const float kCosTenDegrees = std::cos(10.0f * kDegrees);
const float kSinTenDegrees = std::sin(10.0f * kDegrees);
constexpr float kNearlyOpposite = -0.98f;
constexpr float kNoDirection = 0.001f;

constexpr int32_t kRobotDetailStart = 1000;
constexpr int32_t kRobotDetailStep = 600;
constexpr int32_t kObjectDetailStart = 2000;
constexpr int32_t kObjectDetailStep = 2000;
constexpr int32_t kLastLevelOfDetail = 255;

engine::Vec3 Cross(const engine::Vec3& a, const engine::Vec3& b)
{
    engine::Vec3 result;
    engine::Vec3::cross(a, b, &result);
    return result;
}

// v turned by the angle about a unit axis (Rodrigues' formula).
engine::Vec3 Rotate(const engine::Vec3& v, const engine::Vec3& axis, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const engine::Vec3 across = Cross(axis, v);
    const float along = axis.dot(v) * (1.0f - c);
    return v * c + across * s + axis * along;
}

// The handle of entry n of a registry list, loaded on first use; 0 for none.
int32_t RegistryHandle(ResourceList& list, uint32_t n)
{
    if (n == 0)
        return 0;
    const ResourceEntry* entry = list.Get(static_cast<int32_t>(n));
    return entry ? entry->handle : 0;
}

// The instance's first matrix: the context (null: the identity) times the
// placement, the axes then the position as columns, with the engine's
// product column by column. Kept in registers, the product is stored once,
// straight into the transform; the first three columns are scaled when
// asked (a factor of 1 would leave a column as it is).
inline void StoreInstanceMatrix(ModelInstance& instance, const float* context, bool applyScale,
                                const engine::Vec3& position, const Object::Axes& axes)
{
    const float* view = context ? context : kIdentityMatrix.data();
    const __m128 a0 = _mm_loadu_ps(view);
    const __m128 a1 = _mm_loadu_ps(view + 4);
    const __m128 a2 = _mm_loadu_ps(view + 8);
    const __m128 a3 = _mm_loadu_ps(view + 12);
    if (instance.transforms.empty())
        instance.transforms.push_back(kIdentityMatrix);
    float* out = instance.transforms[0].data();
    const engine::Vec3* columns[3] = {&axes.x, &axes.y, &axes.z};
    for (int c = 0; c < 3; ++c) {
        __m128 column = engine::productColumn(a0, a1, a2, a3, columns[c]->x, columns[c]->y, columns[c]->z, 0.0f);
        if (applyScale)
            column = _mm_mul_ps(column, _mm_set1_ps(instance.scale[c]));
        _mm_storeu_ps(out + 4 * c, column);
    }
    _mm_storeu_ps(out + 12, engine::productColumn(a0, a1, a2, a3, position.x, position.y, position.z, 1.0f));
}

// The pool of the objects' model instances. Never destroyed: an object may
// die after static destruction has begun.
std::pmr::memory_resource& InstancePool()
{
    static auto* pool = new std::pmr::synchronized_pool_resource;
    return *pool;
}

} // namespace

const ObjectPrototype* Object::GetObjectPrototype() const
{
    const EntityPrototype* prototype = GetPrototype();
    if (!prototype || !prototype->IsA(ObjectPrototype::kCode))
        return nullptr;
    return static_cast<const ObjectPrototype*>(prototype);
}

bool Object::IsWithinWorld(const engine::Vec3& point) const
{
    // Written so that NaN is refused too.
    return point.x >= -kWorldLimit && point.x <= kWorldLimit && point.y >= -kWorldLimit && point.y <= kWorldLimit;
}

void Object::ComputeBounds()
{
    const ObjectPrototype* prototype = GetObjectPrototype();
    const engine::Vec3 half = prototype ? prototype->GetSize() * 0.5f : engine::Vec3();
    _boundsMin = _position - half;
    _boundsMax = _position + half;
    // Stored in one piece: the index reads the box back at once, and a read
    // spanning four separate stores would wait for all of them to land.
    using Rect = int32_t __attribute__((vector_size(16)));
    const Rect rect = {ParamToInt(_boundsMin.x), ParamToInt(_boundsMin.y), ParamToInt(_boundsMax.x),
                       ParamToInt(_boundsMax.y)};
    std::memcpy(_cellRect, &rect, sizeof rect);
}

void Object::StorePosition(const engine::Vec3& point)
{
    _position = point;
    ComputeBounds();
    _boundsValid = true;
    _positionDirty = true;
    _viewDistanceDirty = true;
}

bool Object::SetWorldPosition(const engine::Vec3& point, bool silent)
{
    if (!IsWithinWorld(point))
        return false;
    // The index finds the object by the bounds it was entered with.
    if (!_boundsValid)
        ComputeBounds();
    if (silent || IsContained()) {
        StorePosition(point);
        return true;
    }
    if (EntityWorld* world = GetWorld())
        world->IndexMove(this, point);
    StorePosition(point);
    Notify(kObjectMoved, reinterpret_cast<intptr_t>(this), 0);
    return true;
}

bool Object::SetOrientation(const Axes& axes, bool silent)
{
    _axes = axes;
    ComputeBounds();
    _orientationDirty = true;
    if (!silent && !IsContained())
        Notify(kObjectMoved, reinterpret_cast<intptr_t>(this), 0);
    return true;
}

bool Object::SetDirection(const engine::Vec3& direction, bool silent)
{
    Axes axes;
    axes.x = direction;
    NormalizeVec3(axes.x);
    axes.y = engine::Vec3(-direction.y, direction.x, 0.0f);
    NormalizeVec3(axes.y);
    axes.z = Cross(direction, axes.y);
    NormalizeVec3(axes.z);
    return SetOrientation(axes, silent);
}

bool Object::SetPlacement(const engine::Vec3& point, const Axes& axes, bool silent)
{
    if (!IsWithinWorld(point))
        return false;
    if (!_boundsValid)
        ComputeBounds();
    const bool announced = !silent && !IsContained();
    if (announced) {
        if (EntityWorld* world = GetWorld())
            world->IndexMove(this, point);
    }
    _axes = axes;
    _orientationDirty = true;
    StorePosition(point);
    if (announced)
        Notify(kObjectMoved, reinterpret_cast<intptr_t>(this), 0);
    return true;
}

bool Object::TurnToward(const engine::Vec3& direction, float maxDegrees)
{
    if (direction.dot(direction) < kNoDirection)
        return true;
    engine::Vec3 current = _axes.x;
    const float facing = current.dot(direction);
    if (facing >= std::cos(maxDegrees * kDegrees)) {
        SetDirection(direction, false);
        return true;
    }
    if (facing < kNearlyOpposite) {
        current = engine::Vec3(kCosTenDegrees * current.x - kSinTenDegrees * current.y,
                               kSinTenDegrees * current.x + kCosTenDegrees * current.y, current.z);
    }
    engine::Vec3 axis = Cross(current, direction);
    NormalizeVec3(axis);
    SetDirection(Rotate(current, axis, maxDegrees * kDegrees), false);
    return false;
}

engine::Vec3 Object::GetAbsolutePosition() const
{
    engine::Vec3 point = _position;
    const EntityWorld* world = GetWorld();
    if (world && (GetFlags() & kFlagAbsoluteHeight) == 0) {
        point.z += world->GetGroundHeight(point.x, point.y);
    }
    return point;
}

void Object::UpdateViewDistance(const engine::Vec3& camera, bool force)
{
    if (!force && !_viewDistanceDirty)
        return;
    const engine::Vec3 offset = GetAbsolutePosition() - camera;
    _viewDistance = ParamToInt(std::sqrt(offset.dot(offset)));
    _viewDistanceDirty = false;
    if (!_instanceCreated)
        return;
    int32_t level = 0;
    const ObjectPrototype* prototype = GetObjectPrototype();
    if (prototype && prototype->HasDistanceDetail()) {
        if (IsRobot() && !IsPlayerRobot(*this)) {
            if (_viewDistance > kRobotDetailStart)
                level = (_viewDistance - kRobotDetailStart) / kRobotDetailStep + 1;
        } else if (_viewDistance > kObjectDetailStart) {
            level = (_viewDistance - kObjectDetailStart) / kObjectDetailStep;
        }
    }
    _levelOfDetail = static_cast<uint8_t>(std::min(level, kLastLevelOfDetail));
}

bool Object::LoadResources()
{
    if (_instanceCreated)
        return true;
    const ObjectPrototype* prototype = GetObjectPrototype();
    ResourceRegistry* registry = GetResourceRegistry();
    if (!prototype || !registry)
        return true;
    ResourceList& shaders = registry->GetShaders();
    shaders.Load(static_cast<int32_t>(prototype->GetMaterial()));
    if (!IsDetailDisabled())
        shaders.Load(static_cast<int32_t>(prototype->GetSecondMaterial()));
    if (IsSnowSeasonOn())
        shaders.Load(static_cast<int32_t>(prototype->GetSnowMaterial()));
    registry->GetModels().Load(static_cast<int32_t>(prototype->GetModel()));
    return true;
}

void Object::PooledInstanceDelete::operator()(ModelInstance* instance) const noexcept
{
    instance->~ModelInstance();
    InstancePool().deallocate(instance, sizeof(ModelInstance), alignof(ModelInstance));
}

const ModelInstance& Object::GetModelInstance() const
{
    static const ModelInstance kNone;
    return _instance ? *_instance : kNone;
}

ModelInstance& Object::Instance()
{
    if (!_instance) {
        void* memory = InstancePool().allocate(sizeof(ModelInstance), alignof(ModelInstance));
        _instance.reset(new (memory) ModelInstance);
    }
    return *_instance;
}

bool Object::CreateModelInstance()
{
    if (_instanceCreated)
        return false;
    ModelInstance& instance = Instance();
    instance.Reset();
    instance.enabled = 1;
    instance.kind = ModelInstance::kKindModel;
    instance.transforms.assign(1, kIdentityMatrix);
    const ObjectPrototype* prototype = GetObjectPrototype();
    ResourceRegistry* registry = GetResourceRegistry();
    if (prototype) {
        const engine::Vec3& scale = prototype->GetScale();
        instance.scale[0] = scale.x;
        instance.scale[1] = scale.y;
        instance.scale[2] = scale.z;
    }
    if (prototype && registry) {
        instance.model = RegistryHandle(registry->GetModels(), prototype->GetModel());
        instance.material = RegistryHandle(registry->GetShaders(), prototype->GetMaterial());
        // The second material draws as the instance's detail layer, the snow
        // material as its blend layer.
        if (!IsDetailDisabled()) {
            instance.detailTexture = RegistryHandle(registry->GetShaders(), prototype->GetSecondMaterial());
            instance.detailUVSet = prototype->GetSecondMaterialMode();
        }
        if (IsSnowSeasonOn())
            instance.blendTexture = RegistryHandle(registry->GetShaders(), prototype->GetSnowMaterial());
    }
    _instanceCreated = true;
    return true;
}

bool Object::TakeDirtyMarks(bool force)
{
    const bool dirty = _positionDirty || _orientationDirty;
    _positionDirty = false;
    _orientationDirty = false;
    return force || dirty;
}

void Object::BuildInstanceMatrix(const float* context, bool applyScale)
{
    BuildInstanceMatrix(context, applyScale, GetAbsolutePosition());
}

void Object::BuildInstanceMatrix(const float* context, bool applyScale, const engine::Vec3& position)
{
    BuildInstanceMatrix(context, applyScale, position, _axes);
}

void Object::BuildInstanceMatrix(const float* context, bool applyScale, const engine::Vec3& position,
                                 const Axes& axes)
{
    StoreInstanceMatrix(Instance(), context, applyScale, position, axes);
}

void Object::ApplyLevelOfDetail(ModelInstance& instance)
{
    int32_t level = _levelOfDetail;
    // The first level needs no model: every model has it.
    if (level == 0) {
        instance.variant = 0;
        return;
    }
    const Model* model = ModelFromHandle(instance.model);
    const int32_t levels = model ? model->VariantCount() : 0;
    if (levels > 0 && level > levels - 1)
        level = levels - 1;
    instance.variant = static_cast<int8_t>(std::min(level, 127));
}

void Object::PrepareRender(const float* context, bool force, bool batch)
{
    // Once per object; after that the frame only rebuilds and queues.
    if (!_instanceCreated) {
        LoadResources();
        force = CreateModelInstance() || force;
    }
    // Made by now: the first pass made it, and nothing frees it before the
    // object goes.
    ModelInstance& instance = *_instance;
    if (TakeDirtyMarks(force))
        StoreInstanceMatrix(instance, context, true, GetAbsolutePosition(), _axes);
    ApplyLevelOfDetail(instance);
    if (!batch) {
        DrawQueueAddModel(&instance);
    } else if (EntityWorld* world = GetWorld()) {
        world->QueueModelInstances(&instance);
    }
}

int Object::HandleEvent(int type, intptr_t a, intptr_t b)
{
    switch (type) {
    case kEntityDeleted:
        // Only an object that entered the index leaves it: the quadtree
        // raises for one it never held.
        if (_registered && !IsContained() && StandsInWorld()) {
            if (EntityWorld* world = GetWorld())
                world->IndexDel(this);
        }
        if (_instance)
            _instance->Reset();
        _instanceCreated = false;
        return -1;
    case kEntityDeath:
        // Only the client's own objects die here; the server removes its own.
        if (GetServerId() == 0 || GetServerId() == -1) {
            if (EntityWorld* world = GetWorld())
                world->DeleteEntity(this);
        }
        return -1;
    case kEntityPlaced:
        ComputeBounds();
        _boundsValid = true;
        if (EntityWorld* world = GetWorld())
            world->IndexAdd(this);
        _registered = true;
        return 1;
    case kEntityNetworkCreated:
        FlushChanges();
        return -1;
    default:
        return -1;
    }
}

void Object::RegisterInWorld()
{
    // Placing computes the bounds itself; only a contained object needs them
    // here.
    if (!IsContained()) {
        HandleEvent(kEntityPlaced, 0, 0);
        return;
    }
    ComputeBounds();
    _boundsValid = true;
}

bool Object::ReadFromFile(FileBuffer& file)
{
    // The body is read whole whatever the entity part gave, so that the next
    // record is found.
    const bool usable = Entity::ReadFromFile(file);
    // Twelve floats: one bounded read for the whole part when it is all
    // there, field by field when the file is cut inside it.
    float v[12];
    if (file.GetRemaining() >= sizeof v) {
        file.ReadBytes(v, sizeof v);
        _position = {v[0], v[1], v[2]};
        _axes.x = {v[3], v[4], v[5]};
        _axes.y = {v[6], v[7], v[8]};
        _axes.z = {v[9], v[10], v[11]};
        return usable;
    }
    ReadVec3Field(file, _position);
    ReadVec3Field(file, _axes.x);
    ReadVec3Field(file, _axes.y);
    ReadVec3Field(file, _axes.z);
    return usable;
}

bool Object::ReadFromStream(netkit::BitStream& stream)
{
    if (!Entity::ReadFromStream(stream))
        return false;
    bool placed = false;
    if (!stream.Read(placed))
        return false;
    if (!placed)
        return true;
    const ObjectPrototype* prototype = GetObjectPrototype();
    engine::Vec3 point;
    if (prototype && prototype->HasFlags(EntityPrototype::kFlagFreePosition)) {
        if (!stream.Read(point.x) || !stream.Read(point.y) || !stream.Read(point.z))
            return false;
    } else {
        uint16_t column = 0;
        uint16_t row = 0;
        if (!stream.Read(column) || !stream.Read(row))
            return false;
        EntityWorld* world = GetWorld();
        if (!world) {
            engine::log("Object: a cell position without a world is ignored (%s)", DebugString().c_str());
            return true;
        }
        world->GetLayerGrid().CellToWorld(column, row, point.x, point.y);
        if (prototype) {
            point.z = prototype->GetSize().z * 0.5f;
            if (prototype->HasFlags(EntityPrototype::kFlagsBelowGround))
                point.z = -point.z;
        }
    }
    if (!SetWorldPosition(point, true))
        engine::log("Object: a position outside the world is ignored (%s)", DebugString().c_str());
    return true;
}

void Object::CopyTo(Entity& other) const
{
    Entity::CopyTo(other);
    if (other.IsObject())
        static_cast<Object&>(other).StorePosition(_position);
}
