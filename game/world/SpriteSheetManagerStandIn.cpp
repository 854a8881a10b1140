/*
 * Holds a lazily created manager that reads a list of sprite sheets from XML, tracks which of them
 * have loaded, and makes sprites from single texture files. Load fills the list. StartLoading
 * stores a completion. Each FinishNext then marks the next sheet in list order and calls that
 * completion, and AllLoaded turns true once every sheet is marked loaded.
 */
#include "game/world/SpriteSheetManagerStandIn.h"

#include "game/app/XmlHelpers.h"
#include "game/world/RenderLayers.h"
#include "game/world/ResourcePaths.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"

#include <tinyxml2.h>

namespace {

SpriteSheetManager* s_manager = nullptr;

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
    // Cleared first, so a failed or disabled load leaves no sheets behind.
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
    const char* prefix = root->Attribute("Root");
    for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* plist = child->Attribute("FilePlist");
        const char* texture = child->Attribute("FileTexture");
        Sheet sheet;
        // The Root prefix goes in front of each path, and an entry is kept only when both joined
        // paths are non-empty.
        sheet.plist = std::string(prefix ? prefix : "") + (plist ? plist : "");
        sheet.texture = std::string(prefix ? prefix : "") + (texture ? texture : "");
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
    // Resetting the count makes FinishNext start again from the first sheet.
    _finished = 0;
}

bool SpriteSheetManager::AllLoaded() const
{
    // An empty list counts as all loaded.
    for (const Sheet& sheet : _sheets) {
        if (!sheet.loaded)
            return false;
    }
    return true;
}

engine::Sprite* SpriteSheetManager::CreateSprite(const std::string& name)
{
    if (name.empty() || !HasRenderContext())
        return nullptr;
    PopupNoticeGuard quiet;
    // A .jpg is preferred; the .png path is used when no .jpg exists.
    std::string path = "textures/" + name + ".jpg";
    if (!engine::FileUtils::getInstance()->isFileExist(path))
        path = "textures/" + name + ".png";
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(path);
    return texture ? engine::Sprite::createWithTexture(texture) : nullptr;
}

bool SpriteSheetManager::FinishNext(bool success)
{
    if (!_completion || _finished >= _sheets.size())
        return false;
    Sheet& sheet = _sheets[_finished++];
    sheet.loaded = success;
    // The callback is called through a copy, so it may replace _completion while it runs.
    Completion completion = _completion;
    completion(success);
    return true;
}
