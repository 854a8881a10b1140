/*
 * Keeps an ordered list of named resources addressed by 1-based numbers, each holding a handle
 * that starts at 0. ReadXml and Add append entries, and ReadWinterXml renames existing ones in
 * place. Load resolves a handle on first use through the loader chosen by the list's kind, and
 * ResetHandles makes every entry load again.
 */
#include "game/render3d/ResourceList.h"

#include "game/render3d/MaterialTable.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/ParticleEffectTable.h"
#include "game/base/ToolkitStrings.h"

#include <tinyxml2.h>

namespace {

std::string ResourceName(const char* text)
{
    std::string name = text ? text : "";
    // Names longer than 511 characters are cut, so a 600-character name keeps its first 511.
    if (name.size() > ResourceEntry::kNameLimit)
        name.resize(ResourceEntry::kNameLimit);
    return name;
}

} // namespace

void ResourceList::Add(const char* name)
{
    _entries.push_back({ResourceName(name), 0});
}

void ResourceList::ReadXml(const tinyxml2::XMLElement* list)
{
    if (!list)
        return;
    for (const tinyxml2::XMLElement* resource = list->FirstChildElement("Resource"); resource;
         resource = resource->NextSiblingElement("Resource"))
        Add(resource->Attribute("Name"));
}

void ResourceList::ReadWinterXml(const tinyxml2::XMLElement* list)
{
    if (!list)
        return;
    for (const tinyxml2::XMLElement* resource = list->FirstChildElement("Resource"); resource;
         resource = resource->NextSiblingElement("Resource")) {
        const char* name = resource->Attribute("Name");
        // Entry rejects indices outside 1..Size, including a missing or unparsable Idx, for which
        // ParseInt gives 0 in that case.
        ResourceEntry* entry = Entry(ParseInt(resource->Attribute("Idx")));
        if (entry && name)
            entry->name = ResourceName(name);
    }
}

bool ResourceList::Load(int32_t n)
{
    ResourceEntry* entry = Entry(n);
    if (!entry)
        return false;
    if (entry->handle == 0) {
        switch (_kind) {
        case kModels:
            // 0 while the model does not load: asked again next time.
            entry->handle = ModelGet(entry->name);
            break;
        case kShaders:
            entry->handle = MaterialGet(entry->name);
            break;
        case kEffects:
            entry->handle = ParticleEffectGet(entry->name);
            // A missing effect is marked -1 so it is never asked for again; models and materials
            // that give 0 are retried on the next call.
            if (entry->handle == 0)
                entry->handle = -1;
            break;
        default:
            // Flares have nothing to load; sounds play by name.
            break;
        }
    }
    // Only -1 counts as failure. A model or material that gave 0, and kinds with nothing to load,
    // still return true with handle 0.
    return entry->handle != -1;
}

ResourceEntry* ResourceList::Get(int32_t n)
{
    return Load(n) ? Entry(n) : nullptr;
}

const char* ResourceList::GetName(int32_t n) const
{
    if (n < 1 || n > Size())
        return nullptr;
    return _entries[static_cast<size_t>(n - 1)].name.c_str();
}

void ResourceList::ResetHandles()
{
    for (ResourceEntry& entry : _entries)
        entry.handle = 0;
}

ResourceEntry* ResourceList::Entry(int32_t n)
{
    // Number 1 maps to index 0; 0, negative numbers and numbers past the end give null.
    if (n < 1 || n > Size())
        return nullptr;
    return &_entries[static_cast<size_t>(n - 1)];
}
