#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
} // namespace engine

// The sprite sheets as the client load and the interface reach them: the
// list of "textures/atlas/SpriteSheet.xml" is read on the loading worker,
// the sheets load asynchronously once the client is loaded, and pictures
// are made by name. The sprite-sheet manager of the world frame replaces
// this file; here nothing is decoded (the tests finish the loads) and every
// picture name is the file "textures/" + name, JPEG before PNG, through the
// engine's texture cache.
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
    // root's "enable" sets the enabled flag; when enabled, every child with
    // "FilePlist" and "FileTexture" adds a sheet below the path "Root".
    bool Load(const std::string& path);
    // When enabled, starts loading every sheet; each completion follows.
    void StartLoading(Completion completion);

    bool IsEnabled() const { return _enabled; }
    const std::vector<Sheet>& GetSheets() const { return _sheets; }
    bool AllLoaded() const;

    // An autoreleased sprite of the whole picture, or null when there is no
    // such picture (no notice is shown for a missing file).
    engine::Sprite* CreateSprite(const std::string& name);

    // For the tests: finishes the next sheet started and not finished yet.
    bool FinishNext(bool success);

private:
    bool _enabled = true;
    std::vector<Sheet> _sheets;
    Completion _completion;
    size_t _finished = 0;
};
