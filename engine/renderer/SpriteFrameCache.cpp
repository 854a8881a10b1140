/*
 * Keeps one shared table from frame names to SpriteFrames, each holding one cache reference,
 * filled from sprite-sheet property lists in four layouts. It also keeps an alias table and the
 * set of sheet names already added. Synchronous loads read the list and pass it to
 * addSpriteFramesWithDictionary. Asynchronous loads share a SheetLoadJob between a worker task,
 * which reads the list and decodes the image, and a main-thread completion, which makes the
 * texture, adds the frames and calls back. Each frame is checked against its texture before it is
 * made, and nine-patch frames get cap insets parsed from the texture's picture.
 */
#include "engine/renderer/SpriteFrameCache.h"

#include "engine/2d/GeometryStrings.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <cmath>
#include <vector>

namespace engine {

namespace {

// Null until the first getInstance builds and initialises the cache.
SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// Starting bucket count for the frame and alias tables; both grow past it as needed.
constexpr size_t kReservedFrames = 20;

// The value under key, or the null value.
const Value& valueOf(const ValueMap& map, const char* key)
{
    const auto it = map.find(key);
    // The returned reference points into the map or at the shared null value, so it stays valid
    // after the call and a missing key goes through the same read path as a present one.
    return it == map.end() ? Value::Null : it->second;
}

TextureCache* textureCache()
{
    return Director::getInstance()->getTextureCache();
}

// A frame names pixels of the texture that sprites draw and the nine-patch
// scan reads: its rectangle must be finite and inside the texture (inside
// the largest texture when the sheet has none). A rotated frame lies across.
bool fitsTexture(const Rect& rect, bool rotated, const Texture2D* texture)
{
    const float x = rect.origin.x;
    const float y = rect.origin.y;
    // A rotated frame's stored width runs down the texture: a 30 x 50 rectangle marked rotated
    // covers 50 texture pixels across and 30 down.
    const float width = rotated ? rect.size.height : rect.size.width;
    const float height = rotated ? rect.size.width : rect.size.height;
    // NaN fails every comparison and infinities break the sums below, so non-finite values are
    // rejected before the range test.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height))
        return false;
    // Example: on a 256 x 128 texture, a frame at x 200 with width 64 ends at 264 and is rejected.
    const float textureWidth = static_cast<float>(texture ? texture->getPixelsWide() : Image::kMaxDimension);
    const float textureHeight = static_cast<float>(texture ? texture->getPixelsHigh() : Image::kMaxDimension);
    return x >= 0.0f && y >= 0.0f && width >= 0.0f && height >= 0.0f && x + width <= textureWidth
           && y + height <= textureHeight;
}

} // namespace

// One asynchronous sheet load, shared by the worker's task and the
// main-thread completion so that a dropped task frees it too.
struct SpriteFrameCache::SheetLoadJob {
    // Releases a decoded image the job still holds when it is freed, for instance when the
    // completion never ran.
    ~SheetLoadJob()
    {
        if (image)
            image->release();
    }

    // Moved out and cleared by onSheetLoaded before it is called.
    SheetCallback callback;
    void* userData = nullptr;
    bool textureLoaded = false;
    // Set by the worker; the worker decodes the image only when this is true.
    bool plistLoaded = false;
    // The sheet name as the caller passed it, so the entry recorded in _loadedFileNames matches
    // later checks made with the same string.
    std::string plistPath;
    // The caller's texture name, used as the texture cache key on completion.
    std::string texturePath;
    // Filled on the worker, read on the main thread, then cleared there.
    ValueMap dictionary;
    Texture2D* texture = nullptr;
    // Owns one reference; non-null only after a successful decode.
    Image* image = nullptr;
};

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    // Not locked; the class is used from the main thread only.
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new SpriteFrameCache;
        s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    safeRelease(s_sharedSpriteFrameCache);
}

bool SpriteFrameCache::init()
{
    _spriteFrames.reserve(kReservedFrames);
    _spriteFramesAliases.reserve(kReservedFrames);
    // Allocated here, so every add and remove needs init to have run first; getInstance always
    // runs it.
    _loadedFileNames = std::make_unique<std::set<std::string>>();
    return true;
}

SpriteFrameCache::~SpriteFrameCache()
{
    _loadedFileNames.reset();
    _spriteFramesAliases.clear();
    // Gives back the one reference the cache took for each frame.
    for (auto& entry : _spriteFrames)
        entry.second->release();
    _spriteFrames.clear();
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture)
{
    const Value& framesValue = valueOf(dictionary, "frames");
    // A sheet without a "frames" map adds nothing.
    if (framesValue.getType() != Value::Type::MAP)
        return;
    const ValueMap& frames = framesValue.asValueMap();

    // A sheet without metadata is read as layout 0.
    int format = 0;
    const Value& metadata = valueOf(dictionary, "metadata");
    if (metadata.getType() == Value::Type::MAP)
        format = valueOf(metadata.asValueMap(), "format").asInt();
    // An unknown layout rejects the whole sheet before any frame is made.
    if (format < 0 || format > 3)
        return;

    // The texture's picture serves nine-patch frames only: decoded once, on
    // the first such frame.
    Image* image = nullptr;
    bool imageTried = false;
    NinePatchImageParser parser;

    for (const auto& entry : frames) {
        const std::string& name = entry.first;
        // The skip comes before layout 3 reads its aliases, so a name already present adds no
        // aliases either.
        if (_spriteFrames.count(name))
            continue;
        const ValueMap& frameDict = entry.second.asValueMap();

        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size originalSize;
        if (format == 0) {
            rect = Rect(valueOf(frameDict, "x").asFloat(), valueOf(frameDict, "y").asFloat(),
                        valueOf(frameDict, "width").asFloat(), valueOf(frameDict, "height").asFloat());
            offset = Vec2(valueOf(frameDict, "offsetX").asFloat(), valueOf(frameDict, "offsetY").asFloat());
            // Negative original sizes are made positive: -32 becomes 32.
            originalSize = Size(static_cast<float>(std::abs(valueOf(frameDict, "originalWidth").asInt())),
                                static_cast<float>(std::abs(valueOf(frameDict, "originalHeight").asInt())));
        } else if (format == 1 || format == 2) {
            rect = RectFromString(valueOf(frameDict, "frame").asString());
            // Layouts 1 and 2 share string fields; only layout 2 honours "rotated".
            rotated = format == 2 && valueOf(frameDict, "rotated").asBool();
            offset = PointFromString(valueOf(frameDict, "offset").asString());
            originalSize = SizeFromString(valueOf(frameDict, "sourceSize").asString());
        } else {
            const Value& aliases = valueOf(frameDict, "aliases");
            // Aliases are registered before the frame is checked, so an alias can name a frame
            // rejected below, and looking it up then yields null. A later alias of the same text
            // overwrites an earlier one.
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const Value& alias : aliases.asValueVector())
                    _spriteFramesAliases[alias.asString()] = Value(name);
            }
            const Size spriteSize = SizeFromString(valueOf(frameDict, "spriteSize").asString());
            const Rect textureRect = RectFromString(valueOf(frameDict, "textureRect").asString());
            // Origin from "textureRect", size from "spriteSize".
            rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            rotated = valueOf(frameDict, "textureRotated").asBool();
            offset = PointFromString(valueOf(frameDict, "spriteOffset").asString());
            originalSize = SizeFromString(valueOf(frameDict, "spriteSourceSize").asString());
        }

        if (!fitsTexture(rect, rotated, texture)) {
            log("SpriteFrameCache: frame %s lies outside its texture", name.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, originalSize);

        // Needs a texture, since the picture is decoded from the file behind that texture.
        if (texture && NinePatchImageParser::isNinePatchImage(name)) {
            // One decode attempt per sheet, even when it fails; later nine-patch frames reuse the
            // same image.
            if (!imageTried) {
                imageTried = true;
                image = new Image;
                image->initWithImageFile(textureCache()->getTextureFilePath(texture));
            }
            parser.setSpriteFrameInfo(image, frame->getRectInPixels(), frame->isRotated());
            texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
        }

        // This is the reference the destructor and both remove methods release.
        frame->retain();
        _spriteFrames[name] = frame;
    }

    // Releases the single decode made for this sheet.
    if (image)
        image->release();
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    // Keyed by the name as given, not by the full path.
    if (_loadedFileNames->count(plist))
        return;
    FileUtils* fileUtils = FileUtils::getInstance();
    const ValueMap dictionary = fileUtils->getValueMapFromFile(fileUtils->fullPathForFilename(plist));
    // Not recorded: the sheet may be readable later.
    if (dictionary.empty()) {
        log("SpriteFrameCache: cannot read the sprite sheet %s", plist.c_str());
        return;
    }
    addSpriteFramesWithDictionary(dictionary, texture);
    // Recorded even when the sheet had no frames map or an unknown layout, so such a sheet is not
    // read again.
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    if (Texture2D* texture = textureCache()->addImage(textureFileName))
        addSpriteFramesWithFile(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFileAsync(const std::string& plist, const std::string& textureFileName,
                                                    const SheetCallback& callback, void* userData)
{
    // Calling an empty callback would throw.
    const auto report = [&callback, userData](bool success) {
        if (callback)
            callback(userData, success);
    };

    if (_loadedFileNames->count(plist)) {
        report(true);
        return;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPlist = fileUtils->fullPathForFilename(plist);
    const std::string fullTexture = fileUtils->fullPathForFilename(textureFileName);
    // An empty full path is taken as a missing file.
    if (fullPlist.empty() || fullTexture.empty()) {
        report(false);
        return;
    }

    // Both task lambdas copy the shared pointer, so the job lives until the later of the two is
    // destroyed.
    auto job = std::make_shared<SheetLoadJob>();
    job->callback = callback;
    job->userData = userData;
    job->plistPath = plist;
    job->texturePath = textureFileName;

    // The completion finds the cache anew: a reset between the two halves
    // replaces it.
    AsyncTaskPool::getInstance()->enqueueTask(
        AsyncTaskPool::TASK_IO, [job](void*) { SpriteFrameCache::getInstance()->onSheetLoaded(job.get()); }, nullptr,
        [job, fullPlist, fullTexture] { loadSheetOnWorker(job.get(), fullPlist, fullTexture); });
}

void SpriteFrameCache::loadSheetOnWorker(SheetLoadJob* job, const std::string& fullPlist,
                                         const std::string& fullTexture)
{
    job->dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPlist);
    job->plistLoaded = !job->dictionary.empty();
    // With no list there is no decode, so the completion sees no image and reports false.
    if (!job->plistLoaded)
        return;
    auto* image = new Image;
    if (image->initWithImageFileThreadSafe(fullTexture))
        job->image = image;
    else
        image->release();
}

void SpriteFrameCache::onSheetLoaded(SheetLoadJob* job)
{
    if (job->image) {
        // Turns the decoded picture into a texture under the caller's texture name.
        job->texture = textureCache()->addImage(job->image, job->texturePath, false);
        job->textureLoaded = job->texture != nullptr;
        // The texture cache has what it needs, so the job's reference is given back at once.
        safeRelease(job->image);
    }

    bool success = false;
    if (job->textureLoaded && job->plistLoaded) {
        addSpriteFramesWithDictionary(job->dictionary, job->texture);
        // Recorded only on success, so a failed load can be retried.
        _loadedFileNames->insert(job->plistPath);
        success = true;
    }

    // The worker may hold the last reference to the job: nothing the
    // caller handed over is left to be destroyed there.
    SheetCallback callback = std::move(job->callback);
    // A moved-from std::function is valid but of unspecified state; assigning null makes sure the
    // job holds nothing of the caller.
    job->callback = nullptr;
    job->dictionary.clear();
    // Runs after the frames and the record are in place, so the callback can look frames up.
    if (callback)
        callback(job->userData, success);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    const auto it = _spriteFrames.find(name);
    if (it != _spriteFrames.end())
        return it->second;
    const auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end())
        return nullptr;
    // One level only: an alias names a frame, never another alias.
    const std::string frameName = alias->second.asString();
    if (frameName.empty())
        return nullptr;
    const auto aliased = _spriteFrames.find(frameName);
    return aliased == _spriteFrames.end() ? nullptr : aliased->second;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    // The sheet is read again to learn its frame names; when it cannot be read, nothing is removed
    // and the sheet stays recorded.
    const ValueMap dictionary = fileUtils->getValueMapFromFile(fileUtils->fullPathForFilename(plist));
    if (dictionary.empty())
        return;

    const Value& framesValue = valueOf(dictionary, "frames");
    if (framesValue.getType() == Value::Type::MAP) {
        for (const auto& entry : framesValue.asValueMap()) {
            // Matches by name only, so a frame of that name added by another sheet is dropped as
            // well.
            const auto it = _spriteFrames.find(entry.first);
            if (it == _spriteFrames.end())
                continue;
            it->second->release();
            _spriteFrames.erase(it);
        }
    }
    // The sheet can be added again afterwards.
    _loadedFileNames->erase(plist);
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    // Names are collected first and erased in a second pass, so the scan never steps through an
    // iterator that erase invalidated.
    std::vector<std::string> unused;
    for (const auto& entry : _spriteFrames) {
        SpriteFrame* frame = entry.second;
        // A count of one means the cache's own reference is the only one left.
        if (frame->getReferenceCount() != 1)
            continue;
        // The texture's inset table is keyed by the frame pointer, so the entry goes before the
        // frame is released.
        if (Texture2D* texture = frame->getTexture())
            texture->removeSpriteFrameCapInset(frame);
        unused.push_back(entry.first);
    }
    for (const std::string& name : unused) {
        const auto it = _spriteFrames.find(name);
        it->second->release();
        _spriteFrames.erase(it);
    }
    // Any sheet may have lost frames, so every sheet becomes addable again.
    if (!unused.empty())
        _loadedFileNames->clear();
}

} // namespace engine
