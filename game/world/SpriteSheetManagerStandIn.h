#pragma once

#include <string>

namespace engine {
class Sprite;
} // namespace engine

// Pictures by name, as the interface asks for them. The sprite-sheet
// manager of the world frame replaces this file (and looks in the loaded
// sheets first); until then every name is the picture file
// "textures/" + name, JPEG before PNG, through the engine's texture cache.
class SpriteSheetManager {
public:
    static SpriteSheetManager* GetInstance();

    // An autoreleased sprite of the whole picture, or null when there is no
    // such picture (no notice is shown for a missing file).
    engine::Sprite* CreateSprite(const std::string& name);
};
