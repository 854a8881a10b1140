#include "game/world/SpriteSheetManagerStandIn.h"

#include "game/world/RenderLayers.h"
#include "game/world/ResourcePaths.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"

SpriteSheetManager* SpriteSheetManager::GetInstance()
{
    static SpriteSheetManager s_instance;
    return &s_instance;
}

engine::Sprite* SpriteSheetManager::CreateSprite(const std::string& name)
{
    if (name.empty() || !HasRenderContext())
        return nullptr;
    PopupNoticeGuard quiet;
    std::string path = "textures/" + name + ".jpg";
    if (!engine::FileUtils::getInstance()->isFileExist(path))
        path = "textures/" + name + ".png";
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(path);
    return texture ? engine::Sprite::createWithTexture(texture) : nullptr;
}
