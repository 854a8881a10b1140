/*
 * Lays a marked-up text out as engine labels, one per piece of one colour on one line, and keeps
 * them for reuse. Build first cuts the text into pieces (Cut), then gives each piece a label from
 * the last layout or a new one, sets its string and colour at the pen, and unions the boxes into
 * the extent. Place must follow Build before Draw or HitTest, since Build leaves the runs at pen
 * offsets from (0, 0). Measure uses a separate label in its own font. Release, also run by the
 * destructor, frees every label.
 */
#include "game/ui/DialogTextRuns.h"

#include "game/ui/TextMarkup.h"
#include "game/ui/WidgetDrawing.h"
#include "game/render3d/RenderLayers.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/Label.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace {

// Counts every label made through createLabel across all texts; read by LabelsCreated.
std::atomic<uint64_t> s_labelsCreated{0};

engine::Label* createLabel(const TextFont& font)
{
    // Null without a usable font or a render context; AddRun then skips the piece, and Measure
    // returns zeros.
    if (!font.IsUsable() || !HasRenderContext())
        return nullptr;
    engine::Label* label = engine::Label::createWithTTF("", font.file, static_cast<float>(font.pixelSize));
    if (!label)
        return nullptr;
    ++s_labelsCreated;
    if (engine::FontAtlas* atlas = label->getFontAtlas())
        atlas->setAliasTexParameters();
    // The retain keeps the label past the current frame; Release, ReleaseKept and Build release
    // it.
    label->retain();
    return label;
}

engine::Color4B toBytes(const engine::Color4F& color)
{
    // Clamps, then truncates: 0.5 gives 127, 1.2 gives 255, and -0.1 gives 0.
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
    // Resetting the fonts makes the next Build and Measure treat any usable font as new.
    _builtFont = TextFont{};
    _measureFont = TextFont{};
    _extent = engine::Size(0.0f, 0.0f);
    _extentUi = engine::Size(0.0f, 0.0f);
}

void DialogTextRuns::ReleaseKept()
{
    for (engine::Label* label : _kept)
        label->release();
    _kept.clear();
}

void DialogTextRuns::AddRun(engine::Label* label, const std::string& text, const engine::Color4F& color,
                            engine::Vec2& pen)
{
    // A piece whose label could not be made is skipped: it gets no run, and the pen does not move.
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

void DialogTextRuns::Cut(std::string_view shown, const engine::Color4F& base)
{
    using TextMarkup::kEscape;
    _pieces.clear();
    // The colour stack starts with the base colour, which \b never pops.
    std::vector<engine::Color4F> colors{base};
    int32_t line = 0;
    std::string pending;
    const auto endPiece = [&](const engine::Color4F& color) {
        if (!pending.empty())
            _pieces.push_back(Piece{pending, color, line});
        pending.clear();
    };
    size_t i = 0;
    while (i < shown.size()) {
        const char c = shown[i];
        if (c == kEscape) {
            // A lone escape at the end of the text is dropped.
            if (i + 1 >= shown.size())
                break;
            const char code = shown[i + 1];
            // A colour change, a pop or a line break closes the pending piece in the colour it was
            // written in.
            if (code == 'c' || code == 'b' || code == 'n')
                endPiece(colors.back());
            if (code == 'c') {
                const size_t end = TextMarkup::ColorEscapeEnd(shown, i);
                const engine::Color4F pushed = TextMarkup::ParseColorEscape(shown.substr(i + 2, end - i - 2));
                // The stack holds at most kColorStackDepth + 1 colours (base plus 64); a push past
                // that replaces the top.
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
                ++line;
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
        // A link becomes a piece of its own in the link colour, closing what came before; the
        // colour stack is untouched.
        if (TextMarkup::IsLinkAt(shown, i)) {
            endPiece(colors.back());
            const size_t end = TextMarkup::LinkEnd(shown, i);
            pending.assign(shown.substr(i, end - i));
            endPiece(TextMarkup::kLinkColor);
            i = end;
            continue;
        }
        pending += c;
        ++i;
    }
    endPiece(colors.back());
}

void DialogTextRuns::Build(std::string_view shown, const engine::Color4F& base, const TextFont& font,
                           float lineStep, float scale)
{
    // The last layout's labels serve again while the font stays, and so do
    // the spares; a new font needs new labels.
    if (font == _builtFont) {
        // With the same font, the last runs' labels join the spares as candidates.
        for (const Run& run : _runs)
            _kept.push_back(run.label);
    } else {
        // A new font releases every label, the measuring one too, since a label is made for one
        // font.
        for (const Run& run : _runs)
            run.label->release();
        ReleaseKept();
        if (_measure) {
            _measure->release();
            _measure = nullptr;
        }
        _builtFont = font;
    }
    _runs.clear();
    Cut(shown, base);

    // A label that shows a piece's text already takes that piece, so that a
    // text laid out again after a line came or went (the chat) sets the
    // strings of its new pieces only. The other pieces take the other
    // labels in order, and new ones past them.
    std::vector<engine::Label*> labels(_pieces.size(), nullptr);
    // Keyed by each spare label's current string. Erasing a match lets two pieces with the same
    // text take two different labels.
    std::unordered_multimap<std::string_view, size_t> byText;
    for (size_t k = 0; k < _kept.size(); ++k)
        byText.emplace(_kept[k]->getString(), k);
    std::vector<bool> taken(_kept.size(), false);
    for (size_t p = 0; p < _pieces.size(); ++p) {
        const auto same = byText.find(_pieces[p].text);
        if (same == byText.end())
            continue;
        labels[p] = _kept[same->second];
        taken[same->second] = true;
        byText.erase(same);
    }
    // Example: the spares show "hello" and "world", and the pieces are "world" and "new". "world"
    // keeps its label, and "new" takes the "hello" label, whose string AddRun resets.
    size_t next = 0;
    for (size_t p = 0; p < _pieces.size(); ++p) {
        if (labels[p])
            continue;
        while (next < _kept.size() && taken[next])
            ++next;
        if (next < _kept.size()) {
            labels[p] = _kept[next];
            taken[next] = true;
        } else {
            // With no spare left, a new label is made; it may be null.
            labels[p] = createLabel(font);
        }
    }
    // A few labels left over wait for the next layout: a label made lives
    // until the end of the frame whatever happens to it, so a text that
    // gains and loses a line at every layout would otherwise leave labels
    // behind in proportion to its layouts.
    size_t spares = 0;
    // Untaken labels are moved to the front in place, up to kSpareLabels; spares never passes k,
    // so no label is overwritten before it is read. The rest are released.
    for (size_t k = 0; k < _kept.size(); ++k) {
        if (taken[k])
            continue;
        if (spares < kSpareLabels)
            _kept[spares++] = _kept[k];
        else
            _kept[k]->release();
    }
    _kept.resize(spares);

    engine::Vec2 pen(0.0f, 0.0f);
    int32_t penLine = 0;
    for (size_t p = 0; p < _pieces.size(); ++p) {
        if (_pieces[p].line != penLine) {
            penLine = _pieces[p].line;
            pen = engine::Vec2(0.0f, static_cast<float>(penLine) * lineStep);
        }
        AddRun(labels[p], _pieces[p].text, _pieces[p].color, pen);
    }

    // The bounds start at 0, so the extent includes the pen's origin even when no box touches it.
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
    // Scale 2 turns 300 by 40 pixels into 150 by 20 units; a scale of 0 or less gives 0 by 0.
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
    // The boxes are where Place left them, in engine coordinates, so the point is flipped first;
    // where runs overlap, the lowest index wins.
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
        // When the label cannot be made, the font is still recorded; _measure stays null, so the
        // next call tries again.
        if (!_measure)
            return PieceSize{};
    }
    _measure->setString(std::string(piece));
    const engine::Size ink = _measure->getContentSize();
    // The content size gives the drawn width and height; the advance includes trailing blanks.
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
