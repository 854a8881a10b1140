/*
 * A singleton that reads an XML list of sprite sheets, loads each sheet asynchronously through the
 * engine's sprite-frame cache, and builds sprites by name. Load must run before StartLoading,
 * which tags every request with a global generation so that late completions are dropped.
 * CreateSprite tries sources in this order: sheet frames (when enabled), the texture cache, a file
 * remembered for the name, then a fixed list of file names. The file that works is remembered in
 * _foundFiles.
 */
#include "game/render3d/SpriteSheetManager.h"

#include "game/base/XmlHelpers.h"
#include "game/render3d/RenderLayers.h"
#include "game/base/ResourcePaths.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"

#include <tinyxml2.h>

namespace {

// Set by GetInstance and cleared by DestroyInstance. Completions read it when they run, so one
// that arrives after DestroyInstance finds null and does nothing.
SpriteSheetManager* s_manager = nullptr;
// Counts loads over every manager made, so that a completion of a manager
// destroyed meanwhile never reaches its successor.
unsigned s_loadGeneration = 0;

// What an asynchronous completion needs to find its sheet again, even after
// the manager has gone or started another load.
struct PendingSheet {
    unsigned generation;
    size_t index;
};

} // namespace

SpriteSheetManager* SpriteSheetManager::GetInstance()
{
    if (!s_manager)
        s_manager = new SpriteSheetManager;
    return s_manager;
}

void SpriteSheetManager::DestroyInstance()
{
    delete s_manager;
    s_manager = nullptr;
}

bool SpriteSheetManager::Load(const std::string& path)
{
    // Cleared first, so a file that cannot be read or lacks the root leaves no sheets. In those
    // two cases _enabled keeps its earlier value.
    _sheets.clear();
    tinyxml2::XMLDocument document;
    if (!LoadXmlDocument(document, path))
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("SpriteSheets");
    if (!root)
        return false;
    _enabled = root->IntAttribute("enable", 0) != 0;
    if (!_enabled)
        return true;
    // The prefix is joined with no separator: Root "textures/atlas/" with FilePlist "ui.plist"
    // gives "textures/atlas/ui.plist".
    const char* prefix = root->Attribute("Root");
    for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* plist = child->Attribute("FilePlist");
        const char* texture = child->Attribute("FileTexture");
        // A child missing either attribute is skipped without failing the load. The child's
        // element name is never checked.
        if (!plist || !texture)
            continue;
        Sheet sheet;
        sheet.plist = std::string(prefix ? prefix : "") + plist;
        sheet.texture = std::string(prefix ? prefix : "") + texture;
        if (!sheet.plist.empty() && !sheet.texture.empty())
            _sheets.push_back(sheet);
    }
    return true;
}

void SpriteSheetManager::StartLoading(Completion completion)
{
    if (!_enabled)
        return;
    _completion = std::move(completion);
    // Each call takes a fresh global generation, so completions from an earlier call, or from a
    // destroyed manager, no longer match _generation.
    const unsigned generation = ++s_loadGeneration;
    _generation = generation;
    // The cache may answer at once (a missing file, a sheet added before):
    // the list is walked by index, as a completion may end the program.
    for (size_t i = 0; i < _sheets.size(); ++i) {
        auto* pending = new PendingSheet{generation, i};
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFileAsync(
            _sheets[i].plist, _sheets[i].texture,
            [](void* data, bool success) {
                const auto* sheet = static_cast<PendingSheet*>(data);
                // The record is copied and freed before the checks, so it is released even when
                // the completion is dropped.
                const PendingSheet copy = *sheet;
                delete sheet;
                if (s_manager && s_manager->_generation == copy.generation)
                    s_manager->OnSheetLoaded(copy.index, success);
            },
            pending);
    }
}

void SpriteSheetManager::OnSheetLoaded(size_t index, bool success)
{
    if (index >= _sheets.size())
        return;
    if (success)
        _sheets[index].loaded = true;
    // A copy runs, so the callback can replace _completion (for instance by calling StartLoading)
    // without destroying the function that is running.
    if (_completion) {
        Completion completion = _completion;
        completion(success);
    }
}

bool SpriteSheetManager::AllLoaded() const
{
    // An empty list counts as all loaded, as after a Load that found the sheets disabled.
    for (const Sheet& sheet : _sheets) {
        if (!sheet.loaded)
            return false;
    }
    return true;
}

engine::Texture2D* FindCachedTexture(const std::string& name)
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (!director || !director->getTextureCache())
        return nullptr;
    PopupNoticeGuard quiet;
    return director->getTextureCache()->getTextureForKey(name, true);
}

engine::Sprite* SpriteSheetManager::CreateSprite(const std::string& name)
{
    if (name.empty() || !HasRenderContext())
        return nullptr;
    PopupNoticeGuard quiet;
    if (_enabled) {
        if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
            return engine::Sprite::createWithSpriteFrame(frame);
    }
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    if (engine::Texture2D* texture = textures->getTextureForKey(name, false))
        return engine::Sprite::createWithTexture(texture);
    // A file remembered from an earlier call is tried before the search. If it no longer yields a
    // texture it is forgotten, and the full search below runs.
    if (const auto found = _foundFiles.find(name); found != _foundFiles.end()) {
        if (engine::Texture2D* texture = textures->addImage(found->second))
            return engine::Sprite::createWithTexture(texture);
        _foundFiles.erase(found);
    }
    if (engine::Texture2D* texture = FindCachedTexture(name))
        return engine::Sprite::createWithTexture(texture);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The sample resource set keeps its single pictures under "textures/".
    for (const std::string& path : {name, name + ".jpg", name + ".png", "textures/" + name + ".jpg",
                                    "textures/" + name + ".png"}) {
        if (!files->isFileExist(path))
            continue;
        if (engine::Texture2D* texture = textures->addImage(path)) {
            _foundFiles[name] = path;
            return engine::Sprite::createWithTexture(texture);
        }
    }
    return nullptr;
}
