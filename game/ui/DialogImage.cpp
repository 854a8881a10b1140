/*
 * Shows a list of sprites named either by a Shaders entry or by literal names, or else a single
 * texture built from an image. Load reads the names and opening (event 1) loads the sprites.
 * Invalidate fits them to the screen rectangle at the item's angle. Closing drops an own texture,
 * and the show worker draws the current sprite clipped to the item. Once a texture has been set,
 * names no longer load.
 */
#include "game/ui/DialogImage.h"

#include "game/ui/DialogManager.h"
#include "game/ui/WidgetDrawing.h"
#include "game/ui/WidgetWorkers.h"
#include "game/ui/XmlAttributes.h"
#include "game/render3d/ResourceList.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"

#include <tinyxml2.h>

#include <vector>

DialogImage::DialogImage(DialogManager& owner)
    : DialogItem(owner)
{
    worker = DialogImageWorker;
    showWorker = ImageDefaultWorkShow;
}

DialogImage::~DialogImage() = default;

uint32_t DialogImage::GetType() const
{
    return kKindImage;
}

void DialogImage::Invalidate()
{
    DialogItem::Invalidate();
    if (_images.Empty())
        return;
    _images.SetRotation(angle);
    const DialogRect& rect = GetScreenRect();
    _images.SetRect(engine::Rect(rect.x, rect.y, rect.w, rect.h));
}

void DialogImage::Load(const tinyxml2::XMLElement* element)
{
    DialogItem::Load(element);
    // A nonzero number takes its names from the manager's shader list, or none when the entry has
    // no name. Otherwise the text itself is taken as the names, with "0" meaning none.
    if (const char* text = element->Attribute("Shader")) {
        ReadIntAttribute(element, "Shader", shader);
        if (shader != 0) {
            const char* names = manager->GetShaders().GetName(shader);
            _spriteNames = names ? names : "";
        } else {
            // Not a number: the text names the pictures itself.
            _spriteNames = std::string(text) == "0" ? "" : text;
        }
    }
    ReadFloatAttribute(element, "Angle", angle);
    // This runs even before any sprite has loaded, so the base layout stays current.
    Invalidate();
}

void DialogImage::LoadImages()
{
    // An own texture blocks the names, and empty names load nothing.
    if (_ownTexture || _spriteNames.empty())
        return;
    _images.Load(_spriteNames);
    Invalidate();
}

void DialogImage::SetShader(int32_t n, const ResourceList* list)
{
    // The list defaults to the manager's shader list.
    const char* names = (list ? list : &manager->GetShaders())->GetName(n);
    if (!names) {
        // Cleared for good: the opening must not bring the old names back.
        shader = 0;
        _spriteNames.clear();
        _images.Clear();
        return;
    }
    shader = n;
    _spriteNames = names;
    LoadImages();
}

void DialogImage::SetSprite(const std::string& names)
{
    _spriteNames = names;
    LoadImages();
}

void DialogImage::CopySprite(const DialogImage& other)
{
    SetSprite(other._spriteNames);
}

void DialogImage::SetBlankTexture(const std::string& key, int32_t width, int32_t height)
{
    // The sizes must be 1 to kMaxDimension on each side before anything is allocated.
    if (width <= 0 || height <= 0 || width > engine::Image::kMaxDimension || height > engine::Image::kMaxDimension)
        return;
    // Four bytes of 255 per pixel give opaque white; for example, 2 by 3 pixels make 24 bytes. The
    // product is taken in size_t so it cannot overflow int.
    const std::vector<unsigned char> white(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    auto* picture = new engine::Image();
    if (picture->initWithRawData(white.data(), static_cast<ssize_t>(white.size()), width, height))
        SetTexture(key, picture);
    // The local reference is released whether or not initialisation succeeded.
    picture->release();
}

void DialogImage::SetTexture(const std::string& key, engine::Image* picture)
{
    if (!picture)
        return;
    // The flag and the clearing happen even without a render context, so the old names stay
    // blocked.
    _ownTexture = true;
    _images.Clear();
    if (!HasRenderContext())
        return;
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    // The old entry under this key is removed first, so the key ends up holding this picture
    // rather than an earlier one.
    cache->removeTextureForKey(key);
    engine::Texture2D* texture = cache->addImage(picture, key, false);
    if (engine::Sprite* sprite = texture ? engine::Sprite::createWithTexture(texture) : nullptr) {
        _images.Append(sprite);
        Invalidate();
    }
}

int32_t DialogImageWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (DialogImage* image = item->AsImage()) {
        if (event == kEventOpened)
            image->LoadImages();
        else if (event == kEventClosing && image->HasOwnTexture())
            image->GetImages().Clear();
    }
    // Every event still reaches the item's default worker.
    return DialogItemDefaultWorker(item, event, a, p);
}

void ImageDefaultWorkShow(DialogItem* item)
{
    DialogImage* image = item->AsImage();
    // Nothing is drawn for a non-image item or an empty list.
    if (!image || image->GetImages().Empty())
        return;
    ItemClip clip(*item);
    VisitNode(image->GetImages().GetCurrentImage());
}
