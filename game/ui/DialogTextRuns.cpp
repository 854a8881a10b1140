#include "game/ui/DialogTextRuns.h"

#include "game/ui/TextMarkup.h"
#include "game/ui/WidgetDrawing.h"
#include "game/render3d/RenderLayers.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/Label.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<uint64_t> s_labelsCreated{0};

engine::Label* createLabel(const TextFont& font)
{
    if (!font.IsUsable() || !HasRenderContext())
        return nullptr;
    engine::Label* label = engine::Label::createWithTTF("", font.file, static_cast<float>(font.pixelSize));
    if (!label)
        return nullptr;
    ++s_labelsCreated;
    if (engine::FontAtlas* atlas = label->getFontAtlas())
        atlas->setAliasTexParameters();
    label->retain();
    return label;
}

engine::Color4B toBytes(const engine::Color4F& color)
{
    auto byte = [](float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    return engine::Color4B(byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

} // namespace

DialogTextRuns::~DialogTextRuns()
{
    Release();
}

uint64_t DialogTextRuns::LabelsCreated()
{
    return s_labelsCreated;
}

void DialogTextRuns::Release()
{
    for (const Run& run : _runs)
        run.label->release();
    _runs.clear();
    ReleaseKept();
    if (_measure) {
        _measure->release();
        _measure = nullptr;
    }
    _builtFont = TextFont{};
    _measureFont = TextFont{};
    _extent = engine::Size(0.0f, 0.0f);
    _extentUi = engine::Size(0.0f, 0.0f);
}

void DialogTextRuns::ReleaseKept()
{
    for (size_t i = _nextKept; i < _kept.size(); ++i)
        _kept[i]->release();
    _kept.clear();
    _nextKept = 0;
}

engine::Label* DialogTextRuns::TakeLabel(const TextFont& font)
{
    if (_nextKept < _kept.size())
        return _kept[_nextKept++];
    return createLabel(font);
}

void DialogTextRuns::AddRun(const std::string& text, const engine::Color4F& color, const TextFont& font,
                            engine::Vec2& pen)
{
    if (text.empty())
        return;
    engine::Label* label = TakeLabel(font);
    if (!label)
        return;
    label->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    label->setPosition(pen);
    label->setString(text);
    label->setTextColor(toBytes(color));
    _runs.push_back(Run{label, pen});
    // A run that ends in a blank keeps it before the next run.
    pen.x += label->getAdvanceWidth();
}

void DialogTextRuns::Build(std::string_view shown, const engine::Color4F& base, const TextFont& font,
                           float lineStep, float scale)
{
    // The last layout's labels are taken again in order while the font
    // stays; a new font needs new labels.
    ReleaseKept();
    if (font == _builtFont) {
        for (const Run& run : _runs)
            _kept.push_back(run.label);
    } else {
        for (const Run& run : _runs)
            run.label->release();
        if (_measure) {
            _measure->release();
            _measure = nullptr;
        }
        _builtFont = font;
    }
    _runs.clear();

    using TextMarkup::kEscape;
    std::vector<engine::Color4F> colors{base};
    engine::Vec2 pen(0.0f, 0.0f);
    std::string pending;
    size_t i = 0;
    while (i < shown.size()) {
        const char c = shown[i];
        if (c == kEscape) {
            if (i + 1 >= shown.size())
                break;
            const char code = shown[i + 1];
            if (code == 'c' || code == 'b' || code == 'n') {
                AddRun(pending, colors.back(), font, pen);
                pending.clear();
            }
            if (code == 'c') {
                const size_t end = TextMarkup::ColorEscapeEnd(shown, i);
                const engine::Color4F pushed = TextMarkup::ParseColorEscape(shown.substr(i + 2, end - i - 2));
                if (colors.size() > kColorStackDepth)
                    colors.back() = pushed;
                else
                    colors.push_back(pushed);
                i = end;
            } else if (code == 'b') {
                if (colors.size() > 1)
                    colors.pop_back();
                i += 2;
            } else if (code == 'n') {
                pen = engine::Vec2(0.0f, pen.y + lineStep);
                i += 2;
            } else if (code == kEscape) {
                // The second backslash begins an escape of its own.
                ++i;
            } else {
                pending += code;
                i += 2;
            }
            continue;
        }
        if (TextMarkup::IsLinkAt(shown, i)) {
            AddRun(pending, colors.back(), font, pen);
            pending.clear();
            const size_t end = TextMarkup::LinkEnd(shown, i);
            AddRun(std::string(shown.substr(i, end - i)), TextMarkup::kLinkColor, font, pen);
            i = end;
            continue;
        }
        pending += c;
        ++i;
    }
    AddRun(pending, colors.back(), font, pen);
    ReleaseKept();

    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    for (const Run& run : _runs) {
        const engine::Rect box = run.label->getBoundingBox();
        left = std::min(left, box.origin.x);
        right = std::max(right, box.origin.x + box.size.width);
        bottom = std::min(bottom, box.origin.y);
        top = std::max(top, box.origin.y + box.size.height);
    }
    _extent = engine::Size(right - left, top - bottom);
    _extentUi = scale > 0.0f ? engine::Size(_extent.width / scale, _extent.height / scale) : engine::Size(0.0f, 0.0f);
}

void DialogTextRuns::Place(const engine::Vec2& windowOrigin)
{
    for (const Run& run : _runs)
        run.label->setPosition(engine::Vec2(windowOrigin.x + run.pen.x, FlipY(windowOrigin.y + run.pen.y)));
}

void DialogTextRuns::Draw() const
{
    for (const Run& run : _runs)
        VisitNode(run.label);
}

int32_t DialogTextRuns::HitTest(const engine::Vec2& windowPoint) const
{
    const engine::Vec2 point(windowPoint.x, FlipY(windowPoint.y));
    for (size_t i = 0; i < _runs.size(); ++i) {
        if (_runs[i].label->getBoundingBox().containsPoint(point))
            return static_cast<int32_t>(i);
    }
    return -1;
}

PieceSize DialogTextRuns::Measure(std::string_view piece, const TextFont& font)
{
    if (_measure && !(font == _measureFont)) {
        _measure->release();
        _measure = nullptr;
    }
    if (!_measure) {
        _measure = createLabel(font);
        _measureFont = font;
        if (!_measure)
            return PieceSize{};
    }
    _measure->setString(std::string(piece));
    const engine::Size ink = _measure->getContentSize();
    return PieceSize{ink.width, _measure->getAdvanceWidth(), ink.height};
}

engine::Label* DialogTextRuns::GetRunLabel(size_t index) const
{
    return index < _runs.size() ? _runs[index].label : nullptr;
}

std::string DialogTextRuns::GetRunText(size_t index) const
{
    return index < _runs.size() ? _runs[index].label->getString() : std::string();
}

engine::Vec2 DialogTextRuns::GetRunOffset(size_t index) const
{
    return index < _runs.size() ? _runs[index].pen : engine::Vec2(0.0f, 0.0f);
}
