/*
 * Keeps a list of retained sprites, made from ";"-separated picture names or appended directly,
 * places them all in one screen rectangle and hands the current one to the renderer as a quad
 * command. Load and LoadResource clear first, Append retains and tints each sprite with the stored
 * colour, and Clear releases them. GetCurrentImage steps the shared frame index by the clock, and
 * Draw and DrawSpriteInRect both end in FillCommand.
 */
#include "game/render3d/ImageList.h"

#include "game/render3d/ToolkitDialogs.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/ResourceList.h"
#include "game/render3d/SpriteSheetManager.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>

namespace {

// Shared by every list; while it is null, LoadResource only empties the list.
const ResourceList* s_interfaceShaders = nullptr;

int64_t NowMs()
{
    // Clock ticks divided by ticks per millisecond: with 1,000,000 ticks per second the divisor is
    // 1000, so a reading of 5,000,000 gives 5000 ms.
    return engine::Clock::now() / (engine::Clock::kTicksPerSecond / 1000);
}

void PlaceSprite(engine::Sprite* sprite, float x, float y, float width, float height)
{
    const engine::Size& size = sprite->getContentSize();
    // A sprite with no content size is left where it was, as the scale below would divide by zero.
    if (size.width <= 0.0f || size.height <= 0.0f)
        return;
    // Centred, so that a rotation turns the picture about its middle.
    sprite->setPosition(engine::Vec2(x + width / 2.0f, FlipY(y + height / 2.0f)));
    // Stretches the content to the rectangle: a 64 × 32 sprite in a 128 × 128 rectangle gets scale
    // (2, 4).
    sprite->setScale(width / size.width, height / size.height);
}

void FillCommand(engine::Sprite* sprite, engine::QuadCommand& command)
{
    engine::Director* director = engine::Director::getInstance();
    // The sprite's own transform under the current model-view; the texture name is 0 when the
    // sprite has none.
    const engine::Mat4 transform = director->getMatrix(engine::Director::MatrixStackType::MODELVIEW)
        * sprite->getNodeToParentTransform();
    engine::Texture2D* texture = sprite->getTexture();
    command.init(sprite->getLocalZOrder(), texture ? texture->getName() : 0, sprite->getGLProgramState(),
                 sprite->getBlendFunc(), const_cast<engine::V3F_C4B_T2F_Quad*>(&sprite->getQuad()), 1, transform, 0);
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
    // Runs while start is at most the length so a trailing piece is read: "a;;b" yields a, an
    // empty name that is skipped, and b; an empty string loads nothing.
    while (start <= names.size()) {
        const size_t end = std::min(names.find(';', start), names.size());
        const std::string name = names.substr(start, end - start);
        if (!name.empty())
            Append(SpriteSheetManager::GetInstance()->CreateSprite(name));
        start = end + 1;
    }
}

void ImageList::Append(engine::Sprite* sprite)
{
    if (!sprite)
        return;
    // Balanced by the release in Clear.
    sprite->retain();
    // Takes the stored tint, so sprites added after SetColor match the rest.
    sprite->setColor(engine::Color3B(_color[0], _color[1], _color[2]));
    _sprites.push_back(sprite);
}

void ImageList::LoadResource(int32_t n)
{
    const char* names = s_interfaceShaders ? s_interfaceShaders->GetName(n) : nullptr;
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
    _frame = 0;
}

void ImageList::SetRect(float x, float y, float width, float height)
{
    for (engine::Sprite* sprite : _sprites)
        PlaceSprite(sprite, x, y, width, height);
}

void ImageList::SetRect(const engine::Rect& windowRect)
{
    SetRect(windowRect.origin.x, windowRect.origin.y, windowRect.size.width, windowRect.size.height);
}

void ImageList::SetDialogRect(const ToolkitDialogs& dialogs, float x, float y, float width, float height)
{
    SetRect(dialogs.UiRectToScreen(x, y, width, height));
}

void ImageList::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    _color[0] = red;
    _color[1] = green;
    _color[2] = blue;
    for (engine::Sprite* sprite : _sprites)
        sprite->setColor(engine::Color3B(red, green, blue));
}

void ImageList::SetRotation(float degrees)
{
    // The angle is not stored, so sprites appended later do not get it.
    for (engine::Sprite* sprite : _sprites)
        sprite->setRotation(degrees);
}

engine::Sprite* ImageList::GetCurrentImage() const
{
    if (_sprites.empty())
        return nullptr;
    if (_sprites.size() >= 2) {
        const int64_t now = NowMs();
        // At most one step per call: with a period of 300, a change at 1000 ms and a call at 1301
        // ms, the frame advances and the change time becomes 1301; a call at 1300 would not.
        if (now - _frameChangeMs > framePeriod) {
            _frame = (_frame + 1) % static_cast<int32_t>(_sprites.size());
            _frameChangeMs = now;
        }
    }
    // Clamped so the index stays within the list.
    return _sprites[static_cast<size_t>(std::clamp<int32_t>(_frame, 0, static_cast<int32_t>(_sprites.size()) - 1))];
}

engine::Size ImageList::GetImageSize() const
{
    engine::Sprite* current = GetCurrentImage();
    return current ? current->getContentSize() : engine::Size(0.0f, 0.0f);
}

bool ImageList::Draw(engine::QuadCommand& command) const
{
    engine::Sprite* sprite = GetCurrentImage();
    if (!sprite)
        return false;
    FillCommand(sprite, command);
    return true;
}

bool DrawSpriteInRect(engine::Sprite* sprite, engine::QuadCommand& command, float x, float y, float width,
                      float height)
{
    // The sprite is not retained here; the caller keeps it alive while the command is used.
    if (!sprite)
        return false;
    PlaceSprite(sprite, x, y, width, height);
    FillCommand(sprite, command);
    return true;
}
