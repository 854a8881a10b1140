#pragma once

#include "game/model/Kind.h"

#include <cstdint>
#include <memory>
#include <string>

class Entity;
class FileBuffer;

// The read-only template of an entity. The prototype tree mirrors the
// entity tree; each class reads its own record of the prototype file and
// makes instances of its entity class.
class EntityPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kEntity);

    // Prototype flag bits used across the object model.
    static constexpr uint32_t kFlagGlobal = 0x1;
    static constexpr uint32_t kFlagStatic = 0x100;
    static constexpr uint32_t kFlagWatched = 0x2000;
    static constexpr uint32_t kFlagFreePosition = 0x20000;
    static constexpr uint32_t kFlagsBelowGround = 0x38;
    static constexpr uint32_t kFlagSheltered = 0x40000;
    static constexpr uint32_t kFlagsKeepCells = 0x200400;

    EntityPrototype() = default;
    virtual ~EntityPrototype() = default;

    EntityPrototype(const EntityPrototype&) = delete;
    EntityPrototype& operator=(const EntityPrototype&) = delete;

    virtual uint32_t KindCode() const { return kCode; }
    // Reads this class's record body. False when this build cannot read the
    // class's body: a body carries no length, so nothing after it can be
    // found.
    virtual bool ReadFromFile(FileBuffer& file);
    // A new instance of the matching entity class with its defaults.
    virtual std::unique_ptr<Entity> CreateInstance() const;
    // Initialises a new instance; the base sets its prototype.
    virtual void ApplyTo(Entity& instance, intptr_t argument) const;

    bool IsA(uint32_t prototypeClassCode) const { return Kind::IsA(KindCode(), prototypeClassCode); }
    bool IsItemPrototype() const { return (KindCode() & 0xFFFF0000u) == Kind::ToPrototype(Kind::kItem); }

    uint32_t GetFlags() const { return _flags; }
    void SetFlags(uint32_t flags) { _flags = flags; }
    bool HasFlags(uint32_t mask) const { return (_flags & mask) != 0; }
    int32_t GetId() const { return _id; }
    void SetId(int32_t id) { _id = id; }
    const std::string& GetName() const { return _name; }
    void SetName(const std::string& name) { _name = name; }

private:
    uint32_t _flags = 0;
    int32_t _id = 0;
    std::string _name;
};
