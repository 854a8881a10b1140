#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace engine {

class SpriteFrame;
class Texture2D;

// The process-wide table of named sprite frames cut from sprite sheets:
// property lists (frame layouts 0 to 3) that name rectangles of one texture.
// Sheets load synchronously, or asynchronously with the property list and
// the image read and decoded on the task pool's input/output worker and the
// frames made on the main thread. Holds one reference on each frame. Main
// thread only.
class SpriteFrameCache : public Ref {
public:
    // Called on the main thread with the caller's data and the outcome.
    using SheetCallback = std::function<void(void*, bool)>;

    static SpriteFrameCache* getInstance();
    // The next getInstance builds a fresh cache.
    static void destroyInstance();

    ~SpriteFrameCache() override;

    bool init();

    // Adds a frame for every entry of the sheet's "frames" on the texture; a
    // name that already has a frame keeps it.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    // Nothing when the sheet was added before. A sheet that cannot be read
    // is logged and not recorded, so a later call tries again.
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // With the texture cache's texture of the file; nothing when it has none.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    // The callback runs on the main thread: at once with true for a sheet
    // added before, at once with false when either file is missing, else in
    // a later scheduler tick with whether the frames were added.
    void addSpriteFramesWithFileAsync(const std::string& plist, const std::string& textureFileName,
                                      const SheetCallback& callback, void* userData);

    // The frame of the name, or of the frame name an alias stands for; null
    // when there is none. The frame belongs to the cache.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // Drops the frames the sheet names (aliases stay) and forgets the sheet.
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops every frame only the cache holds; when any went, every sheet may
    // be added again.
    void removeUnusedSpriteFrames();

private:
    struct SheetLoadJob;

    SpriteFrameCache() = default;

    // The main-thread half of an asynchronous load.
    void onSheetLoaded(SheetLoadJob* job);
    static void loadSheetOnWorker(SheetLoadJob* job, const std::string& fullPlist, const std::string& fullTexture);

    std::unordered_map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::unique_ptr<std::set<std::string>> _loadedFileNames;
};

} // namespace engine
