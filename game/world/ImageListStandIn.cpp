/*
 * Keeps retained sprites loaded from ";"-separated picture names and shows one at a time, cycling
 * through them by the frame period. A name resolves to its JPEG under textures when one exists,
 * else to its PNG. A process-wide pointer to the interface's Shaders list lets LoadResource turn
 * an entry number into names, so SetInterfaceShaders must come first for it to load anything.
 * Sprites are retained on load and released by Clear, which Load and the destructor both call.
 */
#include "game/world/ImageListStandIn.h"

#include "game/world/RenderLayers.h"
#include "game/world/ResourceListStandIn.h"
#include "game/world/ResourcePaths.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>

namespace {

const ResourceList* s_interfaceShaders = nullptr;

// "textures/<name>.jpg" when there is one, else the PNG.
std::string picturePath(const std::string& name)
{
    PopupNoticeGuard quiet;
    const std::string jpeg = "textures/" + name + ".jpg";
    if (engine::FileUtils::getInstance()->isFileExist(jpeg))
        return jpeg;
    return "textures/" + name + ".png";
}

} // namespace

ImageList::~ImageList()
{
    Clear();
}

void ImageList::SetInterfaceShaders(const ResourceList* shaders)
{
    s_interfaceShaders = shaders;
}

const ResourceList* ImageList::GetInterfaceShaders()
{
    return s_interfaceShaders;
}

void ImageList::Load(const std::string& names)
{
    Clear();
    size_t start = 0;
    // Using <= reads a name after the last ";"; empty names from ";;" or a trailing ";" are
    // skipped below.
    while (start <= names.size()) {
        // With no further ";", find gives npos, clamped to the end; for "a;b" this yields "a",
        // then "b", then start becomes 4 and the loop ends.
        const size_t end = std::min(names.find(';', start), names.size());
        const std::string name = names.substr(start, end - start);
        if (!name.empty()) {
            PopupNoticeGuard quiet;
            // A picture that fails to load is left out, so later pictures move up a position.
            if (engine::Sprite* sprite = engine::Sprite::create(picturePath(name))) {
                // The list holds one reference to each sprite until Clear releases it.
                sprite->retain();
                sprite->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
                _sprites.push_back(sprite);
            }
        }
        start = end + 1;
    }
}

void ImageList::LoadResource(int32_t n)
{
    const char* names = s_interfaceShaders ? s_interfaceShaders->GetName(n) : nullptr;
    // Without the shared list or a name for the entry, the list ends up empty.
    if (!names) {
        Clear();
        return;
    }
    Load(names);
}

void ImageList::Clear()
{
    for (engine::Sprite* sprite : _sprites)
        sprite->release();
    _sprites.clear();
}

void ImageList::SetRect(const engine::Rect& windowRect)
{
    // The rectangle's lower edge (origin y plus height, with y downward) in engine y, where the
    // sprites' lower-left anchor sits.
    const float top = FlipY(windowRect.origin.y + windowRect.size.height);
    for (engine::Sprite* sprite : _sprites) {
        const engine::Size& size = sprite->getContentSize();
        // Sprites with no size are skipped, since the scale would divide by zero.
        if (size.width <= 0.0f || size.height <= 0.0f)
            continue;
        sprite->setPosition(engine::Vec2(windowRect.origin.x, top));
        // Each picture is stretched to exactly the rectangle's size.
        sprite->setScale(windowRect.size.width / size.width, windowRect.size.height / size.height);
    }
}

engine::Sprite* ImageList::GetCurrentImage() const
{
    if (_sprites.empty())
        return nullptr;
    if (_sprites.size() == 1 || framePeriod <= 0)
        return _sprites.front();
    // Clock ticks converted to milliseconds.
    const int64_t milliseconds = engine::Clock::now() / (engine::Clock::kTicksPerSecond / 1000);
    // Example: with a period of 300 and three sprites, at 1000 ms the frame is 1000 / 300 = 3, and
    // 3 % 3 selects the first sprite.
    return _sprites[static_cast<size_t>((milliseconds / framePeriod) % static_cast<int64_t>(_sprites.size()))];
}

engine::Size ImageList::GetImageSize() const
{
    engine::Sprite* current = GetCurrentImage();
    return current ? current->getContentSize() : engine::Size(0.0f, 0.0f);
}
