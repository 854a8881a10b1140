#pragma once

#include "game/model/ActiveVariables.h"
#include "game/model/ItemPlace.h"
#include "game/model/Object.h"

#include <functional>
#include <vector>

class ActivePrototype;

// A thing that takes part in the game: durability and a nation, a place in
// the world or in a container's lists, the entities it holds, an animated
// model with sounds, and the variables the server sets. It moves between
// the world and containers only through event 22.
class Active : public Object {
public:
    static constexpr uint32_t kCode = Kind::kActive;

    // Parameters of the active level.
    static constexpr uint32_t kParamDurability = 2;
    static constexpr uint32_t kParamNation = 0x20000000;
    // Computed parameters (ApplyModifiers).
    static constexpr int kModMaxDurability = 28;
    static constexpr int kModWeight = 49;
    // The entity flag that holds the durability at its maximum.
    static constexpr uint32_t kFlagKeepDurability = 0x2;
    // Place kinds whose lists a deleted active empties with it.
    static constexpr int32_t kLastDeletedPlaceKind = 6;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Active); }
    size_t ByteSize() const override;
    bool IsContained() const override { return _place.Get().InContainer(); }
    // The container's answer, when it is a live entity.
    bool IsSheltered() const override;
    double ApplyModifiers(int parameter, double value, int flag) const override;
    double GetParam(uint32_t parameter) const override;
    void SetParam(uint32_t parameter, double value, bool notify) override;
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    // A static active that is not a location and stands in the world draws
    // as a plain object; any other draws animated, never batched.
    void PrepareRender(const float* context, bool force, bool batch) override;
    // The object body, then nation, durability, a text, the tick counter,
    // the place and the contents.
    bool ReadFromFile(FileBuffer& file) override;
    // The object part, then nation, durability, the network place (its
    // container's server id becomes a handle) and the variables.
    bool ReadFromStream(netkit::BitStream& stream) override;
    void CopyTo(Entity& other) const override;

    // The handle list of a place kind (the contents for kind 0); null for a
    // kind this class does not hold.
    virtual std::vector<uint32_t>* GetContents(int32_t placeKind, int32_t subList);
    virtual void OnVariableChanged(uint32_t nameHash, int32_t value) {}
    // The weights (computed parameter 49) of the live contents, each
    // truncated.
    virtual int32_t SumContentsParam(int flag) const;
    // The list an entity of that place kind goes into.
    virtual std::vector<uint32_t>* GetContentsAt(int32_t placeKind, int32_t subList);

    // Starts an animation kind unless one of higher priority runs or the
    // prototype has no clip of the kind; 0 stops animating.
    bool PlayAnimation(int32_t kind);
    // One tick of animation: its sounds, the end of one-shot animations and
    // death, then the frame advances.
    void UpdateAnimation();
    // The prototype's sound of the event at the entity's position.
    void PlaySoundAt(int32_t soundEvent);
    // Sets (free) or clears the walkability bit of the layer-grid cell under
    // the point: 512 for blocking class 0, else 1.
    void MarkGridCell(const engine::Vec3& point, bool free);

    const ActivePrototype* GetActivePrototype() const;

    float GetFrame() const { return _frame; }
    void SetFrame(float frame) { _frame = frame; }
    float GetPreviousFrame() const { return _previousFrame; }
    // The previous frame takes the current one: no blend from an old pose.
    void KeepFrame() { _previousFrame = _frame; }
    float GetBlend() const { return _blend; }
    int32_t GetAnimation() const { return _animation; }
    void SetAnimation(int32_t kind) { _animation = kind; }
    int32_t GetDeathState() const { return _deathState; }
    void SetDeathState(int32_t state) { _deathState = state; }
    uint32_t GetTickCounter() const { return _tickCounter; }
    void SetTickCounter(uint32_t counter) { _tickCounter = counter; }
    int32_t GetDurability() const { return _durability; }
    uint8_t GetNation() const { return _nation; }
    const ItemPlace& GetPlace() const { return _place; }
    // The one way the place changes: the table's index keeps whether the
    // entity is contained.
    void SetPlace(const ItemPlace& place)
    {
        _place.Set(PlaceKey(), place);
        OnIndexedFactChanged();
    }
    const ItemPlace& GetNetworkPlace() const { return _networkPlace; }
    const std::vector<uint32_t>& GetContentList() const { return _contents; }
    // Whether the stack amounts of the contents' items of the prototype add
    // up to at least the amount.
    bool HasItemAmount(int64_t prototypeId, int64_t amount) const;
    ActiveVariables& GetVariables() { return _variables; }
    const ActiveVariables& GetVariables() const { return _variables; }

    // The priority of an animation kind: a running animation is replaced
    // only by one of equal or higher priority.
    static int AnimationPriority(int32_t kind);

protected:
    bool StandsInWorld() const override { return _place.Get().container == 0; }
    // An entity leaves the list: its entry at the entity's slot becomes 0.
    int TakeOutOf(std::vector<uint32_t>* list, Entity* entity);
    // An entity enters the list the place names (listOf; null refuses) at
    // its slot, the first free one for -1; the list grows to a slot within
    // the bound; the place becomes the entity's.
    int PutInto(ItemPlace& place, Entity* entity,
                const std::function<std::vector<uint32_t>*(const ItemPlace&)>& listOf);
    // A robot shows a notified change of durability as floating text.
    virtual void ShowDurabilityChange(int32_t difference, bool destroyed) {}

private:
    // Event 22: leaves the current place and takes the new one.
    int MoveToPlace(ItemPlace& place);
    // Event 23: an entity leaves a list of this one.
    int TakeOut(Entity* entity);
    // Event 24: an entity enters the contents at the place.
    int PutIn(ItemPlace& place, Entity* entity);
    // Event 4: everything held goes first, then this leaves its container.
    void DeleteHeld();
    // The death effect of the prototype, near the entity.
    void SpawnDeathEffect();
    // Whether a robot of this prototype changes the walkability of cells.
    bool MarksGridCells() const;

    float _frame = 0.0f;
    float _previousFrame = 0.0f;
    float _blend = 0.0f;
    int32_t _animation = 0;
    int32_t _deathState = 0;
    uint32_t _tickCounter = 0;
    int32_t _durability = 0;
    uint8_t _nation = 0;
    // Set while the active deletes what it holds, so that a containment
    // cycle ends there.
    bool _deletingHeld = false;
    class PlaceKey {
        friend void Active::SetPlace(const ItemPlace&);
        PlaceKey() = default;
    };

    std::vector<uint32_t> _contents;
    GuardedField<ItemPlace, PlaceKey> _place;
    ItemPlace _networkPlace;
    ActiveVariables _variables;
};
