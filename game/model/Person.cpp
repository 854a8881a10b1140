/*
 * Drives a unit through the tick event: the current action (stand, move, shoot, die, walk on) runs
 * one step, then the order updates, then the drawn height settles. Attached entities are held as
 * two parallel lists, handles and observers, kept index-aligned. Each position or orientation
 * setter moves the attachments before the person, and deletion removes them. Robot model parts
 * arrive from the network and are composed by PartCanvas in BuildModel into a cached texture.
 * PrepareRender then swaps that texture into the model record's material, or the record's own
 * material back in.
 */
#include "game/model/Person.h"

#include "game/base/MotionHelpers.h"
#include "game/base/RandomRange.h"
#include "game/model/AnimationList.h"
#include "game/model/AxisMath.h"
#include "game/model/FileFields.h"
#include "game/model/GroupPrototype.h"
#include "game/model/ItemPrototype.h"
#include "game/model/ObserverEntity.h"
#include "game/model/OrderRocket.h"
#include "game/model/OrderStayAnim.h"
#include "game/model/PartCanvas.h"
#include "game/model/PersonPrototype.h"
#include "game/model/PlayerContext.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/base/StringIds.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/ImageHolder.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/TextureHandles.h"
#include "game/model/EntityWorld.h"
#include "game/model/WorldContext.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"
#include "netkit/BitStream.h"

#include <cmath>
#include <cstdio>

namespace {

// The time step, in seconds, handed to SmoothDamp on each tick.
constexpr float kTickSeconds = 0.04f;
// How near the target an aimed-at robot must stand.
constexpr float kAimSquare = 100.0f;
// The largest offset added to the aim point on each axis.
constexpr float kAimJitter = 10.0f;
// The drawing height jumps from this far and rests within the last.
constexpr float kHeightJump = 10.0f;
constexpr float kHeightRest = 0.01f;
// Ticks a player's robot walks on after arriving.
constexpr uint32_t kWalkOnTicks = 3;

// A value uniform in [-spread, spread] from the shared generator.
float Jitter(float spread)
{
    // A draw of 0 gives -spread and 32767 gives +spread, so a draw of 16383 lands almost at 0.
    return (static_cast<float>(RandomDraw()) / 32767.0f * 2.0f - 1.0f) * spread;
}

// This tests a box, not a sphere, and the comparison is strict: with a distance of 20, being
// exactly 20 off on one axis is not within.
bool WithinOnEveryAxis(const engine::Vec3& point, const engine::Vec3& target, float distance)
{
    return std::fabs(target.x - point.x) < distance && std::fabs(target.y - point.y) < distance &&
           std::fabs(target.z - point.z) < distance;
}

// A shot at a point by a robot aims at the robot's middle: half its
// prototype's height, which is over the terrain like any height.
void AimAtRobotNear(const EntityWorld& world, engine::Vec3& aim)
{
    // The reach has no z, so the query area is the square in x and y around the aim point.
    const engine::Vec3 reach(kAimSquare, kAimSquare, 0.0f);
    std::vector<Object*> near;
    world.GetActivesInRect(aim - reach, aim + reach, near);
    for (const Object* object : near) {
        const engine::Vec3& at = object->GetPosition();
        // The first live robot whose position lies inside the square wins, even when others are
        // nearer.
        if (!object->IsRobot() || object->IsReleased() || std::fabs(at.x - aim.x) > kAimSquare ||
            std::fabs(at.y - aim.y) > kAimSquare)
            continue;
        if (const ObjectPrototype* prototype = object->GetObjectPrototype())
            aim.z = prototype->GetSize().z * 0.5f;
        return;
    }
}

// Depth of the group attachments being made, across nested creations.
int g_attachmentDepth = 0;

} // namespace

// The order starts as a plain Order. Together with SetOrder's fallback, this keeps _order non-null
// for GetOrder and for the tick's Update.
Person::Person()
    : _order(std::make_unique<Order>())
{
}

Person::~Person()
{
    DropModelTexture();
}

size_t Person::ByteSize() const
{
    // Counts the attachment handles and the model parts, but not the observers.
    return Active::ByteSize() + _attachments.size() * sizeof(uint32_t) + _parts.size() * sizeof(ModelPart);
}

bool Person::ReadFromFile(FileBuffer& file)
{
    const bool usable = Active::ReadFromFile(file);
    // A hero stores no order after the active body.
    if (IsA(Kind::kHero))
        return usable;
    uint32_t kind = Order::kPlain;
    ReadField(file, kind);
    // The old order is destroyed before the new one is created from the read kind.
    _order.reset();
    _order = Order::Create(static_cast<int32_t>(kind));
    _order->ReadFromFile(file);
    return usable;
}

bool Person::ReadFromStream(netkit::BitStream& stream)
{
    if (!Active::ReadFromStream(stream))
        return false;
    // Only robots carry model parts in the stream.
    if (!IsRobot())
        return true;
    if (!ReadModelParts(stream))
        return false;
    if (!_parts.empty())
        BuildModel(false);
    return true;
}

void Person::CopyTo(Entity& other) const
{
    Active::CopyTo(other);
    if (!other.IsA(kCode))
        return;
    auto& target = static_cast<Person&>(other);
    // The copy gets a fresh plain order, not a copy of this one. Attachments are not copied.
    target._order = std::make_unique<Order>();
    target._parts = _parts;
}

double Person::ApplyModifiers(int parameter, double value, int flag) const
{
    const EntityPrototype* prototype = GetPrototype();
    if (!prototype || !prototype->IsA(PersonPrototype::kCode))
        return Active::ApplyModifiers(parameter, value, flag);
    const auto* person = static_cast<const PersonPrototype*>(prototype);
    // ExecuteMove reads its top speed through this call with value 0, so for a person prototype
    // the speed parameter yields the prototype's speed.
    if (parameter == static_cast<int>(kParamDurability))
        return value + person->GetSpeed();
    if (parameter == kModMaxDurability)
        return value + person->GetMaxDurability();
    // Other parameters of a person prototype come back unchanged, without passing through Active.
    return value;
}

void Person::SetOrder(std::unique_ptr<Order> order)
{
    _order = order ? std::move(order) : std::make_unique<Order>();
}

void Person::SetOrderFrom(const Order& orderTemplate)
{
    // The action is set before the new order replaces the old one, so the stand or dynamic stand
    // animation starts at once.
    SetActionKind(orderTemplate.GetKind() == Order::kStayAnim ? PersonAction::kDynamicStand : PersonAction::kStand);
    std::unique_ptr<Order> order;
    if (orderTemplate.GetKind() == Order::kStayAnim)
        order = std::make_unique<OrderStayAnim>();
    else if (orderTemplate.GetKind() == Order::kRocket)
        order = std::make_unique<OrderRocket>();
    else
        order = std::make_unique<Order>();
    order->CopyFrom(orderTemplate);
    _order = std::move(order);
}

void Person::SetAction(const PersonAction& action)
{
    _action = action;
    // Move, shoot and die play nothing here; ExecuteAction handles them on the next tick.
    if (action.kind == PersonAction::kKeepWalking)
        PlayAnimation(Animation::kWalk);
    else
        PlayStandAnimation();
}

void Person::PlayStandAnimation()
{
    if (_action.kind == PersonAction::kStand)
        PlayAnimation(Animation::kStay);
    else if (_action.kind == PersonAction::kDynamicStand)
        PlayAnimation(Animation::kDynStay);
}

void Person::SetActionKind(int32_t kind)
{
    PersonAction action;
    action.kind = kind;
    SetAction(action);
}

bool Person::ReadModelParts(netkit::BitStream& stream)
{
    uint16_t count = 0;
    if (!stream.ReadCompressed(count))
        return false;
    // Parts are collected locally, so a message that ends mid-list leaves _parts as it was. A
    // count of 0 clears the list.
    std::vector<ModelPart> parts;
    for (uint16_t i = 0; i < count; ++i) {
        ModelPart part;
        uint16_t x = 0;
        uint16_t y = 0;
        if (!stream.ReadCompressed(part.prototypeId) || !stream.ReadCompressed(part.red) ||
            !stream.ReadCompressed(part.green) || !stream.ReadCompressed(part.blue) || !stream.ReadCompressed(x) ||
            !stream.ReadCompressed(y) || !stream.ReadCompressed(part.quarterTurns) ||
            !stream.ReadCompressed(part.variant))
            return false;
        // Offsets travel as unsigned values and are taken as signed, so 65535 becomes -1.
        part.x = static_cast<int16_t>(x);
        part.y = static_cast<int16_t>(y);
        parts.push_back(part);
    }
    _parts = std::move(parts);
    return true;
}

void Person::Attach(Entity* entity)
{
    // A failed creation passes null here and attaches nothing.
    if (!entity)
        return;
    // Handles and observers are pushed together, so index i names the same entity in both lists;
    // RemoveAttachment relies on this.
    _attachments.push_back(entity->GetHandle());
    _attachmentObservers.push_back(std::make_unique<ObserverEntity>(entity, this));
}

void Person::RemoveAttachment(ObserverEntity* observer)
{
    for (size_t i = 0; i < _attachmentObservers.size(); ++i) {
        if (_attachmentObservers[i].get() != observer)
            continue;
        // Both lists lose the same index. An observer not in the list changes nothing.
        _attachmentObservers.erase(_attachmentObservers.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < _attachments.size())
            _attachments.erase(_attachments.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void Person::SendToAttachments(int type, intptr_t a, intptr_t b)
{
    // The loop runs over a copy, so it stays valid even if an attachment's handler changes
    // _attachments.
    const std::vector<uint32_t> handles = _attachments;
    for (uint32_t handle : handles) {
        if (Entity* entity = ResolveEntityHandle(handle, GetWorld()); entity && !entity->IsReleased())
            entity->HandleEvent(type, a, b);
    }
}

void Person::DeleteAttachments()
{
    const std::vector<uint32_t> handles = _attachments;
    // The lists are emptied before any deletion, so removals reported while deleting find no
    // entry.
    _attachmentObservers.clear();
    _attachments.clear();
    for (uint32_t handle : handles) {
        Entity* entity = ResolveEntityHandle(handle, GetWorld());
        // Handles that no longer resolve, released entities and entities without a world are
        // skipped.
        if (entity && !entity->IsReleased() && entity->GetWorld())
            entity->GetWorld()->DeleteEntity(entity);
    }
}

engine::Vec3 Person::GetRenderPosition() const
{
    engine::Vec3 point = GetAbsolutePosition();
    // Once SmoothDrawHeight has set a height, it replaces z.
    if (_drawHeight)
        point.z = *_drawHeight;
    return point;
}

namespace {

// Runs the call on every attached object, then on the person.
template <typename Call>
void ForAttachedObjects(const std::vector<uint32_t>& handles, EntityWorld* world, Call call)
{
    // Skips handles that no longer resolve, non-objects and released entities; the person itself
    // is not called here.
    for (uint32_t handle : handles) {
        Entity* entity = ResolveEntityHandle(handle, world);
        if (entity && entity->IsObject() && !entity->IsReleased())
            call(static_cast<Object&>(*entity));
    }
}

} // namespace

bool Person::SetWorldPosition(const engine::Vec3& point, bool silent)
{
    // Every attachment gets the same point as the person, so attachments sit on it rather than at
    // an offset.
    ForAttachedObjects(_attachments, GetWorld(), [&](Object& object) { object.SetWorldPosition(point, silent); });
    return Active::SetWorldPosition(point, silent);
}

bool Person::SetOrientation(const Axes& axes, bool silent)
{
    ForAttachedObjects(_attachments, GetWorld(), [&](Object& object) { object.SetOrientation(axes, silent); });
    return Active::SetOrientation(axes, silent);
}

bool Person::SetDirection(const engine::Vec3& direction, bool silent)
{
    ForAttachedObjects(_attachments, GetWorld(), [&](Object& object) { object.SetDirection(direction, silent); });
    return Active::SetDirection(direction, silent);
}

bool Person::SetPlacement(const engine::Vec3& point, const Axes& axes, bool silent)
{
    ForAttachedObjects(_attachments, GetWorld(),
                       [&](Object& object) { object.SetPlacement(point, axes, silent); });
    return Active::SetPlacement(point, axes, silent);
}

Entity* Person::CreateEffect(EntityWorld& world, int64_t prototypeId, const engine::Vec3& point,
                             const engine::Vec3& direction)
{
    Entity* entity = world.CreateEntityById(prototypeId, 0);
    if (!entity)
        return nullptr;
    if (entity->IsObject()) {
        auto& object = static_cast<Object&>(*entity);
        // The direction is set before the position, both silently. The placed event then lets the
        // effect react once it is in place.
        object.SetDirection(direction, true);
        object.SetWorldPosition(point, true);
    }
    entity->HandleEvent(kEntityPlaced, 0, 0);
    return entity;
}

void Person::ExecuteAction()
{
    switch (_action.kind) {
    case PersonAction::kStand:
    case PersonAction::kDynamicStand:
        PlayStandAnimation();
        break;
    case PersonAction::kDie:
        // Resetting to the default stand makes the death animation start only once.
        // SetAnimation(kNone) first makes it restart from its beginning.
        _action = PersonAction{};
        SetAnimation(Animation::kNone);
        PlayAnimation(Animation::kDeath);
        break;
    case PersonAction::kKeepWalking: {
        const uint32_t limit = static_cast<uint32_t>(_action.a);
        // A limit of 0 walks on forever. After the limit the action drops to the default stand;
        // the Stay animation starts on the next tick. Arrive sets the limit to the tick plus 3, so
        // walking lasts through that tick.
        if (limit != 0 && GetTickCounter() > limit) {
            _action = PersonAction{};
            break;
        }
        PlayAnimation(Animation::kWalk);
        break;
    }
    case PersonAction::kMove:
        ExecuteMove();
        break;
    case PersonAction::kShoot:
        ExecuteShoot();
        break;
    default:
        break;
    }
}

void Person::ExecuteMove()
{
    const engine::Vec3 start = GetPosition();
    engine::Vec3 target(_action.a, _action.b, _action.c);
    engine::Vec3 reached = start;
    // While not yet within the arrival box, the person steps horizontally: the target's z and the
    // stored c are replaced by the current z.
    if (!WithinOnEveryAxis(start, target, kArrivalDistance)) {
        target.z = start.z;
        _action.c = start.z;
        engine::Vec3 direction(target.x - start.x, target.y - start.y, 0.0f);
        NormalizeVec3(direction);
        TurnToward(direction, kTurnStep);
        // A positive acceleration d raises the speed e by d per tick, capped at the top speed.
        // With d 2, e 9 and top 10, the sum of 11 is cut to 10. A d of 0 or less keeps e
        // unchanged.
        if (_action.d > 0.0f) {
            const float top = static_cast<float>(ApplyModifiers(static_cast<int>(kParamDurability), 0.0, 1));
            if (_action.e < top)
                _action.e += _action.d;
            if (_action.e > top)
                _action.e = top;
        }
        reached = start + direction * _action.e;
        SetWorldPosition(reached, false);
        PlayAnimation(Animation::kWalk);
    }
    // Walk the path in steps of the arrival distance: a fast person may pass
    // the target within one tick.
    engine::Vec3 movement = reached - start;
    const float remaining = std::sqrt(movement.dot(movement));
    NormalizeVec3(movement);
    // Past the target's distance and the arrival box no step can arrive. The
    // bound also ends a walk so long that taking a step off the remaining
    // length no longer changes it (a speed from the network).
    const engine::Vec3 toTarget = target - start;
    // If the person was already within, reached equals start, remaining is 0 and the loop checks
    // only the start point before arriving.
    const float walked = std::min(remaining, std::sqrt(toTarget.dot(toTarget)) + 2.0f * kArrivalDistance);
    // This also catches a NaN length, which fails every comparison.
    if (!(walked >= 0.0f))
        return;
    // Example: a 45-long step toward a target 100 away gives walked 45 and 2 steps. The loop then
    // checks points 0, 20 and 40 along the path, one more than steps.
    const int64_t steps = static_cast<int64_t>(std::min(walked / kArrivalDistance, 1.0e6f));
    engine::Vec3 point = start;
    for (int64_t step = 0; step <= steps; ++step) {
        if (WithinOnEveryAxis(point, target, kArrivalDistance)) {
            Arrive();
            return;
        }
        point = point + movement * kArrivalDistance;
    }
}

void Person::Arrive()
{
    // The player's robot walks on along its route.
    if (IsRobot() && IsPlayerRobot(*this) && OnPlayerRobotArrived()) {
        PersonAction walkOn;
        walkOn.kind = PersonAction::kKeepWalking;
        _action = walkOn;
        return;
    }
    const EntityPrototype* prototype = GetPrototype();
    // Other robots whose prototype has the player-robot flag walk on for kWalkOnTicks more ticks.
    if (IsRobot() && prototype && prototype->HasFlags(RobotPrototype::kFlagPlayerRobot)) {
        PersonAction walkOn;
        walkOn.kind = PersonAction::kKeepWalking;
        walkOn.a = static_cast<float>(GetTickCounter() + kWalkOnTicks);
        _action = walkOn;
        return;
    }
    // Every other person drops to the default stand.
    _action = PersonAction{};
}

void Person::ExecuteShoot()
{
    const engine::Vec3 position = GetPosition();
    const engine::Vec3 target(_action.b, _action.c, _action.d);
    engine::Vec3 direction(target.x - position.x, target.y - position.y, 0.0f);
    NormalizeVec3(direction);
    // Until TurnToward returns true the shot waits, and the action is kept for the next tick.
    if (!TurnToward(direction, kTurnStep))
        return;
    EntityWorld* world = GetWorld();
    const auto* weapon = GetPrototypeAs<ItemPrototype>(static_cast<int64_t>(_action.a));
    // Effects are still made for the player's robot when effects are otherwise disabled.
    const bool effects = !AreEffectsDisabled() || IsPlayerRobot(*this);
    if (weapon && world && effects) {
        const Axes& axes = GetAxes();
        // The muzzle is the stored offset along the person's own axes, added to its position.
        const engine::Vec3 muzzle = position + axes.x * _action.e + axes.y * _action.f + axes.z * _action.g;
        engine::Vec3 aim = target;
        AimAtRobotNear(*world, aim);
        aim.x += Jitter(kAimJitter);
        aim.y += Jitter(kAimJitter);
        aim.z += Jitter(kAimJitter);
        // A rocket gets one effect. Its flight comes in a stack record through the group update
        // event, and Person::HandleEvent copies the fields before returning. Mask 7 sets the aim,
        // direction and impact together.
        if (ItemPrototype::FiresAsRocket(weapon->GetWeaponType())) {
            if (weapon->GetShotEffect() != 0) {
                if (Entity* rocket = CreateEffect(*world, weapon->GetShotEffect(), muzzle, direction)) {
                    RocketOrderRecord record;
                    record.mask = 7;
                    record.aim = aim;
                    record.direction = direction;
                    record.impact = static_cast<uint32_t>(weapon->GetImpactEffect());
                    rocket->HandleEvent(kEntityGroupUpdate, Order::kRocket, reinterpret_cast<intptr_t>(&record));
                }
            }
        } else {
            if (weapon->GetShotEffect() != 0)
                CreateEffect(*world, weapon->GetShotEffect(), muzzle, direction);
            if (weapon->GetScatterEffect() != 0) {
                const float spread = weapon->GetScatterSpread();
                // Each scatter effect leaves along the shot direction, jittered per axis by the
                // spread and normalized again.
                for (int32_t i = 0; i < weapon->GetScatterCount(); ++i) {
                    engine::Vec3 scattered = direction;
                    scattered.x += Jitter(spread);
                    scattered.y += Jitter(spread);
                    scattered.z += Jitter(spread);
                    NormalizeVec3(scattered);
                    CreateEffect(*world, weapon->GetScatterEffect(), muzzle, scattered);
                }
            }
            // The impact effect is placed at the jittered aim point, not at a hit found by a
            // trace.
            if (weapon->GetImpactEffect() != 0)
                CreateEffect(*world, weapon->GetImpactEffect(), aim, direction);
        }
    }
    // The action ends and the shoot animation plays even when the weapon or the world was missing
    // and nothing was fired.
    _action = PersonAction{};
    SetAnimation(Animation::kNone);
    PlayAnimation(Animation::kShoot);
}

void Person::SmoothDrawHeight()
{
    const float target = GetAbsolutePosition().z;
    if (!_drawHeight) {
        // On the first call the drawn height snaps to the real one.
        _drawHeight = target;
        return;
    }
    const float difference = target - *_drawHeight;
    // A change of 10 or more (a teleport) snaps. Between 0.01 and 10, for example 95 toward 100,
    // the height damps with a smooth time of 0.05 and a top speed of 2000. Within 0.01 only the
    // velocity is cleared; the height is left where it is.
    if (std::fabs(difference) >= kHeightJump) {
        _drawHeight = target;
    } else if (std::fabs(difference) > kHeightRest) {
        _drawHeight = SmoothDamp(_drawHeightVelocity, *_drawHeight, target, 0.05f, 2000.0f, kTickSeconds);
        // The matrix follows the settling height even when nothing else moves.
        RequestTransformRefresh();
    } else {
        _drawHeightVelocity = 0.0f;
    }
}

void Person::CreateAttachments(int64_t prototypeId, int depth)
{
    EntityWorld* world = GetWorld();
    if (!world || prototypeId == 0)
        return;
    const EntityPrototype* prototype = GetPrototypeOrDefault(prototypeId);
    if (!prototype)
        return;
    if (IsGroupPrototype(prototype)) {
        // A group that names itself, or groups that name each other, end
        // at the depth bound.
        if (depth >= kMaxAttachmentDepth || g_attachmentDepth >= kMaxAttachmentDepth)
            return;
        ++g_attachmentDepth;
        for (const GroupMember& member : static_cast<const GroupPrototype*>(prototype)->GetMembers()) {
            if (member.prototypeId != 0)
                Attach(world->CreateEntityById(member.prototypeId, 0));
        }
        --g_attachmentDepth;
        return;
    }
    // A plain prototype is created in the current entity world when there is one, otherwise in the
    // person's own world.
    EntityWorld* current = GetCurrentEntityWorld();
    if (!current)
        current = world;
    if (g_attachmentDepth >= kMaxAttachmentDepth)
        return;
    ++g_attachmentDepth;
    Attach(current->CreateEntity(prototype, 0));
    --g_attachmentDepth;
}

int Person::HandleEvent(int type, intptr_t a, intptr_t b)
{
    // Heroes skip all of the person's handling.
    if (IsA(Kind::kHero))
        return Active::HandleEvent(type, a, b);
    switch (type) {
    case kEntityTick:
        // Per tick, the action runs first, then the order, then the height settles.
        ExecuteAction();
        _order->Update(*this);
        SmoothDrawHeight();
        break;
    case kEntityCreated: {
        const EntityPrototype* prototype = GetPrototype();
        if (prototype && prototype->IsA(PersonPrototype::kCode))
            CreateAttachments(static_cast<const PersonPrototype*>(prototype)->GetAttachment(), 0);
        break;
    }
    case kEntityDeleted:
        // The texture and the attachments go before Active sees the deletion.
        DropModelTexture();
        DeleteAttachments();
        break;
    case kEntityDeath:
        SetActionKind(PersonAction::kDie);
        break;
    case kEntityPlaced:
        SendToAttachments(kEntityPlaced, 0, 0);
        break;
    case kEntityWatchedChanged:
        if (a == kSubjectDestroyed && b != 0) {
            auto* record = reinterpret_cast<ObserverRecord*>(b);
            RemoveAttachment(static_cast<ObserverEntity*>(record->observer));
            // Returns 1 without passing the event on to Active.
            return 1;
        }
        break;
    case kEntityNetworkCreated: {
        const EntityPrototype* prototype = GetPrototype();
        // The grid cell is marked only for an uncontained person whose prototype has neither of
        // these two flags.
        if (!IsContained() && prototype && !prototype->HasFlags(0x200000 | 0x400))
            MarkGridCell(GetPosition(), false);
        break;
    }
    case kEntityGroupUpdate:
        // Only a person whose order is a rocket order takes the record. Each mask bit sets one
        // field, then the rocket order enters the launch state.
        if (a == Order::kRocket && b != 0 && _order->GetKind() == Order::kRocket) {
            const auto* record = reinterpret_cast<const RocketOrderRecord*>(b);
            auto& rocket = static_cast<OrderRocket&>(*_order);
            if (record->mask & 1)
                rocket.SetTarget(record->aim);
            if (record->mask & 2)
                rocket.SetDirection(record->direction);
            if (record->mask & 4)
                rocket.SetEffect(record->impact);
            rocket.SetState(OrderRocket::kLaunch);
            return 1;
        }
        break;
    default:
        break;
    }
    return Active::HandleEvent(type, a, b);
}

namespace {

// The picture of a part: the picture entry (its icon number in the world's
// Shaders list) of the part's item prototype, by the part's variant;
// "textures/" + name + ".jpg", then ".png". False when there is none.
bool LoadPartPicture(const ModelPart& part, ImageHolder& picture)
{
    const auto* prototype = GetPrototypeAs<ItemPrototype>(part.prototypeId);
    ResourceRegistry* registry = GetResourceRegistry();
    if (!prototype || !registry)
        return false;
    // The prototype's icon number indexes the Shaders list. A missing or empty entry gives no
    // picture.
    const char* entry = registry->GetShaders().GetName(static_cast<int32_t>(prototype->GetIcon()));
    if (!entry || !*entry)
        return false;
    const std::string name = "textures/" + PartCanvas::PictureName(entry, part.variant);
    // A .jpg is tried first; the .png is loaded only when it fails.
    return picture.LoadFile(name + ".jpg") || picture.LoadFile(name + ".png");
}

engine::TextureCache* TextureCacheIfAny()
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? director->getTextureCache() : nullptr;
}

constexpr float kSecondLayerBlend = 0.001f;

// One blended animation layer at the frame position.
AnimationLayer FrameLayer(float position, float weight)
{
    AnimationLayer layer;
    layer.type = 1;
    layer.weight = weight;
    // A frame position of 3.25 gives frames 3 and 4 with a blend of 0.25.
    layer.frameA = static_cast<int32_t>(std::floor(position));
    layer.frameB = layer.frameA + 1;
    layer.blend = position - static_cast<float>(layer.frameA);
    return layer;
}

} // namespace

std::string Person::GetModelTextureKey() const
{
    const std::string& own = GetName();
    // Falls back to the prototype's name when the person has none, giving keys like
    // "person/<name>_42".
    const std::string& name = own.empty() && GetPrototype() ? GetPrototype()->GetName() : own;
    // The handle as a signed number, as the key has always been written.
    char handle[16];
    // The handle is printed as a signed 32-bit number, so a handle above 2^31 appears negative.
    std::snprintf(handle, sizeof handle, "_%d", static_cast<int32_t>(GetHandle()));
    return "person/" + name + handle;
}

const ModelInstance* Person::GetOwnModel() const
{
    return IsModelInstanceCreated() ? &GetModelInstance() : nullptr;
}

void Person::DropModelTexture()
{
    if (!_modelTexture)
        return;
    engine::Texture2D* texture = _modelTexture;
    // The fields are cleared first. The model record then gets back the material it had before the
    // part texture.
    _modelTexture = nullptr;
    _modelTextureHandle = 0;
    if (IsModelInstanceCreated())
        Instance().material = _recordMaterial;
    TextureHandleRelease(texture);
    if (engine::TextureCache* cache = TextureCacheIfAny())
        cache->removeTexture(texture);
}

void Person::BuildOwnRecord()
{
    if (!LoadResources() || !CreateModelInstance())
        return;
    _recordMaterial = Instance().material;
    // Its matrix is made when the world first draws it.
    _recordUnplaced = true;
}

void Person::BuildModel(bool force)
{
    // The model views draw the person before the world may have.
    if (force && !IsModelInstanceCreated())
        BuildOwnRecord();
    if ((!IsModelInstanceCreated() && !force) || _parts.empty() || GetInterfaceViewMode() == 0
        || (IsColorDisabled() && !IsPlayerRobot(*this))) {
        DropModelTexture();
        return;
    }
    engine::TextureCache* cache = TextureCacheIfAny();
    // Without a director there is no cache, and the current texture is left as it is.
    if (!cache)
        return;
    PartCanvas canvas;
    bool used = false;
    for (const ModelPart& part : _parts) {
        ImageHolder picture;
        if (part.prototypeId == 0 || !LoadPartPicture(part, picture))
            continue;
        const engine::Image& image = *picture.GetImage();
        // Only uncompressed 32-bit pictures with alpha are used; Apply also rejects non-square
        // ones.
        if (!image.hasAlpha() || image.getBitsPerPixel() != 32 || image.isCompressed())
            continue;
        used |= canvas.Apply(part, image.getData(), image.getWidth(), image.getHeight());
    }
    if (!used)
        return;
    // The cache answers a known key with the old texture: the old one goes first.
    DropModelTexture();
    auto* image = new engine::Image();
    engine::Texture2D* texture = nullptr;
    // The canvas is always kSize x kSize, so the raw data has no stride or size of its own.
    if (image->initWithRawData(canvas.GetPixels().data(), PartCanvas::kSize, PartCanvas::kSize))
        texture = cache->addImage(image, GetModelTextureKey(), false);
    image->release();
    if (!texture) {
        engine::log("Person: the part texture of %s could not be made", GetModelTextureKey().c_str());
        return;
    }
    _modelTexture = texture;
    _modelTextureHandle = TextureHandleOf(texture);
    // The material changes only when the new texture has a handle.
    if (IsModelInstanceCreated() && _modelTextureHandle != 0)
        Instance().material = _modelTextureHandle;
}

bool Person::IsInvisible() const
{
    const int32_t value = GetVariables().GetValue(GetStringId(StringId::UseInvisible));
    // Only the values 1 and 2 mean invisible.
    return value == 1 || value == 2;
}

void Person::PrepareRender(const float* context, bool force, bool)
{
    if (!LoadResources())
        return;
    const bool invisible = IsInvisible();
    // The record is forgotten before and after drawing, so CreateModelInstance rebuilds it every
    // frame while the person is invisible.
    if (invisible)
        ForgetModelInstance();
    if (_recordUnplaced) {
        // A record built outside a frame has no matrix yet, so this frame forces one.
        force = true;
        _recordUnplaced = false;
    }
    if (CreateModelInstance()) {
        force = true;
        ModelInstance& record = Instance();
        // The prototype names no texture of its own for invisibility: an
        // invisible person keeps its material and loses its detail layer.
        if (invisible) {
            record.detailTexture = 0;
            record.blendTexture = 0;
        }
        _recordMaterial = record.material;
        // A new record gets the part texture built right away, but not while invisible.
        if (!_parts.empty() && !invisible)
            BuildModel(false);
    }
    ModelInstance& instance = Instance();
    // The part texture covers the material only when it exists and the person is visible;
    // otherwise the record's saved material returns.
    instance.material = _modelTextureHandle != 0 && !invisible ? _modelTextureHandle : _recordMaterial;
    if (IsPositionDirty() && IsRobot())
        static_cast<Robot*>(this)->MarkOverlayChanged();
    if (TakeDirtyMarks(force))
        BuildInstanceMatrix(context, true, GetRenderPosition());

    AnimationLayer layers[2];
    int32_t layerCount = 1;
    const float blend = GetBlend();
    layers[0] = FrameLayer(GetFrame(), 1.0f - blend);
    const auto a1 = static_cast<uint32_t>(layers[0].frameA);
    // The key's high half is a1 * 257 + 1. With one layer the low half is 0; frame 3 gives 772 <<
    // 16.
    uint32_t key = (a1 * 257u + 1u) << 16;
    if (blend > kSecondLayerBlend) {
        layers[1] = FrameLayer(GetPreviousFrame(), blend);
        layerCount = 2;
        // 0x1010000 is 257 << 16, so the low half becomes b * 257 + 1. Frames 3 and 2 give
        // 50594307.
        key = a1 * 0x1010000u + static_cast<uint32_t>(layers[1].frameA) * 257u + 65537u;
    }
    instance.frameA = layers[0].frameA;
    instance.frameB = layers[0].frameB;
    instance.blend = layers[0].blend;
    instance.animationKey = static_cast<int32_t>(key);
    ApplyLevelOfDetail();
    DrawQueueAddModel(&instance, layerCount, layers);
    // Forgotten again after queuing, so the next frame builds a fresh record.
    if (invisible)
        ForgetModelInstance();
}
