/*
 * Runs the game side of an active entity: its durability and nation parameters, where it stands
 * (in the world or at a slot of a container's handle list), the handles it holds, its animation
 * with sounds and death, and its rendering and loading. HandleEvent is the hub: a tick advances
 * the animation, deletion empties the held lists, death starts the death animation, and a move
 * event goes to MoveToPlace. MoveToPlace sends the old holder a leave event (TakeOut) and the new
 * holder an enter event (PutIn), so each side edits its own list. Held entities are kept as
 * handles and resolved against the world each time they are used.
 */
#include "game/model/Active.h"

#include "game/base/RandomRange.h"
#include "game/model/ActivePrototype.h"
#include "game/model/FileFields.h"
#include "game/model/Item.h"
#include "game/model/PlayerContext.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/DrawQueue.h"
#include "game/model/EntityWorld.h"
#include "game/model/WorldContext.h"

#include "engine/base/Log.h"
#include "netkit/BitStream.h"

#include <algorithm>
#include <cmath>

namespace {

// By animation kind 0 to 13: "Shoot", "Death" and the drill kinds outrank
// the rest, "Hit" outranks everything.
constexpr int kAnimationPriorities[] = {0, 0, 0, 1, 1, 0, 0, 0, 0, 2, 0, 1, 1, 1};

// How deep IsSheltered follows containers: a containment cycle in the data
// ends there.
constexpr int kMaxShelterDepth = 32;
// Counts the IsSheltered calls now on the stack, across all actives at once; it rises before a
// container is asked and falls after.
int s_shelterDepth = 0;

// Every 64th tick a standing active gets one draw at its idle sound.
constexpr uint32_t kIdleSoundPeriod = 64;
// With draws of 0 to 32767, draw * 5 / 32767 is 0 only for draws 0 to 6553, about one chance in
// five.
constexpr int kIdleSoundChances = 5;
// The largest offset, per axis, of the death effect from the entity: a draw of 16383 moves it
// about 25 units.
constexpr float kDeathEffectScatter = 50.0f;
// The blend falls by this each tick, so a fresh blend of 1 reaches 0 after five ticks.
constexpr float kBlendStep = 0.2f;
// Both 0 and this value mean the entity has no server id.
constexpr int32_t kNoServerId = -1;

// Where a one-tick step of a clip stands: 1 at its first frame, 2 crossing
// its middle, 3 reaching its end, else 0.
enum Phase { kPhaseNone = 0, kPhaseStart = 1, kPhaseMiddle = 2, kPhaseEnd = 3 };

// Returns the first clip, in list order, whose frame range holds the truncated frame, or null when
// none does. The clip is found from the frame, not from the animation kind.
const AnimationEntry* ClipContaining(const AnimationList& animations, float frame)
{
    const int32_t at = Entity::ParamToInt(frame);
    for (const AnimationEntry& clip : animations.GetEntries()) {
        if (at >= clip.firstFrame && at <= clip.lastFrame)
            return &clip;
    }
    return nullptr;
}

// The checks run end first, so a step that both crosses the middle and reaches the end counts as
// the end. For a clip 10 to 20 with step 1, the middle is 15: frame 14 gives middle, frame 19
// gives end, and frame 10 gives start.
Phase PhaseOf(const AnimationEntry& clip, float frame)
{
    const int32_t current = Entity::ParamToInt(frame);
    const int32_t next = Entity::ParamToInt(static_cast<double>(frame) + clip.step);
    // The sum is taken in 64 bits so that two large frame numbers cannot overflow.
    const int64_t middle = (static_cast<int64_t>(clip.firstFrame) + clip.lastFrame) / 2;
    if (next >= clip.lastFrame)
        return kPhaseEnd;
    if (current < middle && next >= middle)
        return kPhaseMiddle;
    if (current == clip.firstFrame)
        return kPhaseStart;
    return kPhaseNone;
}

bool HasServerId(const Entity& entity)
{
    return entity.GetServerId() != 0 && entity.GetServerId() != kNoServerId;
}

} // namespace

// A kind outside the table has priority 0, the lowest.
int Active::AnimationPriority(int32_t kind)
{
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kAnimationPriorities)))
        return 0;
    return kAnimationPriorities[kind];
}

// Null when there is no prototype or it is not an active prototype; the IsA check is what makes
// the static_cast sound.
const ActivePrototype* Active::GetActivePrototype() const
{
    const EntityPrototype* prototype = GetPrototype();
    if (!prototype || !prototype->IsA(ActivePrototype::kCode))
        return nullptr;
    return static_cast<const ActivePrototype*>(prototype);
}

// Each held handle adds four bytes to the object's size.
size_t Active::ByteSize() const
{
    return Object::ByteSize() + _contents.size() * sizeof(uint32_t);
}

// Follows the chain of containers to the outermost one that answers. A free-standing entity, or
// one whose container handle does not resolve, is not sheltered. The shared depth counter stops a
// containment cycle after 32 levels.
bool Active::IsSheltered() const
{
    if (!_place.Get().InContainer())
        return false;
    const Entity* container = ResolveEntityHandle(_place.Get().container, GetWorld());
    if (!container)
        return false;
    if (s_shelterDepth >= kMaxShelterDepth) {
        engine::log("Active: containers nest deeper than %d, taken as not sheltered (%s)", kMaxShelterDepth,
                    DebugString().c_str());
        return false;
    }
    ++s_shelterDepth;
    const bool sheltered = container->IsSheltered();
    --s_shelterDepth;
    return sheltered;
}

// Only the maximum durability is computed here: the prototype's maximum plus the given value, or
// the value alone without a prototype. Every other parameter returns the value unchanged.
double Active::ApplyModifiers(int parameter, double value, int flag) const
{
    if (parameter != kModMaxDurability)
        return value;
    const ActivePrototype* prototype = GetActivePrototype();
    return (prototype ? prototype->GetMaxDurability() : 0) + value;
}

// Any parameter other than these two reads as 0.
double Active::GetParam(uint32_t parameter) const
{
    if (parameter == kParamDurability)
        return _durability;
    if (parameter == kParamNation)
        return _nation;
    return 0.0;
}

void Active::SetParam(uint32_t parameter, double value, bool notify)
{
    if (parameter == kParamDurability) {
        // With notify set and the keep flag on, any value given is ignored and durability goes
        // back to the computed maximum.
        if (notify && (GetFlags() & kFlagKeepDurability) != 0) {
            _durability = ParamToInt(ApplyModifiers(kModMaxDurability, 0.0, 1));
            return;
        }
        const int32_t durability = ParamToInt(value);
        if (durability == _durability)
            return;
        // Only kinds whose code, with the low 12 bits cleared, equals the robot kind show the
        // change. Going from 100 to 70 shows -30; going to 0 also marks the robot destroyed.
        if (notify && (KindCode() & 0xFFFFF000u) == Kind::kRobot)
            ShowDurabilityChange(ParamToInt(static_cast<double>(durability) - _durability), durability == 0);
        SetTracked(_durability, durability, kParamDurability, notify);
        return;
    }
    if (parameter == kParamNation) {
        if (value == static_cast<double>(_nation))
            return;
        // Only the low 8 bits are kept, so 300 becomes 44.
        _nation = static_cast<uint8_t>(ParamToInt(value) & 0xFF);
        if (notify)
            AddChangeBits(kParamNation);
    }
}

// This class holds only the contents list; every other place kind gets null.
std::vector<uint32_t>* Active::GetContents(int32_t placeKind, int32_t subList)
{
    return placeKind == ItemPlace::kContents ? &_contents : nullptr;
}

// Subclasses can route a place kind to another list; here it is the same as GetContents.
std::vector<uint32_t>* Active::GetContentsAt(int32_t placeKind, int32_t subList)
{
    return GetContents(placeKind, subList);
}

// Each resolvable entity adds its computed weight, truncated to an int, and the total is taken in
// 64 bits before it is narrowed. Handles that do not resolve add nothing.
int32_t Active::SumContentsParam(int flag) const
{
    int64_t sum = 0;
    for (const uint32_t handle : _contents) {
        if (const Entity* entity = ResolveEntityHandle(handle, GetWorld()))
            sum += ParamToInt(entity->ApplyModifiers(kModWeight, 0.0, flag));
    }
    return ParamToInt(static_cast<double>(sum));
}

// Stack amounts of every item of the prototype are added up, across all slots. An amount of 0 or
// less is met even when the contents are empty.
bool Active::HasItemAmount(int64_t prototypeId, int64_t amount) const
{
    int64_t pieces = 0;
    for (const uint32_t handle : _contents) {
        const Entity* entity = ResolveEntityHandle(handle, GetWorld());
        if (entity && entity->IsItem() && entity->GetPrototype() && entity->GetPrototype()->GetId() == prototypeId)
            pieces += static_cast<const Item*>(entity)->GetStackAmount();
    }
    return pieces >= amount;
}

// A robot with no prototype, or with the keep-cells flag, leaves grid cells alone.
bool Active::MarksGridCells() const
{
    const EntityPrototype* prototype = GetPrototype();
    return prototype && !prototype->HasFlags(EntityPrototype::kFlagsKeepCells);
}

void Active::MarkGridCell(const engine::Vec3& point, bool free)
{
    EntityWorld* world = GetWorld();
    const ActivePrototype* prototype = GetActivePrototype();
    if (!world || !prototype)
        return;
    uint32_t* cell = world->GetLayerGrid().GetCellAtWorld(ParamToInt(point.x), ParamToInt(point.y));
    if (!cell)
        return;
    // The blocking class picks which walkability bit of the cell is set or cleared.
    const uint32_t bit = prototype->GetBlockingClass() == 0 ? LayerGrid::kFree : LayerGrid::kGround;
    if (free)
        *cell |= bit;
    else
        *cell &= ~bit;
}

int Active::HandleEvent(int type, intptr_t a, intptr_t b)
{
    switch (type) {
    case kEntityTick:
        // The counter goes up before the animation update, so the idle-sound check sees the new
        // tick.
        ++_tickCounter;
        UpdateAnimation();
        break;
    case kEntityDeleted:
        DeleteHeld();
        break;
    case kEntityDeath:
        // The death event is answered here and is not passed on to Object.
        _deathState = 2;
        PlayAnimation(Animation::kDeath);
        return 1;
    case kEntityPlaced: {
        // Being placed in the world clears only the container, and keeps kind, slot and extra.
        ItemPlace place = _place;
        place.container = 0;
        SetPlace(place);
        break;
    }
    case kEntityMoveToPlace:
        // A null place pointer refuses the move with -1.
        return a ? MoveToPlace(*reinterpret_cast<ItemPlace*>(a)) : -1;
    case kEntityLeaveContents:
        return TakeOut(reinterpret_cast<Entity*>(a));
    case kEntityEnterContents:
        return a ? PutIn(*reinterpret_cast<ItemPlace*>(a), reinterpret_cast<Entity*>(b)) : -1;
    case kEntityNetworkCreated:
        // Replays the place read from the network through the ordinary move path.
        HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&_networkPlace), 1);
        break;
    default:
        break;
    }
    return Object::HandleEvent(type, a, b);
}

// Leaves the old place before taking the new one, because TakeOutOf clears the slot named by the
// entity's current place. If that place changed first, the wrong slot would be cleared. A
// container handle that does not resolve places the entity in the world. Returns 1 on success and
// -1 when refused.
int Active::MoveToPlace(ItemPlace& place)
{
    // A place no list may hold, or a holder that holds nothing, leaves the
    // entity where it is.
    if (!place.HasUsableSlot()) {
        engine::log("Active: place slot %d refused (%s)", place.slot, DebugString().c_str());
        return -1;
    }
    Entity* target = place.InContainer() ? ResolveEntityHandle(place.container, GetWorld()) : nullptr;
    if (target && !target->IsA(Kind::kActive)) {
        engine::log("Active: %s cannot hold %s", target->DebugString().c_str(), DebugString().c_str());
        return -1;
    }
    const ItemPlace old = _place;
    if (Entity* current = old.InContainer() ? ResolveEntityHandle(old.container, GetWorld()) : nullptr) {
        current->HandleEvent(kEntityLeaveContents, reinterpret_cast<intptr_t>(this), 0);
    } else if (old.container == 0) {
        if (IsRobot() && MarksGridCells())
            MarkGridCell(GetPosition(), true);
        if (EntityWorld* world = GetWorld())
            world->IndexDel(this);
    }
    if (target) {
        target->HandleEvent(kEntityEnterContents, reinterpret_cast<intptr_t>(&place), reinterpret_cast<intptr_t>(this));
    } else {
        // Placed in the world: container 0, any slot. The placed event that follows clears the
        // container again.
        SetPlace(ItemPlace{ItemPlace::kContents, ItemPlace::kAnySlot, 0, 0});
        HandleEvent(kEntityPlaced, 0, 0);
    }
    Notify(kActivePlaceChanged, reinterpret_cast<intptr_t>(&old), 0);
    return 1;
}

// Finds the list for the leaving entity's place kind, using sub-list 0.
int Active::TakeOut(Entity* entity)
{
    if (!entity || !entity->IsA(Kind::kActive))
        return -1;
    return TakeOutOf(GetContentsAt(static_cast<Active*>(entity)->GetPlace().kind, 0), entity);
}

// The slot is set to 0 and the list is not shrunk, so the other slots keep their indices. A null
// list or a slot out of range clears nothing but still notifies and returns 1.
int Active::TakeOutOf(std::vector<uint32_t>* list, Entity* entity)
{
    const ItemPlace& place = static_cast<Active*>(entity)->GetPlace();
    if (list && place.slot >= 0 && static_cast<size_t>(place.slot) < list->size())
        (*list)[static_cast<size_t>(place.slot)] = 0;
    Notify(kActiveContentLeft, reinterpret_cast<intptr_t>(entity), 0);
    return 1;
}

// The entering entity always goes into the contents, whatever place kind it names.
int Active::PutIn(ItemPlace& place, Entity* entity)
{
    return PutInto(place, entity, [this](const ItemPlace&) { return GetContentsAt(ItemPlace::kContents, 0); });
}

// An entry already at the slot is overwritten. With a size of 3 and slot 5, the list grows to 6
// and its new slots 3 and 4 hold 0.
int Active::PutInto(ItemPlace& place, Entity* entity, const std::function<std::vector<uint32_t>*(const ItemPlace&)>& listOf)
{
    if (!entity || !entity->IsA(Kind::kActive))
        return -1;
    if (!place.HasUsableSlot()) {
        engine::log("Active: place slot %d refused (%s)", place.slot, entity->DebugString().c_str());
        return -1;
    }
    std::vector<uint32_t>* list = listOf(place);
    if (!list)
        return -1;
    if (place.slot == ItemPlace::kAnySlot)
        place.slot = FindFreeHandleSlot(*list);
    else if (list->size() <= static_cast<size_t>(place.slot))
        list->resize(static_cast<size_t>(place.slot) + 1, 0);
    (*list)[static_cast<size_t>(place.slot)] = entity->GetHandle();
    static_cast<Active*>(entity)->SetPlace(place);
    Notify(kActiveContentEntered, reinterpret_cast<intptr_t>(entity), 0);
    return 1;
}

// The flag is set before anything is deleted, so a held entity that reaches back to this one
// through a cycle is skipped. Place kinds 0 to 6 are emptied in order, then this entity leaves its
// own container.
void Active::DeleteHeld()
{
    if (_deletingHeld)
        return;
    _deletingHeld = true;
    for (int32_t kind = ItemPlace::kContents; kind <= kLastDeletedPlaceKind; ++kind) {
        // The list is asked for again at every entry: a deleted entity takes
        // itself out of it.
        for (size_t i = 0;; ++i) {
            std::vector<uint32_t>* list = GetContents(kind, 0);
            if (!list || i >= list->size())
                break;
            Entity* held = ResolveEntityHandle((*list)[i], GetWorld());
            // Handles that no longer resolve, and entities with no world, are passed over.
            if (!held || !held->GetWorld())
                continue;
            if (held->IsA(Kind::kActive) && static_cast<Active*>(held)->_deletingHeld)
                continue;
            held->GetWorld()->DeleteEntity(held);
        }
    }
    if (_place.Get().InContainer()) {
        if (Entity* container = ResolveEntityHandle(_place.Get().container, GetWorld()))
            container->HandleEvent(kEntityLeaveContents, reinterpret_cast<intptr_t>(this), 0);
    }
}

// Asking again for the running kind changes nothing and keeps its frame. A kind of priority 1,
// while one of priority 2 runs, is refused with false. The old frame is kept and the blend set to
// 1, and UpdateAnimation then lowers the blend.
bool Active::PlayAnimation(int32_t kind)
{
    if (kind == _animation)
        return true;
    if (kind == Animation::kNone) {
        _animation = Animation::kNone;
        return true;
    }
    if (AnimationPriority(kind) < AnimationPriority(_animation))
        return false;
    const ActivePrototype* prototype = GetActivePrototype();
    const AnimationEntry* clip = prototype ? prototype->GetAnimations().Pick(kind) : nullptr;
    if (!clip)
        return false;
    _previousFrame = _frame;
    _blend = 1.0f;
    _animation = kind;
    _frame = static_cast<float>(clip->firstFrame);
    return true;
}

void Active::UpdateAnimation()
{
    const ActivePrototype* prototype = GetActivePrototype();
    if (!prototype)
        return;
    const AnimationEntry* clip = ClipContaining(prototype->GetAnimations(), _frame);
    if (!clip)
        return;
    const Phase phase = PhaseOf(*clip, _frame);
    switch (_animation) {
    case Animation::kNone:
        return;
    case Animation::kStay:
        if (phase == kPhaseStart)
            PlaySoundAt(SoundEvent::kWork);
        else if (_tickCounter % kIdleSoundPeriod == 0 && RandomDraw() * kIdleSoundChances / 32767 == 0)
            PlaySoundAt(SoundEvent::kIdle);
        break;
    case Animation::kWalk:
        // Only the player's robot makes walking sounds.
        if (IsPlayerRobot(*this)) {
            if (phase == kPhaseStart)
                PlaySoundAt(SoundEvent::kMove1);
            else if (phase == kPhaseMiddle)
                PlaySoundAt(SoundEvent::kMove2);
        }
        break;
    case Animation::kShoot:
    case Animation::kHit:
    case Animation::kDynStay:
    case Animation::kCleanDrill:
        if (phase == kPhaseEnd) {
            // The running kind is cleared first, because standing has a lower priority than these
            // kinds and would otherwise be refused.
            _animation = Animation::kNone;
            PlayAnimation(Animation::kStay);
        }
        break;
    case Animation::kDeath:
        if (phase == kPhaseStart) {
            PlaySoundAt(SoundEvent::kDeath);
            SpawnDeathEffect();
        } else if (phase == kPhaseMiddle) {
            // The server removes its own entities; the client's go now.
            if (HasServerId(*this)) {
                // A server-owned entity stops animating at mid-death and waits for the server to
                // remove it.
                _animation = Animation::kNone;
                return;
            }
            if (EntityWorld* world = GetWorld())
                world->DeleteEntity(this);
        }
        break;
    case Animation::kSetDrill:
        if (phase == kPhaseEnd) {
            _animation = Animation::kNone;
            // The set-drill animation hands over to the drill animation at its end; the running
            // kind is cleared first for the same priority reason as above.
            PlayAnimation(Animation::kDrill);
        }
        break;
    default:
        break;
    }
    // The animation may have changed above: advance in the clip that holds
    // the frame now.
    if (const AnimationEntry* current = ClipContaining(prototype->GetAnimations(), _frame)) {
        _frame += static_cast<float>(current->step);
        if (_frame < static_cast<float>(current->firstFrame)) {
            _frame = static_cast<float>(current->firstFrame);
        } else if (_frame > static_cast<float>(current->lastFrame)) {
            const int32_t kind = _animation;
            _animation = Animation::kNone;
            _frame -= static_cast<float>(current->lastFrame - current->firstFrame);
            PlayAnimation(kind);
        }
    }
    _blend = std::max(0.0f, _blend - kBlendStep);
}

// Nothing is spawned without a prototype, a world or an effect id. While effects are disabled,
// only the player's robot still spawns one. The effect must be an object prototype, and it is
// placed on the ground plane (z 0).
void Active::SpawnDeathEffect()
{
    const ActivePrototype* prototype = GetActivePrototype();
    EntityWorld* world = GetWorld();
    if (!prototype || !world || prototype->GetDeathEffect() == 0)
        return;
    if (AreEffectsDisabled() && !IsPlayerRobot(*this))
        return;
    const EntityPrototype* effectPrototype = GetPrototypeOfKind(prototype->GetDeathEffect(), ObjectPrototype::kCode);
    if (!effectPrototype) {
        engine::log("Active: death effect %u is no object prototype (%s)", prototype->GetDeathEffect(),
                    DebugString().c_str());
        return;
    }
    Entity* effect = world->CreateEntity(effectPrototype, 0);
    if (!effect || !effect->IsObject())
        return;
    // Two draws: the first moves y, the second x.
    const int ry = RandomDraw();
    const int rx = RandomDraw();
    const engine::Vec3 point(GetPosition().x + static_cast<float>(rx) * kDeathEffectScatter / 32767.0f,
                             GetPosition().y + static_cast<float>(ry) * kDeathEffectScatter / 32767.0f, 0.0f);
    static_cast<Object*>(effect)->SetWorldPosition(point, true);
    effect->HandleEvent(kEntityPlaced, 0, 0);
}

void Active::PlaySoundAt(int32_t soundEvent)
{
    // The sound is placed at the absolute position, so a contained entity sounds where its
    // container is.
    if (const ActivePrototype* prototype = GetActivePrototype())
        prototype->PlaySoundEvent(soundEvent, GetAbsolutePosition());
}

void Active::PrepareRender(const float* context, bool force, bool batch)
{
    const ActivePrototype* prototype = GetActivePrototype();
    if (prototype && prototype->HasFlags(EntityPrototype::kFlagStatic) && !IsLocation() && !IsContained()) {
        Object::PrepareRender(context, force, batch);
        return;
    }
    LoadResources();
    // A newly created instance forces its matrix to be rebuilt.
    if (CreateModelInstance())
        force = true;
    ModelInstance& instance = Instance();
    if (TakeDirtyMarks(force))
        BuildInstanceMatrix(context, instance.scale[0] != 0.0f && instance.scale[0] != 1.0f);
    // The frame splits into two whole frames and a fraction: 12.25 gives frames 12 and 13, with
    // blend 0.25. The next frame is not raised past INT32_MAX.
    const int32_t frame = ParamToInt(std::floor(_frame));
    instance.frameA = frame;
    instance.frameB = frame + (frame < INT32_MAX ? 1 : 0);
    instance.blend = _frame - static_cast<float>(frame);
    // The key is worked out in unsigned arithmetic, so a large frame wraps instead of overflowing;
    // frame 2 gives 515 shifted by 16, which is 33751040.
    instance.animationKey = static_cast<int32_t>((static_cast<uint32_t>(frame) * 257u + 1u) << 16);
    ApplyLevelOfDetail();
    DrawQueueAddModel(&instance);
}

bool Active::ReadFromFile(FileBuffer& file)
{
    // The object's result is what is returned, but the active's own fields are read either way.
    const bool usable = Object::ReadFromFile(file);
    uint32_t nation = _nation;
    ReadField(file, nation);
    // Nation and durability go through SetParam without notify, so loading neither marks changes
    // nor shows durability text.
    SetParam(kParamNation, nation, false);
    int32_t durability = _durability;
    ReadField(file, durability);
    SetParam(kParamDurability, durability, false);
    std::string text;
    // The text is read only to move past it; its value is not kept.
    ReadFileText(file, text);
    ReadField(file, _tickCounter);
    ItemPlace place = _place;
    ReadField(file, place.container);
    ReadField(file, place.kind);
    ReadField(file, place.slot);
    ReadField(file, place.extra);
    SetPlace(place);
    uint32_t count = 0;
    ReadField(file, count);
    _contents.resize(BoundCount(count, file, sizeof(uint32_t)));
    for (uint32_t& handle : _contents)
        ReadField(file, handle);
    return usable;
}

// Returns false at the first part that fails, so nation and durability may already be set when the
// place or variables fail. The place is stored and not applied; the network-created event moves
// the entity there later.
bool Active::ReadFromStream(netkit::BitStream& stream)
{
    if (!Object::ReadFromStream(stream))
        return false;
    uint32_t nation = 0;
    uint32_t durability = 0;
    if (!stream.ReadCompressed(nation) || !stream.ReadCompressed(durability))
        return false;
    SetParam(kParamNation, nation, false);
    SetParam(kParamDurability, static_cast<int32_t>(durability), false);
    if (!_networkPlace.Read(stream))
        return false;
    if (_networkPlace.container != 0) {
        // Only a live entity is kept as the holder; an unknown id is no place.
        const Entity* holder = FindGlobalEntityById(static_cast<int32_t>(_networkPlace.container));
        if (!holder) {
            engine::log("Active: holder id %u is not known (%s)", _networkPlace.container, DebugString().c_str());
            _networkPlace.container = ItemPlace::kNoContainer;
        } else {
            // From here on the container field holds a local handle rather than a server id.
            _networkPlace.container = holder->GetHandle();
        }
    }
    return _variables.Read(stream);
}

// A target that is not an active gets only the object part. The held handles are copied, so both
// lists then name the same entities. Animation state and the network place are not copied.
void Active::CopyTo(Entity& other) const
{
    Object::CopyTo(other);
    if (!other.IsA(Kind::kActive))
        return;
    Active& target = static_cast<Active&>(other);
    target._nation = _nation;
    target._durability = _durability;
    target._contents = _contents;
    target.SetPlace(_place);
    target._variables = _variables;
}
