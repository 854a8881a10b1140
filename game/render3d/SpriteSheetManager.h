#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Sprite;
class Texture2D;
} // namespace engine

// The sprite sheets of the interface: the list of
// "textures/atlas/SpriteSheet.xml" is read while the client loads, the
// sheets load asynchronously through the engine's sprite-frame cache once
// it has loaded, and pictures are made by name from their frames or from
// single files. Main thread only, but for Load.
class SpriteSheetManager {
public:
    struct Sheet {
        std::string plist;
        std::string texture;
        bool loaded = false;
    };
    // Called on the main thread once per sheet: false when it failed.
    using Completion = std::function<void(bool success)>;

    // Created enabled on first use.
    static SpriteSheetManager* GetInstance();
    static void DestroyInstance();

    // False when the file cannot be read or has no root "SpriteSheets". The
    // root's "enable" sets the enabled flag (missing: disabled); when
    // enabled, every child with "FilePlist" and "FileTexture" adds a sheet
    // below the path "Root".
    bool Load(const std::string& path);
    // When enabled, asks the sprite-frame cache for every sheet; each
    // completion follows, with the sheet marked loaded on success.
    void StartLoading(Completion completion);

    bool IsEnabled() const { return _enabled; }
    const std::vector<Sheet>& GetSheets() const { return _sheets; }
    bool AllLoaded() const;

    // An autoreleased sprite: the sheets' frame of the name, else the
    // texture cache's texture under it, else the file of the name, then
    // name + ".jpg" and name + ".png", then the same two under "textures/".
    // Null when none is there; no notice is shown for a missing file.
    engine::Sprite* CreateSprite(const std::string& name);

private:
    void OnSheetLoaded(size_t index, bool success);

    bool _enabled = true;
    std::vector<Sheet> _sheets;
    Completion _completion;
    // The load whose completions count; older ones are void.
    unsigned _generation = 0;
    // The file each name was found in: later sprites of the name skip the
    // lookups that miss (a list adds one row after another).
    std::unordered_map<std::string, std::string> _foundFiles;
};

// The texture cache's texture under the key; null when it holds none.
engine::Texture2D* FindCachedTexture(const std::string& name);
