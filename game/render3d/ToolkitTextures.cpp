/*
 * Hands out the toolkit's textures by name, through the engine's texture cache. A name the cache
 * lacks is made from a built-in picture or a file, and every texture made here is kept in a set
 * with one reference of the toolkit's. A synchronous load decodes and uploads at once. An
 * asynchronous one first uploads a grey placeholder under the name and returns that texture; a
 * worker decodes the file, and the completion uploads the picture into the same texture object.
 * The set's generation counter lets TexturesFreeAll discard completions of loads started before
 * it.
 */
#include "game/render3d/ToolkitTextures.h"

#include "game/base/ResourcePaths.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitClientHooks.h"
#include "game/render3d/ToolkitState.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <memory>
#include <set>
#include <strings.h>
#include <vector>

namespace {

// Tried in this order. The synchronous path stops at the first file that loads, the asynchronous
// one at the first that GetFullPath finds.
const char* const kExtensions[] = {".jpg", ".tga"};

struct TextureSet {
    // Each with one reference of the toolkit's own, so that nobody else's
    // purge of the engine cache frees one under the toolkit.
    std::set<engine::Texture2D*> textures;
    // Raised when a job is queued, lowered by a completion of the current generation, and set back
    // to zero by TexturesFreeAll.
    int32_t loadsInFlight = 0;
    // Moves on with every TexturesFreeAll, so late completions know they are late.
    uint32_t generation = 0;
};

TextureSet& toolkitSet()
{
    static TextureSet s_set;
    return s_set;
}

// An asynchronous load: the record its worker decodes into and its
// completion uploads from.
struct TextureLoadJob {
    TextureRecord record;
    std::string fullPath;
    uint32_t generation = 0;
    bool decoded = false;
};

// The caller owns the new image; the built-in pictures below keep theirs for the process.
engine::Image* makeImage(int width, int height, const std::vector<uint8_t>& pixels)
{
    auto* image = new engine::Image;
    image->initWithRawData(pixels.data(), width, height);
    return image;
}

// Repeats one RGBA pixel; for example, 4 pixels give 16 bytes, enough for a 2 x 2 picture.
std::vector<uint8_t> filled(int count, const uint8_t (&rgba)[4])
{
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i)
        pixels.insert(pixels.end(), rgba, rgba + 4);
    return pixels;
}

// The built-in pictures are made on first use and kept for the process.
engine::Image* placeholderImage()
{
    static engine::Image* s_image = makeImage(2, 2, filled(4, {97, 97, 97, 255}));
    return s_image;
}

engine::Image* whiteImage()
{
    static engine::Image* s_image = makeImage(16, 16, filled(256, {255, 255, 255, 255}));
    return s_image;
}

engine::Image* checkerboardImage()
{
    static engine::Image* s_image = [] {
        const uint8_t quarters[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        std::vector<uint8_t> pixels;
        pixels.reserve(16 * 16 * 4);
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 16; ++column) {
                // The quarter comes from the row half (0 or 2) plus the column half (0 or 1). For
                // example, row 3 and column 12 give 0 + 1 = 1, the second colour, so the pixel is
                // in the top-right quarter.
                const uint8_t* colour = quarters[(row < 8 ? 0 : 2) + (column < 8 ? 0 : 1)];
                pixels.insert(pixels.end(), colour, colour + 4);
            }
        }
        return makeImage(16, 16, pixels);
    }();
    return s_image;
}

// Null before a Director exists; every caller treats that as failure.
engine::TextureCache* engineCache()
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? director->getTextureCache() : nullptr;
}

// The GL's largest anisotropy, 0 without the extension. Asked once: a
// texture exists by then, so the GL's facts have been gathered.
float maxAnisotropy()
{
    static const float s_max = [] {
        float largest = 0.0f;
        if (engine::Configuration::getInstance()->checkForGLExtension("GL_EXT_texture_filter_anisotropic"))
            engine::glcall::getFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
        return largest;
    }();
    return s_max;
}

void applyAnisotropy(engine::Texture2D* texture, int32_t flags)
{
    const float largest = maxAnisotropy();
    if (largest > 0.0f) {
        // For example, a setting of 16 on a GL whose largest is 8 gives 8. A setting below 1, or
        // no extension, falls back to the engine's anti-alias parameters.
        float level = (flags & kTextureMaxAnisotropy) ? largest
                                                      : static_cast<float>(ToolkitIntegerSetting("AnisotropyLevel"));
        if (level >= 1.0f) {
            level = std::min(level, largest);
            // The texture is bound through the GL state cache first, because texParameterf acts on
            // the bound texture.
            engine::GL::bindTexture2D(texture->getName());
            engine::glcall::texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
            return;
        }
    }
    texture->setAntiAliasTexParameters();
}

// Uploads the image into the record's texture when it has one (a
// placeholder being replaced), else into a new texture cached under the
// record's name; then filtering and wrapping by the record's flags.
engine::Texture2D* createFromImage(TextureRecord& record, engine::Image* image)
{
    const int32_t flags = record.flags;
    engine::Texture2D::TexParams params;
    params.wrapS = params.wrapT = (flags & kTextureClamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    params.magFilter = GL_LINEAR;
    params.minFilter = (flags & kTextureMipmaps) ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;

    engine::Texture2D* texture = record.texture;
    if (texture) {
        // An image without mipmaps of its own makes the texture generate them when mipmaps are
        // asked for.
        if ((flags & kTextureMipmaps) && image->getNumberOfMipmaps() <= 1)
            texture->setGenerateMipmapsRequested(true);
        if (!texture->initWithImage(image))
            return nullptr;
    } else {
        engine::TextureCache* cache = engineCache();
        // The texture is cached under the record's name; TextureGet and completeLoad find it by
        // that key.
        texture = cache ? cache->addImage(image, record.name, (flags & kTextureMipmaps) != 0) : nullptr;
        if (!texture)
            return nullptr;
        // Set only on success, so after a failure the record still has no texture and a later call
        // makes a new one.
        record.texture = texture;
    }
    texture->setTexParameters(params);
    applyAnisotropy(texture, flags);
    return texture;
}

// A record of its own for a texture made in one go.
engine::Texture2D* createFromImage(const std::string& name, int32_t flags, engine::Image* image)
{
    TextureRecord record;
    record.flags = flags;
    record.name = name;
    return createFromImage(record, image);
}

void addToSet(engine::Texture2D* texture)
{
    // A duplicate insert is ignored, so each texture holds one toolkit reference however often it
    // is added; null is skipped.
    if (texture && toolkitSet().textures.insert(texture).second)
        texture->retain();
}

std::string filePath(const std::string& name, int32_t flags, const char* extension)
{
    // For example, "wall" with ".jpg" gives "textures/wall.jpg"; with kTexturePlainPath it gives
    // "wall.jpg".
    return ((flags & kTexturePlainPath) ? name : "textures/" + name) + extension;
}

engine::Texture2D* loadSynchronously(const std::string& name, int32_t flags)
{
    PopupNoticeGuard quiet;
    TextureRecord record;
    record.flags = flags;
    record.name = name;
    for (const char* extension : kExtensions) {
        if (!record.image.LoadFile(filePath(name, flags, extension)))
            continue;
        if (record.image.GetImage()->hasAlpha())
            record.flags |= kTextureHasAlpha;
        record.image.FlipVertical();
        if (engine::Texture2D* texture = createFromImage(record, record.image.GetImage()))
            return texture;
        // A file that decodes but fails to upload ends the search; the next extension is not
        // tried.
        break;
    }
    // A missing or failed file gives the checkerboard under the same name.
    return createFromImage(record, checkerboardImage());
}

// Runs once the worker has finished, with the job the completion lambda owns.
void completeLoad(TextureLoadJob& job)
{
    TextureSet& set = toolkitSet();
    // After TexturesFreeAll the texture is gone and the count was reset.
    if (job.generation != set.generation)
        return;
    // Only a completion of the current generation counts itself off, since TexturesFreeAll already
    // zeroed the count for older ones.
    --set.loadsInFlight;
    // A texture released meanwhile is not touched either.
    TextureRecord& record = job.record;
    engine::TextureCache* cache = engineCache();
    // The texture must still be in the toolkit set and still be what the cache holds under the
    // name. Otherwise it was released or replaced, and is left alone.
    if (!set.textures.count(record.texture) || !cache
        || cache->getTextureForKey(record.name, false) != record.texture)
        return;
    // The placeholder texture is re-initialised in place, so holders of the pointer see the
    // picture. A failed decode or upload turns it into the checkerboard instead.
    if (!job.decoded || !createFromImage(record, record.image.GetImage()))
        createFromImage(record, checkerboardImage());
    // The decoded pixels are freed once they are on the GPU.
    record.image.Release();
}

engine::Texture2D* loadAsynchronously(const std::string& name, int32_t flags)
{
    std::string fullPath;
    {
        PopupNoticeGuard quiet;
        for (const char* extension : kExtensions) {
            // The path is resolved here, before queueing; the worker only opens it.
            fullPath = GetFullPath(filePath(name, flags, extension));
            if (!fullPath.empty())
                break;
        }
    }
    if (fullPath.empty())
        return createFromImage(name, flags, checkerboardImage());

    auto job = std::make_shared<TextureLoadJob>();
    job->record.flags = flags;
    job->record.name = name;
    // This texture, showing the placeholder, is what the caller gets right away.
    engine::Texture2D* texture = createFromImage(job->record, placeholderImage());
    if (!texture)
        return nullptr;
    TextureSet& set = toolkitSet();
    job->fullPath = fullPath;
    // Captured now, so completeLoad can tell whether TexturesFreeAll ran in between.
    job->generation = set.generation;
    ++set.loadsInFlight;
    // The completion owns the job; while the worker runs the task it holds
    // the completion too, so the plain pointer stays good.
    TextureLoadJob* work = job.get();
    engine::AsyncTaskPool::getInstance()->enqueueTask(
        engine::AsyncTaskPool::TASK_IO, [job](void*) { completeLoad(*job); }, nullptr,
        [work] {
            // The worker only decodes into the record; it touches no GL state and not the toolkit
            // set.
            TextureRecord& record = work->record;
            if (!record.image.LoadFile(work->fullPath))
                return;
            if (record.image.GetImage()->hasAlpha())
                record.flags |= kTextureHasAlpha;
            record.image.FlipVertical();
            work->decoded = true;
        });
    return texture;
}

} // namespace

// Callers may only ask after RendererInit has set ready.
engine::Texture2D* TextureGet(const std::string& name, int32_t flags)
{
    if (name.empty() || !Toolkit().ready)
        return nullptr;
    if (flags & kTextureNoMipmaps)
        flags &= ~kTextureMipmaps;
    engine::TextureCache* cache = engineCache();
    if (!cache)
        return nullptr;
    if (engine::Texture2D* cached = cache->getTextureForKey(name, false))
        return cached;

    engine::Texture2D* texture = nullptr;
    // "white" in any letter case is always the built-in white picture, never a file.
    if (strcasecmp(name.c_str(), "white") == 0)
        texture = createFromImage(name, flags, whiteImage());
    else if (flags & kTextureSynchronous)
        texture = loadSynchronously(name, flags);
    else
        texture = loadAsynchronously(name, flags);
    // Null results from failed loads are ignored by addToSet.
    addToSet(texture);
    return texture;
}

engine::Texture2D* CreateTextureFromPixels(const std::string& name, const uint8_t* pixels)
{
    engine::TextureCache* cache = engineCache();
    if (name.empty() || !pixels || !cache
        || engine::Configuration::getInstance()->getMaxTextureSize() < kPixelTextureSide)
        return nullptr;
    auto* image = new engine::Image;
    image->initWithRawData(pixels, kPixelTextureSide, kPixelTextureSide);

    engine::Texture2D* texture = cache->getTextureForKey(name, false);
    if (texture) {
        // An existing texture under the name is renewed in place, keeping its pointer for holders.
        // It may come from outside the toolkit, and is then added to the set.
        if (!texture->initWithImage(image))
            texture = nullptr;
    } else {
        // A new texture gets kTextureFromPixels alone: no mipmaps, repeat wrap.
        texture = createFromImage(name, kTextureFromPixels, image);
    }
    // Drops this function's own reference to the image.
    image->release();
    addToSet(texture);
    return texture;
}

void TextureRelease(engine::Texture2D* texture)
{
    if (!texture)
        return;
    // Alive until every holder below has let go.
    texture->retain();
    // Only a texture the set held loses the toolkit's reference.
    if (toolkitSet().textures.erase(texture))
        texture->release();
    if (engine::TextureCache* cache = engineCache())
        cache->removeTexture(texture);
    TextureHandleRelease(texture);
    texture->release();
}

// Every texture still held in the set is dropped, along with every texture handle.
void TexturesFreeAll()
{
    TextureSet& set = toolkitSet();
    // Queued decodes are dropped only when a load is pending; a decode already running still
    // finishes.
    if (set.loadsInFlight > 0)
        engine::AsyncTaskPool::getInstance()->stopTasks(engine::AsyncTaskPool::TASK_IO);
    std::set<engine::Texture2D*> textures;
    // The set is emptied before the releases.
    textures.swap(set.textures);
    engine::TextureCache* cache = engineCache();
    for (engine::Texture2D* texture : textures) {
        if (cache)
            cache->removeTexture(texture);
        texture->release();
    }
    set.loadsInFlight = 0;
    // Completions of loads started before this point return without touching anything.
    ++set.generation;
    TextureHandlesReleaseAll();
}

// Drops to zero after TexturesFreeAll even while an old decode still runs.
int32_t TextureLoadsInFlight()
{
    return toolkitSet().loadsInFlight;
}

void BindTextureUnit(GLuint unit, engine::Texture2D* texture)
{
    // Name 0 unbinds the unit.
    engine::GL::bindTexture2DN(unit, texture ? texture->getName() : 0);
}
