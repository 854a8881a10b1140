/*
 * Maps keys to textures, holding one reference on each, so an image is decoded and uploaded once.
 * addImage decodes and uploads at once on the calling thread. addImageAsync records an owned
 * request in _asyncStructQueue and passes a raw pointer to the loader thread through
 * _requestQueue. The loader thread decodes it and returns it through _responseQueue. A scheduled
 * per-frame callback then makes the texture on the main thread and calls back. _asyncRefCount
 * counts undelivered requests: the callback is scheduled when it leaves zero and unscheduled when
 * it returns there.
 */
#include "engine/renderer/TextureCache.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"

#include <cstdio>

namespace engine {

namespace {

// Each report line is formatted into a buffer of this size.
constexpr size_t kInfoLineSize = 4096;

} // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    // The loader thread is stopped first, so it no longer touches requests that the members'
    // destruction is about to free.
    if (_loadingThread && _loadingThread->joinable())
        waitForQuit();
    if (_asyncRefCount > 0) {
        // Unscheduling keeps the scheduler from calling this object after it is gone.
        if (Director* director = Director::getInstanceIfExists(); director && director->getScheduler())
            director->getScheduler()->unschedule(&TextureCache::addImageAsyncCallBack, this);
    }
    for (auto& entry : _textures)
        entry.second->release();
}

std::string TextureCache::getDescription() const
{
    return StringUtils::format("<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    // Keys are full paths, so two relative spellings of one file share one entry. An empty result
    // means the file was not found.
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullpath.empty())
        return nullptr;
    auto it = _textures.find(fullpath);
    if (it != _textures.end())
        return it->second;

    auto* image = new Image;
    if (!image->initWithImageFile(fullpath)) {
        image->release();
        return nullptr;
    }
    auto* texture = new Texture2D;
    if (texture->initWithImage(image)) {
        // The reference from its creation is the cache's.
        _textures.emplace(fullpath, texture);
        parseNinepatchImage(image, texture, path);
    } else {
        texture->release();
        texture = nullptr;
    }
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key, bool generateMipmaps)
{
    // The key is looked up before the image is checked, so a null image still returns a cached
    // texture.
    auto it = _textures.find(key);
    if (it != _textures.end())
        return it->second;
    if (!image)
        return nullptr;

    auto* texture = new Texture2D;
    texture->setGenerateMipmapsRequested(generateMipmaps);
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    // The retain and autorelease cancel out when the pool drains. The cache keeps the lasting
    // reference, and the caller's pointer stays valid to the end of the frame.
    texture->retain();
    texture->autorelease();
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const TextureCallback& callback, bool generateMipmaps)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullpath = files->fullPathForFilename(path);

    // A cached texture is delivered at once, even when the file has since disappeared.
    auto it = _textures.find(fullpath);
    if (it != _textures.end()) {
        if (callback)
            callback(it->second);
        return;
    }
    if (fullpath.empty() || !files->isFileExist(fullpath)) {
        if (callback)
            callback(nullptr);
        return;
    }

    // The loader thread starts with the first request. _needQuit is cleared under the mutex that
    // guards it.
    if (!_loadingThread) {
        {
            std::lock_guard<std::mutex> lock(_requestMutex);
            _needQuit = false;
        }
        _loadingThread = std::make_unique<std::thread>(&TextureCache::loadImage, this);
    }

    if (_asyncRefCount == 0)
        Director::getInstance()->getScheduler()->schedule(&TextureCache::addImageAsyncCallBack, this, 0.0f, false);
    ++_asyncRefCount;

    _asyncStructQueue.push_back(std::make_unique<AsyncStruct>(fullpath, callback, generateMipmaps));
    // The deque holds unique_ptrs, so the AsyncStruct itself never moves. The raw pointer given to
    // the loader stays valid until delivery.
    AsyncStruct* request = _asyncStructQueue.back().get();
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

// Reading and decoding run outside both locks. Only queue access is locked, and the GL upload is
// left to the main thread.
void TextureCache::loadImage()
{
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            // The predicate is checked under the lock, so a request queued
            // between the check and the sleep still wakes the thread.
            std::unique_lock<std::mutex> lock(_requestMutex);
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            if (_needQuit)
                break;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        request->image.setFilePath(request->filename);
        const Data data = FileUtils::getInstance()->getDataFromFile(request->filename);
        // An empty or unreadable file sets loadSuccess to false without trying to decode.
        request->loadSuccess = data.getBytes() && data.getSize() > 0
            && request->image.initWithImageData(data.getBytes(), data.getSize());

        // The response lock is taken per request, so the main thread can deliver each request as
        // soon as it is finished.
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    for (;;) {
        std::unique_ptr<AsyncStruct> request;
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty())
                break;
            // One loader works in request order: the finished request is the
            // oldest one outstanding.
            _responseQueue.pop_front();
            request = std::move(_asyncStructQueue.front());
            _asyncStructQueue.pop_front();
        }

        Texture2D* texture = nullptr;
        // A texture cached since the request was made, by a duplicate request or a synchronous
        // addImage, is reused and the decoded image is discarded.
        auto it = _textures.find(request->filename);
        if (it != _textures.end()) {
            texture = it->second;
        } else if (request->loadSuccess) {
            texture = new Texture2D;
            texture->setGenerateMipmapsRequested(request->generateMipmaps);
            if (texture->initWithImage(&request->image)) {
                parseNinepatchImage(&request->image, texture, request->filename);
                _textures.emplace(request->filename, texture);
                texture->retain();
                texture->autorelease();
            } else {
                texture->release();
                texture = nullptr;
            }
        }

        // The callback runs after the texture is in the map, so it can find the texture there.
        if (request->callback)
            request->callback(texture);
        // Freeing the request releases its decoded image before the next one is handled.
        request.reset();
        --_asyncRefCount;
    }

    if (_asyncRefCount == 0)
        Director::getInstance()->getScheduler()->unschedule(&TextureCache::addImageAsyncCallBack, this);
}

void TextureCache::unbindImageAsync(const std::string& path)
{
    // Only callbacks are cleared. The requests stay queued, so delivery order and _asyncRefCount
    // are unchanged.
    if (_asyncStructQueue.empty())
        return;
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    for (auto& request : _asyncStructQueue) {
        if (request->filename == fullpath)
            request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync()
{
    for (auto& request : _asyncStructQueue)
        request->callback = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key, bool tryFullPath) const
{
    auto it = _textures.find(key);
    if (it == _textures.end() && tryFullPath)
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return it != _textures.end() ? it->second : nullptr;
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    // A linear search over all entries returns the first key that holds the texture.
    for (const auto& entry : _textures) {
        if (entry.second == texture)
            return entry.first;
    }
    return std::string();
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (!texture)
        return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            _textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = _textures.find(key);
    if (it == _textures.end())
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (it == _textures.end())
        return;
    Texture2D* texture = it->second;
    _textures.erase(it);
    texture->release();
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means only the cache holds the texture, so this release destroys it. erase
        // returns the next iterator, which keeps the loop valid.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TextureCache::getCachedTextureInfo() const
{
    std::string info;
    char line[kInfoLineSize];
    unsigned long totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const unsigned bpp = Texture2D::bitsPerPixelForFormat(texture->getPixelFormat());
        // Bytes are width times height times bits per pixel over 8. For example, 512 x 256 at 32
        // bpp gives 524288 bytes, reported as 512 KB.
        const unsigned long bytes = static_cast<unsigned long>(texture->getPixelsWide())
            * static_cast<unsigned long>(texture->getPixelsHigh()) * bpp / 8;
        totalBytes += bytes;
        // A path longer than the buffer truncates the line rather than overrunning it.
        std::snprintf(line, sizeof line - 1, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()),
                      static_cast<unsigned long>(texture->getPixelsWide()),
                      static_cast<unsigned long>(texture->getPixelsHigh()), static_cast<long>(bpp), bytes / 1024);
        info += line;
    }
    std::snprintf(line, sizeof line - 1, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(_textures.size()), totalBytes / 1024,
                  static_cast<double>(static_cast<float>(totalBytes) / 1048576.0f));
    info += line;
    return info;
}

void TextureCache::waitForQuit()
{
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        // The flag is set under the request mutex, so the loader's wait predicate sees it. The
        // loader finishes the request in hand and leaves any queued ones.
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread && _loadingThread->joinable())
        _loadingThread->join();
}

void TextureCache::parseNinepatchImage(Image* image, Texture2D* texture, const std::string& path)
{
    // The check uses the path as given, since the nine-patch test looks at the file name.
    if (!image || !texture || !NinePatchImageParser::isNinePatchImage(path))
        return;
    NinePatchImageParser parser(image);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

} // namespace engine
