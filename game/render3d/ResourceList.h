#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

// One numbered resource: its name and what loading it gave.
struct ResourceEntry {
    static constexpr size_t kNameLimit = 511;

    std::string name;
    // 0 not loaded yet, -1 failed, otherwise the loader's handle.
    int32_t handle = 0;
};

// A list of resource names numbered from 1 in file order, loaded on first
// use by the list's kind. Prototypes, dialog styles and screens name
// resources by these numbers.
class ResourceList {
public:
    enum Kind : int32_t {
        kModels = 1,
        kShaders = 2,
        kFlares = 3,
        kEffects = 4,
        kSounds = 5,
    };

    explicit ResourceList(int32_t kind = 0)
        : _kind(kind)
    {
    }

    // Appends an entry by name (cut to 511 characters), not loaded yet.
    void Add(const char* name);
    // Appends an entry per "Resource" child with its "Name" (empty when
    // absent, cut to 511 characters); other children are skipped.
    void ReadXml(const tinyxml2::XMLElement* list);
    // Each "Resource" child with "Idx" (1-based) and "Name" renames that
    // entry; an Idx of 0 or beyond the list, or a missing name, changes
    // nothing. Handles stay as they are.
    void ReadWinterXml(const tinyxml2::XMLElement* list);

    // Loads entry n on first use: models, materials and particle effects
    // through the toolkit; flares and sounds have nothing to load. A model
    // that does not load stays 0 and is tried again; an effect that does not
    // exist becomes -1 and is not. False for n outside 1..count and for a
    // failed entry.
    bool Load(int32_t n);
    // The entry after Load; null when that fails.
    ResourceEntry* Get(int32_t n);
    // The name of entry n; null outside 1..count.
    const char* GetName(int32_t n) const;

    // Every handle back to 0, so that each entry loads again on its next use.
    void ResetHandles();
    void Clear() { _entries.clear(); }

    int32_t Size() const { return static_cast<int32_t>(_entries.size()); }
    int32_t GetKind() const { return _kind; }
    const std::vector<ResourceEntry>& GetEntries() const { return _entries; }

private:
    ResourceEntry* Entry(int32_t n);

    std::vector<ResourceEntry> _entries;
    int32_t _kind;
};
