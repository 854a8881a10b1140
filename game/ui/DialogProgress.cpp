/*
 * Progress bar item. Load reads the value and orientation. SetValue clamps the value and empties
 * the cached quads whenever it changes. BuildQuads refills _quads only while they are empty, by
 * setting the image list's rectangle and drawing into one quad per tile. DialogProgressShow, the
 * show worker, builds the quads and queues them on the renderer inside the item's clip. An empty
 * _quads is the only sign that a rebuild is due, so anything that changes the look must
 * invalidate.
 */
#include "game/ui/DialogProgress.h"

#include "game/ui/DialogManager.h"
#include "game/ui/UnitValue.h"
#include "game/ui/WidgetDrawing.h"
#include "game/ui/XmlAttributes.h"

#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

#include <tinyxml2.h>

#include <cmath>

namespace {

// More tiles than one batch of the renderer holds are never a real bar.
constexpr int32_t kMaxTiles = 4096;

} // namespace

DialogProgress::DialogProgress(DialogManager& owner)
    : DialogImage(owner)
{
    showWorker = DialogProgressShow;
}

DialogProgress::~DialogProgress() = default;

uint32_t DialogProgress::GetType() const
{
    return kKindProgress;
}

void DialogProgress::Load(const tinyxml2::XMLElement* element)
{
    DialogImage::Load(element);
    float loaded = 0.0f;
    ReadFloatAttribute(element, "ProgressValue", loaded);
    SetValue(loaded);
    // Reset before reading, so a missing Vertical attribute means horizontal.
    vertical = 0;
    ReadIntAttribute(element, "Vertical", vertical);
}

void DialogProgress::Invalidate()
{
    DialogImage::Invalidate();
    _quads.clear();
}

void DialogProgress::SetValue(float newValue)
{
    newValue = ClampUnit(newValue);
    // Only a real change drops the cached quads; the value is stored either way.
    if (newValue != value)
        Invalidate();
    value = newValue;
}

void DialogProgress::BuildQuads()
{
    ImageList& pictures = GetImages();
    // Non-empty quads are reused as they are. A value of 0 or NaN, or no picture, draws nothing.
    if (!_quads.empty() || !(value > 0.0f) || pictures.Empty())
        return;
    if (vertical != 0) {
        // Example: h 100, value 0.3 gives filled 30 and top y + 70, so the picture covers the
        // lowest 30 units.
        const float filled = static_cast<float>(h) * value;
        const float top = static_cast<float>(y + h - static_cast<int32_t>(filled));
        const DialogRect rect = manager->UiToScreen(static_cast<float>(x), top, static_cast<float>(w), filled);
        pictures.SetRect(engine::Rect(rect.x, rect.y, rect.w, rect.h));
        _quads.emplace_back();
        // On a failed draw the quad is dropped, so the next show tries again.
        if (!pictures.Draw(_quads.back()))
            _quads.clear();
        return;
    }
    const float tileWidth = pictures.GetImageSize().width;
    // A picture narrower than one unit would need a tile count beyond any bar.
    if (!(tileWidth >= 1.0f))
        return;
    // Example: w 200, value 0.55 gives filled 110. A tile width of 32 then gives 3.4375, so 3
    // tiles, each drawn floor(33) = 33 wide. The remaining 14 units stay empty.
    const auto filled = static_cast<float>(static_cast<int32_t>(static_cast<float>(w) * value));
    // The tile count is capped at kMaxTiles.
    const auto tiles = static_cast<int32_t>(std::fmin(filled / tileWidth, static_cast<float>(kMaxTiles)));
    if (tiles <= 0)
        return;
    _quads.resize(static_cast<size_t>(tiles));
    for (int32_t i = 0; i < tiles; ++i) {
        // One unit wider than the step, so that no seam shows between tiles.
        const DialogRect rect = manager->UiToScreen(static_cast<float>(x) + static_cast<float>(i) * tileWidth,
                                                    static_cast<float>(y), std::floor(tileWidth + 1.0f),
                                                    static_cast<float>(h));
        pictures.SetRect(engine::Rect(rect.x, rect.y, rect.w, rect.h));
        pictures.Draw(_quads[static_cast<size_t>(i)]);
    }
}

void DialogProgressShow(DialogItem* item)
{
    DialogImage* image = item->AsImage();
    // Only the type's high bits are compared with kKindProgress.
    if (!image || (item->GetType() & 0xFFF00000u) != DialogItem::kKindProgress)
        return;
    auto* progress = static_cast<DialogProgress*>(image);
    ItemClip clip(*item);
    progress->BuildQuads();
    // Quads are built even when there is no renderer to queue them on.
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!renderer)
        return;
    for (engine::QuadCommand& quad : progress->GetQuads())
        renderer->addCommand(&quad);
}
