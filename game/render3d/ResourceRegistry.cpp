/*
 * Holds five resource name lists and fills them from one XML file, each list from its own
 * top-level element. When the snow season is on, the winter shader section is read last. A
 * file-wide pointer names the registry the rest of the game uses. Free functions set and read that
 * pointer, and it does not own the registry.
 */
#include "game/render3d/ResourceRegistry.h"

#include "game/base/XmlHelpers.h"
#include "game/render3d/SnowSeason.h"

#include <tinyxml2.h>

namespace {

ResourceRegistry* s_registry = nullptr;

} // namespace

ResourceRegistry::ResourceRegistry()
    : _models(ResourceList::kModels)
    , _shaders(ResourceList::kShaders)
    , _flares(ResourceList::kFlares)
    , _effects(ResourceList::kEffects)
    , _sounds(ResourceList::kSounds)
{
}

bool ResourceRegistry::Load()
{
    return Load(kFileName, IsSnowSeason());
}

bool ResourceRegistry::Load(const std::string& fileName, bool snowSeason)
{
    tinyxml2::XMLDocument document;
    if (!LoadXmlDocument(document, fileName))
        return false;
    _models.ReadXml(document.FirstChildElement("Models"));
    _shaders.ReadXml(document.FirstChildElement("Shaders"));
    _flares.ReadXml(document.FirstChildElement("Flares"));
    _effects.ReadXml(document.FirstChildElement("Effects"));
    _sounds.ReadXml(document.FirstChildElement("Sounds"));
    // Read after Shaders so the winter section works on the entries just read.
    if (snowSeason)
        _shaders.ReadWinterXml(document.FirstChildElement("ShadersWinter"));
    return true;
}

void ResourceRegistry::ResetHandles()
{
    for (ResourceList* list : {&_models, &_shaders, &_flares, &_effects, &_sounds})
        list->ResetHandles();
}

void SetResourceRegistry(ResourceRegistry* registry)
{
    s_registry = registry;
}

ResourceRegistry* GetResourceRegistry()
{
    return s_registry;
}
