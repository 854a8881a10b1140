/*
 * Loads the prototype records of the world file into 4000 owned slots indexed by id, and answers
 * lookups by id, by name and by prototype class. Read has the AbstractFactory create each record
 * from its kind code, lets the prototype read its own body, then has Store put it in its id's
 * slot. The free functions reach the single manager the factory holds.
 */
#include "game/model/PrototypesManager.h"

#include "game/base/StringHelpers.h"
#include "game/model/AbstractFactory.h"
#include "game/model/EntityPrototype.h"
#include "game/model/FileFields.h"
#include "game/model/WorldContext.h"

#include "engine/base/Log.h"

namespace {

// A record is at least its kind code.
constexpr uint32_t kMinRecordBytes = 4;
// CollectAll reserves this many entries up front, and only when the vector holds less.
constexpr size_t kCollectReserve = 2000;

} // namespace

PrototypesManager::PrototypesManager() = default;
PrototypesManager::~PrototypesManager() = default;

void PrototypesManager::Load(const std::string& fileName)
{
    // MakeWorldPath is given no world, so the path does not depend on any loaded world.
    const std::string path = MakeWorldPath(nullptr, fileName);
    FileBuffer file;
    if (!file.Load(path)) {
        engine::log("Prototypes: %s not loaded", path.c_str());
        return;
    }
    Read(file);
}

void PrototypesManager::Read(FileBuffer& file)
{
    uint32_t count = 0;
    ReadField(file, count);
    // The count from the file is checked against the file using the 4-byte minimum size of a
    // record.
    count = BoundCount(count, file, kMinRecordBytes);
    const AbstractFactory& factory = AbstractFactory::GetInstance();
    for (uint32_t record = 0; record < count; ++record) {
        uint32_t code = 0;
        // A file that ends early stops the load at the first code that cannot be read; records
        // already stored stay.
        if (!ReadField(file, code))
            return;
        // A zero code has no body, so only the code is used up and the loop goes on to the next
        // code.
        if (code == 0)
            continue;
        std::unique_ptr<EntityPrototype> prototype = factory.CreatePrototype(code);
        if (!prototype) {
            engine::log("Prototypes: record %u has the unknown kind code 0x%08x; the records after it are not read",
                        record, code);
            // Records carry no length, so after an unknown kind the next record cannot be found.
            // Reading stops there and keeps what was already stored.
            return;
        }
        if (!prototype->ReadFromFile(file)) {
            engine::log("Prototypes: record %u of kind code 0x%08x cannot be read; the records after it are not read",
                        record, code);
            return;
        }
        // The id is read before the move, because Store takes the pointer and the log below still
        // needs the id.
        const int32_t id = prototype->GetId();
        if (!Store(std::move(prototype)))
            engine::log("Prototypes: record %u has the id %d outside %d to %d; skipped", record, id, kFirstId, kLastId);
    }
}

bool PrototypesManager::Store(std::unique_ptr<EntityPrototype> prototype)
{
    // A null prototype gets id 0 and fails the range test. A second prototype with the same id
    // replaces the first, which is destroyed.
    const int32_t id = prototype ? prototype->GetId() : 0;
    if (id < kFirstId || id > kLastId)
        return false;
    _slots[static_cast<size_t>(id)] = std::move(prototype);
    return true;
}

const EntityPrototype* PrototypesManager::GetSlot(int64_t id) const
{
    // Id 0 passes this test, but Store never fills slot 0, so asking for it always gives null.
    if (id < 0 || id > kLastId)
        return nullptr;
    return _slots[static_cast<size_t>(id)].get();
}

int32_t PrototypesManager::FindIdByName(const std::string& name) const
{
    // Ids are scanned in rising order, so the lowest match wins. A name that is missing costs a
    // pass over all 3999 slots.
    for (int32_t id = kFirstId; id <= kLastId; ++id) {
        const EntityPrototype* prototype = _slots[static_cast<size_t>(id)].get();
        if (prototype && CompareNoCase(prototype->GetName().c_str(), name.c_str()) == 0)
            return id;
    }
    return 0;
}

void PrototypesManager::CollectAll(std::vector<const EntityPrototype*>& prototypes) const
{
    // The capacity is raised only when it is below the reserve; a larger one is kept.
    if (prototypes.capacity() < kCollectReserve)
        prototypes.reserve(kCollectReserve);
    // Slots are visited in index order, so the output is in id order. Slot 0 is always empty and
    // adds nothing.
    for (const auto& prototype : _slots) {
        if (prototype)
            prototypes.push_back(prototype.get());
    }
}

void PrototypesManager::Clear()
{
    for (auto& prototype : _slots)
        prototype.reset();
}

const EntityPrototype* GetPrototypeById(int64_t id)
{
    if (id < PrototypesManager::kFirstId || id > PrototypesManager::kLastId)
        return nullptr;
    return AbstractFactory::GetInstance().GetPrototypesManager().GetSlot(id);
}

const EntityPrototype* GetPrototypeOrDefault(int64_t id)
{
    // Id 0 becomes 3924; any other id goes to GetSlot as it is. For example, 0 gives slot 3924 and
    // 5000 gives null.
    return AbstractFactory::GetInstance().GetPrototypesManager().GetSlot(id == 0 ? PrototypesManager::kDefaultId : id);
}

const EntityPrototype* GetPrototypeOfKind(int64_t id, uint32_t prototypeClassCode)
{
    const EntityPrototype* prototype = GetPrototypeOrDefault(id);
    // The answer is null both for an empty slot and for a prototype of another class.
    if (!prototype || !prototype->IsA(prototypeClassCode))
        return nullptr;
    return prototype;
}
