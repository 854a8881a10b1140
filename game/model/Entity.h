#pragma once

#include "game/model/EntityArena.h"
#include "game/model/GuardedField.h"
#include "game/model/Kind.h"
#include "game/model/Observers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

class EntityPrototype;
class EntityStorage;
class EntityWorld;
class FileBuffer;

namespace netkit {
class BitStream;
}

// The root of the game-object tree. An entity is made from a prototype by
// its world (EntityWorld::CreateEntity), owned by an entity table and referred to
// elsewhere by its handle. Parameters are numbers addressed by id; setters
// called with notify collect change bits that FlushChanges announces in one
// event.
class Entity : public Observers {
public:
    static constexpr uint32_t kCode = Kind::kEntity;

    // Flag bits of the entity itself.
    static constexpr uint32_t kFlagReleased = 0x1;
    static constexpr uint32_t kFlagAbsoluteHeight = 0x2000;
    // Cleared whenever flags come from the passive file or are copied.
    static constexpr uint32_t kFlagsNotCopied = 0x270;

    // Bit 0 of the change mask: the name changed.
    static constexpr uint32_t kChangedName = 0x1;

    Entity() = default;
    ~Entity() override = default;

    // Entities a table loads come from its arena (EntityArena::Scope); all
    // others from the heap.
    static void* operator new(size_t size) { return EntityArena::AllocateEntity(size); }
    static void operator delete(void* memory, size_t size) noexcept { EntityArena::FreeEntity(memory, size); }

    size_t ByteSize() const override;

    virtual uint32_t KindCode() const { return kCode; }
    virtual size_t ObjectSize() const { return sizeof(Entity); }
    virtual bool IsContained() const { return false; }
    virtual bool IsSheltered() const { return false; }
    virtual bool IsUsable() const { return true; }
    // Hands the entity's model to the frame: the draw context matrix (16
    // floats, column-major), whether its matrix must be rebuilt, and whether
    // it joins the world's batches instead of the draw queue. Nothing here.
    virtual void PrepareRender(const float* context, bool force, bool batch) {}
    // Returns 1 when the entity consumed the event, -1 otherwise.
    virtual int HandleEvent(int type, intptr_t a, intptr_t b) { return -1; }
    virtual void RegisterInWorld() {}
    virtual double ApplyModifiers(int parameter, double value, int flag) const { return value; }
    virtual double GetBaseParam(uint32_t parameter) const { return 0.0; }
    virtual double GetParam(uint32_t parameter) const { return 0.0; }
    virtual void SetBaseParam(uint32_t parameter, double value, bool notify) {}
    virtual void SetParam(uint32_t parameter, double value, bool notify) {}
    virtual void FlushChanges();
    virtual void NotifyChanged(uint32_t mask);
    virtual void NotifyChanged2(uint32_t mask);
    // The entity part of a passive-file record. False when the record names
    // no prototype of this entity's class (the entity is then unusable).
    virtual bool ReadFromFile(FileBuffer& file);
    // The entity's state from a network message; the base level reads the
    // name and marks it changed. False when the message ended early.
    virtual bool ReadFromStream(netkit::BitStream& stream);
    virtual void CopyTo(Entity& other) const;

    bool IsA(uint32_t classCode) const { return Kind::IsA(KindCode(), classCode); }
    bool IsObject() const { return IsA(Kind::kObject); }
    bool IsItem() const { return IsA(Kind::kItem); }
    bool IsLocation() const { return IsA(Kind::kLocation); }
    bool IsRobot() const { return IsA(Kind::kRobot); }

    // The own name, or the prototype's when the own one is empty.
    const std::string& GetDisplayName() const;
    // "id%8d pr%4d %32s cl%5d index %8x" for log lines.
    std::string DebugString() const;

    uint32_t GetFlags() const { return _flags; }
    void SetFlags(uint32_t flags)
    {
        _flags.Set(IndexedFactKey(), flags);
        OnIndexedFactChanged();
    }
    bool IsReleased() const { return (_flags & kFlagReleased) != 0; }

    uint32_t GetChangeMask() const { return _changeMask; }
    uint32_t GetChangeMask2() const { return _changeMask2; }
    // Marks a change that no parameter setter made (texts, flags, parts).
    void AddChangeBits(uint32_t mask) { _changeMask |= mask; }
    void AddChangeBits2(uint32_t mask) { _changeMask2 |= mask; }

    const std::string& GetName() const { return _name; }
    void SetName(const std::string& name) { _name = name; }

    EntityWorld* GetWorld() const { return _world; }
    void SetWorld(EntityWorld* world) { _world = world; }

    const EntityPrototype* GetPrototype() const { return _prototype; }
    void SetPrototype(const EntityPrototype* prototype)
    {
        _prototype.Set(IndexedFactKey(), prototype);
        OnIndexedFactChanged();
    }

    int32_t GetServerId() const { return _serverId; }
    // Keeps the owning table's index of server ids up to date.
    void SetServerId(int32_t id);

    uint32_t GetHandle() const { return _handle; }
    void SetHandle(uint32_t handle)
    {
        _handle.Set(IndexedFactKey(), handle);
        OnIndexedFactChanged();
    }

    // A parameter value as a stored integer: truncated, saturated at the
    // int32 range, 0 for NaN.
    static int32_t ParamToInt(double value)
    {
        if (std::isnan(value))
            return 0;
        if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
            return std::numeric_limits<int32_t>::min();
        if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
            return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(value);
    }

protected:
    // The setter rule: a changed value is stored; with notify its bit joins
    // the change mask. Returns whether the value changed.
    template <typename T>
    bool SetTracked(T& field, T value, uint32_t bit, bool notify)
    {
        if (field == value)
            return false;
        field = value;
        if (notify)
            _changeMask |= bit;
        return true;
    }
    template <typename T>
    bool SetTracked2(T& field, T value, uint32_t bit, bool notify)
    {
        if (field == value)
            return false;
        field = value;
        if (notify)
            _changeMask2 |= bit;
        return true;
    }

    // The owning table's index of server ids keeps a copy of what message
    // handlers decide on first (EntityStorage::HolderFacts): the flags, the
    // handle, the prototype, whether the entity is contained (Active's
    // place) and the kind, which never changes. Each of their setters calls
    // this, and only those setters can write them.
    void OnIndexedFactChanged()
    {
        // Ids 0 and -1 are never indexed.
        if (_table && _serverId != 0 && _serverId != -1)
            RefreshIndexedFacts();
    }

private:
    friend class EntityStorage;

    class IndexedFactKey {
        friend void Entity::SetFlags(uint32_t);
        friend void Entity::SetPrototype(const EntityPrototype*);
        friend void Entity::SetHandle(uint32_t);
        IndexedFactKey() = default;
    };

    void RefreshIndexedFacts();

    GuardedField<uint32_t, IndexedFactKey> _flags;
    uint32_t _changeMask = 0;
    uint32_t _changeMask2 = 0;
    // The entity's index in the table that owns it (set while _table is).
    uint32_t _tableIndex = 0;
    std::string _name;
    EntityWorld* _world = nullptr;
    GuardedField<const EntityPrototype*, IndexedFactKey> _prototype;
    int32_t _serverId = 0;
    GuardedField<uint32_t, IndexedFactKey> _handle;
    EntityStorage* _table = nullptr;
};
