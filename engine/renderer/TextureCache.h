#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/Image.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace engine {

class Texture2D;

// Every texture made from an image file or a decoded image, under a key
// (normally the file's full path), so that each image is decoded and
// uploaded once. Loads synchronously, or asynchronously: a loader thread of
// the cache's own reads and decodes, and a per-frame callback on the main
// thread makes the textures and calls the requesters back in request order.
// The cache holds one reference on each texture. Main thread only, except
// the loader thread's own work.
class TextureCache : public Ref {
public:
    using TextureCallback = std::function<void(Texture2D*)>;
    using TextureMap = std::unordered_map<std::string, Texture2D*>;

    TextureCache();
    // Ends the loader thread when waitForQuit has not; queued requests are
    // dropped without their callbacks.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The texture of the file (cached under its full path), or null when the
    // file cannot be found, decoded or uploaded. It belongs to the cache.
    Texture2D* addImage(const std::string& path);
    // The texture cached under the key, or a new one made from the image and
    // cached under it (returned autoreleased; the image stays the caller's).
    // Null, with nothing cached, when the texture cannot be made.
    Texture2D* addImage(Image* image, const std::string& key, bool generateMipmaps = false);
    // The callback gets the texture on the main thread: at once when it is
    // cached or the file is missing (null), else in a later frame (null when
    // the file does not decode). Requests are delivered in request order.
    virtual void addImageAsync(const std::string& path, const TextureCallback& callback,
                               bool generateMipmaps = false);
    // The file's queued requests still load and cache, but call nobody back.
    virtual void unbindImageAsync(const std::string& path);
    virtual void unbindAllImageAsync();

    // With tryFullPath a key that is not cached is also tried as a full path.
    Texture2D* getTextureForKey(const std::string& key, bool tryFullPath) const;
    // The key of the texture, or "" when it is not cached.
    std::string getTextureFilePath(Texture2D* texture) const;
    const TextureMap& getTextures() const { return _textures; }

    // Drops the cache's reference; a texture not in the cache is left alone.
    void removeTexture(Texture2D* texture);
    // The key as given, then as a full path.
    void removeTextureForKey(const std::string& key);
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();
    // One line per texture and a summary line.
    std::string getCachedTextureInfo() const;

    // Ends the loader thread and waits for it.
    void waitForQuit();

    // For a path ending in ".9.png": the image's border marks become the
    // texture's own cap insets.
    void parseNinepatchImage(Image* image, Texture2D* texture, const std::string& path);

private:
    // One asynchronous request, owned by the cache from queueing to delivery.
    struct AsyncStruct {
        AsyncStruct(const std::string& fileName, const TextureCallback& textureCallback, bool mipmaps)
            : filename(fileName)
            , callback(textureCallback)
            , generateMipmaps(mipmaps)
        {
        }

        std::string filename;
        TextureCallback callback;
        bool generateMipmaps = false;
        Image image;
        bool loadSuccess = false;
    };

    // The loader thread's body.
    void loadImage();
    // Per frame while requests are outstanding: delivers every finished one.
    void addImageAsyncCallBack(float dt);

    std::unique_ptr<std::thread> _loadingThread;
    // Every request not yet delivered, in request order (main thread only).
    std::deque<std::unique_ptr<AsyncStruct>> _asyncStructQueue;
    std::deque<AsyncStruct*> _requestQueue;  // guarded by _requestMutex
    std::deque<AsyncStruct*> _responseQueue; // guarded by _responseMutex
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false; // guarded by _requestMutex
    int _asyncRefCount = 0;
    TextureMap _textures;
};

} // namespace engine
