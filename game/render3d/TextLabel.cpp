/*
 * Wraps one engine label that this object retains. Create always releases the previous label
 * before building a new one, and every setter does nothing while no label exists.
 */
#include "game/render3d/TextLabel.h"

#include "game/render3d/ToolkitDialogs.h"
#include "game/render3d/RenderLayers.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/Label.h"

#include <algorithm>
#include <cmath>

TextLabel::~TextLabel()
{
    Release();
}

void TextLabel::Release()
{
    if (_label) {
        _label->release();
        _label = nullptr;
    }
}

bool TextLabel::Create(int32_t fontSize, const std::string& fontFile, float interfaceScale)
{
    Release();
    // The scaled size is truncated, not rounded: a size of 13 at scale 1.5 gives 19.5, so 19. A
    // result below 1 fails.
    const int32_t size = static_cast<int32_t>(interfaceScale * static_cast<float>(fontSize));
    if (size <= 0 || fontFile.empty() || !HasRenderContext())
        return false;
    engine::Label* label = engine::Label::createWithTTF("", fontFile, static_cast<float>(size));
    if (!label)
        return false;
    if (engine::FontAtlas* atlas = label->getFontAtlas())
        atlas->setAliasTexParameters();
    // This reference keeps the label alive after the caller's frame. Release balances it, and the
    // destructor calls Release.
    label->retain();
    label->disableEffect();
    label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    _label = label;
    return true;
}

bool TextLabel::Create(const std::string& fontKey, const ToolkitDialogs& dialogs)
{
    std::string fontFile;
    int32_t fontSize = 0;
    if (!dialogs.GetFontOfSet(fontKey, fontFile, fontSize)) {
        Release();
        return false;
    }
    return Create(fontSize, fontFile, dialogs.GetScale());
}

void TextLabel::SetPosition(float x, float y)
{
    if (_label)
        _label->setPosition(engine::Vec2(x, FlipY(y)));
}

void TextLabel::SetColor(float alpha, float red, float green, float blue)
{
    if (!_label)
        return;
    // Each channel is clamped and then truncated, so 0.5 gives 127 and 1.2 gives 255. Alpha comes
    // first in the arguments but last in Color4B.
    const auto byte = [](float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    _label->setTextColor(engine::Color4B(byte(red), byte(green), byte(blue), byte(alpha)));
}

void TextLabel::SetText(const std::string& text)
{
    if (_label)
        _label->setString(text);
}

engine::Size TextLabel::GetSize() const
{
    return _label ? _label->getContentSize() : engine::Size(0.0f, 0.0f);
}
