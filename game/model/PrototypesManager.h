#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EntityPrototype;
class FileBuffer;

// The prototypes of all worlds by id, filled once from the prototype file
// (on the client's loading worker) and read-only afterwards. Owns them.
class PrototypesManager {
public:
    static constexpr int32_t kSlotCount = 4000;
    static constexpr int32_t kFirstId = 1;
    static constexpr int32_t kLastId = kSlotCount - 1;
    // Stands wherever data names prototype 0.
    static constexpr int32_t kDefaultId = 3924;

    PrototypesManager();
    ~PrototypesManager();

    PrototypesManager(const PrototypesManager&) = delete;
    PrototypesManager& operator=(const PrototypesManager&) = delete;

    // Reads "worlds/" + the file name; a missing file leaves the store as
    // it is.
    void Load(const std::string& fileName);
    // Reads the records of a prototype file already in memory. A record
    // whose id lies outside 1 to 3999 is skipped after its body; a kind code
    // without a class, or a class whose body cannot be read, ends the load.
    void Read(FileBuffer& file);

    // Stores a prototype in the slot of its id, replacing the one there.
    // False (and nothing stored) for an id outside 1 to 3999.
    bool Store(std::unique_ptr<EntityPrototype> prototype);
    // The slot of an id of 0 to 3999 (may be empty); null for other ids.
    const EntityPrototype* GetSlot(int64_t id) const;

    // The first id, in id order, whose prototype has the name, ignoring the
    // case of ASCII letters; 0 when none.
    int32_t FindIdByName(const std::string& name) const;
    // Appends every stored prototype in id order.
    void CollectAll(std::vector<const EntityPrototype*>& prototypes) const;

    void Clear();

private:
    std::array<std::unique_ptr<EntityPrototype>, kSlotCount> _slots;
};

// The prototype of an id of 1 to 3999 (null outside, or for an empty slot).
const EntityPrototype* GetPrototypeById(int64_t id);
// The same, with id 0 standing for the default prototype.
const EntityPrototype* GetPrototypeOrDefault(int64_t id);
// The one accessor for ids that come from data or the network: as
// GetPrototypeOrDefault, and null unless the prototype is of the given
// prototype class (a range test on its kind code).
const EntityPrototype* GetPrototypeOfKind(int64_t id, uint32_t prototypeClassCode);

template <typename T>
const T* GetPrototypeAs(int64_t id)
{
    return static_cast<const T*>(GetPrototypeOfKind(id, T::kCode));
}
