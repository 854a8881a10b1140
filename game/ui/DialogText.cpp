/*
 * Implements the text widget: Load reads its look from a layout element, and the Append methods
 * grow one markup source string piece by piece. Each piece is measured in the label font, so word
 * wrap puts its line breaks into the source as it grows. Relayout then masks and replaces that
 * source into the shown text and builds and places the runs. The line-editing methods (DeleteChar,
 * DeleteLine, DropLinesToFit) rebuild the source through Reappend or Relayout. The two workers
 * draw the item and handle its events.
 */
#include "game/ui/DialogText.h"

#include "game/ui/DialogManager.h"
#include "game/ui/TextMarkup.h"
#include "game/ui/XmlAttributes.h"
#include "game/ui/WidgetDrawing.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8Chars.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

namespace {

const char* const kChatOptionDialog = "ChatOption";

bool isSeparator(char c)
{
    // Without the '\0' test, strchr would match the string's own terminator and count a null byte
    // as a separator.
    return c != '\0' && std::strchr("' ,.;:!?\"", c) != nullptr;
}

// Maps one of three attribute words to its value; a missing attribute or an unknown word leaves
// value unchanged and returns false.
bool readWord(const tinyxml2::XMLElement* element, const char* name, const char* const (&words)[3],
              const int32_t (&values)[3], int32_t& value)
{
    const char* text = element->Attribute(name);
    if (!text)
        return false;
    for (size_t i = 0; i < 3; ++i) {
        if (std::strcmp(text, words[i]) == 0) {
            value = values[i];
            return true;
        }
    }
    return false;
}

} // namespace

DialogText::DialogText(DialogManager& owner)
    : DialogItem(owner)
{
    // Hooks the default event and show handlers; other items may replace them.
    worker = DialogTextWorker;
    showWorker = DialogTextShow;
}

DialogText::~DialogText() = default;

uint32_t DialogText::GetType() const
{
    return kKindText;
}

void DialogText::Invalidate()
{
    DialogItem::Invalidate();
    // Only a loaded background is resized to follow the item's screen rectangle.
    if (_background.Empty())
        return;
    const DialogRect& rect = GetScreenRect();
    _background.SetRect(engine::Rect(rect.x, rect.y, rect.w, rect.h));
}

void DialogText::Load(const tinyxml2::XMLElement* element)
{
    DialogItem::Load(element);
    // A named FontSet overrides the separate Font and Size attributes.
    if (const char* fontSet = element->Attribute("FontSet")) {
        const FontChoice choice = manager->GetFontSet(fontSet);
        fontIndex = choice.font;
        size = choice.size;
    } else {
        ReadIntAttribute(element, "Font", fontIndex);
        ReadIntAttribute(element, "Size", size);
    }
    // Pass is read only when present and non-empty, so otherwise the current masking stays.
    if (const char* masked = element->Attribute("Pass"); masked && *masked) {
        int32_t value = 0;
        ReadIntAttribute(element, "Pass", value);
        pass = value != 0;
    }
    int32_t wrap = 0;
    ReadIntAttribute(element, "WordWrap", wrap);
    wordWrap = wrap != 0;
    int32_t breaking = 0;
    ReadIntAttribute(element, "BreakWords", breaking);
    breakWords = breaking != 0;
    ReadIntAttribute(element, "LineGap", lineGap);
    readWord(element, "Align", {"CENTER", "LEFT", "RIGHT"}, {kAlignCenter, kAlignLeft, kAlignRight}, align);
    readWord(element, "VAlign", {"CENTER", "TOP", "BOTTOM"}, {kVAlignCenter, kVAlignTop, kVAlignBottom}, vAlign);

    // Read before the colour and the replace rule: its wrapping uses only
    // what came before it.
    const std::string key = AttributeText(element, "Text");
    const std::string text = key.empty() ? std::string() : manager->GetLocalization().Get(key);
    if (text.empty())
        ClearText();
    else
        SetText(text);

    if (const char* argb = element->Attribute("ColorARGB")) {
        // The array is seeded with the current colour in attribute order A, R, G, B; values[0] is
        // alpha, so it goes last into the colour.
        float values[4] = {_color.a, _color.r, _color.g, _color.b};
        ReadFloatList(argb, values, 4);
        _color = engine::Color4F(values[1], values[2], values[3], values[0]);
    }
    const char* source = element->Attribute("ReplaceSrc");
    const char* target = element->Attribute("ReplaceDst");
    // A replace rule needs both attributes; one alone is ignored.
    if (source && target) {
        replaceEnabled = true;
        _replace.Set(source, target);
    }
}

void DialogText::MoveBy(int32_t dx, int32_t dy, bool moveViewport)
{
    DialogItem::MoveBy(dx, dy, moveViewport);
    // The runs are placed in screen coordinates, so they must be laid out again after a move.
    Relayout();
}

engine::Color4F DialogText::GetColor() const
{
    return _color;
}

void DialogText::ClearText()
{
    _source.clear();
    _lineWidth = 0.0f;
    _shownCount = 0;
    _totalCount = 0;
}

void DialogText::AppendColor(const engine::Color4F& color)
{
    // The flag makes AppendSegmented treat every piece as markup: never wrapped and never counted
    // as shown.
    _markup = true;
    AppendSegmented(FormatColorEscape(color));
    _markup = false;
}

void DialogText::AppendNewLine()
{
    _markup = true;
    AppendSegmented("\\n");
    _markup = false;
}

void DialogText::DeleteChar(size_t index)
{
    engine::Utf8Chars chars(_source);
    // For an index out of range or invalid UTF-8 nothing changes; otherwise the whole text is
    // re-appended so that wrapping is redone.
    if (!chars.erase(index))
        return;
    Reappend(chars.toString());
}

void DialogText::SetReadyText(std::string_view text)
{
    ClearText();
    AppendReadyText(text);
}

void DialogText::AppendReadyText(std::string_view text)
{
    if (!text.empty())
        AppendShown(text);
}

void DialogText::BuildMenu(std::string_view text)
{
    manager->BuildDynamicMenu(this, std::string(text));
}

void DialogText::AppendShown(std::string_view text)
{
    // The text is cut before the percent collapse and again in AppendFormatted, because the
    // collapse only shortens it.
    AppendFormatted(CollapsePercentSigns(CutUtf8(text, kTextLimit)));
}

void DialogText::AppendFormatted(std::string_view text)
{
    AppendSegmented(CutUtf8(text, kTextLimit));
}

void DialogText::Reappend(const std::string& source)
{
    ClearText();
    AppendSegmented(source);
}

void DialogText::AppendSegmented(std::string_view text)
{
    using TextMarkup::kEscape;
    size_t start = 0;
    size_t i = 0;
    // Example "Hi, you": the comma ends piece "Hi,", the blank is a piece " ", and the tail "you"
    // goes in after the loop. For a\nb the escape is its own markup piece between "a" and "b", and
    // it resets the line width.
    while (i < text.size()) {
        // A link is only recognised at the start of a piece. When it ends at a blank, that blank
        // is stepped over unchecked, so it begins the next piece together with the word after it.
        if (i == start && TextMarkup::IsLinkAt(text, i)) {
            // A link is one piece up to the next blank or backslash, which
            // begins the next piece; an escape right after it is still cut.
            const size_t end = TextMarkup::LinkEnd(text, i);
            AppendSegment(text.substr(start, end - start), _markup);
            start = end;
            i = end < text.size() && text[end] == kEscape ? end : end + 1;
            continue;
        }
        const char c = text[i];
        if (c == kEscape && i + 1 < text.size()) {
            const char code = text[i + 1];
            if (code == 'n' || code == 'b' || code == 'c') {
                AppendSegment(text.substr(start, i - start), _markup);
                const size_t end = code == 'c' ? TextMarkup::ColorEscapeEnd(text, i) : i + 2;
                AppendSegment(text.substr(i, end - i), true);
                if (code == 'n')
                    _lineWidth = 0.0f;
                start = i = end;
                continue;
            }
        }
        ++i;
        if (isSeparator(c)) {
            AppendSegment(text.substr(start, i - start), _markup);
            start = i;
        }
    }
    AppendSegment(text.substr(std::min(start, text.size())), _markup);
}

void DialogText::AppendSegment(std::string_view segment, bool markup)
{
    if (segment.empty())
        return;
    if (markup) {
        AppendPiece(segment, true);
        return;
    }
    // Markup, an unwrapped text, a link and a piece that fits the empty box all go in whole, and
    // AppendPiece decides only whether a break comes first.
    if (!wordWrap || !breakWords || TextMarkup::IsLinkAt(segment, 0) || InkWidth(segment) <= InnerWidth()) {
        AppendPiece(segment, false);
        return;
    }
    // A piece wider than the box goes in as the longest heads that fit the
    // line they start; a letter wider than the box still gets a line. A
    // backslash and the letter it escapes are never parted.
    std::vector<size_t> cuts;
    // Cut points are byte offsets that do not start a UTF-8 continuation byte (10xxxxxx). For
    // "héllo" the bytes of é are 1 and 2, so the cuts are 1, 3, 4, 5 and then 6.
    for (size_t at = 1; at < segment.size(); ++at) {
        const auto byte = static_cast<unsigned char>(segment[at]);
        if ((byte & 0xC0) != 0x80 && segment[at - 1] != TextMarkup::kEscape)
            cuts.push_back(at);
    }
    cuts.push_back(segment.size());
    size_t start = 0;
    size_t first = 0;
    while (start < segment.size()) {
        const std::string_view rest = segment.substr(start);
        if (_lineWidth + InkWidth(rest) <= InnerWidth()) {
            AppendPiece(rest, false);
            return;
        }
        // The cuts up to `fits` give heads that fit; binary search, since a
        // longer head is never narrower.
        size_t low = first;
        size_t high = cuts.size() - 1;
        size_t fits = cuts.size();
        // high never reaches the last cut, the whole rest, which was already tested above.
        // Example: inner width 100, letters 30 wide, "abcdef": heads "abc" (90) fit and "abcd"
        // (120) does not, so "abc" is appended and the search starts again at cut 3.
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (_lineWidth + InkWidth(segment.substr(start, cuts[middle] - start)) <= InnerWidth()) {
                fits = middle;
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        // No head fits. After the "abc" above, even "d" would make 120, so the line is broken and
        // the same rest is tried again on the empty line. On an empty line the first letter is
        // forced in.
        if (fits == cuts.size()) {
            if (_lineWidth > 0.0f) {
                _source += "\\n";
                _lineWidth = 0.0f;
                continue;
            }
            fits = first;
        }
        AppendPiece(segment.substr(start, cuts[fits] - start), false);
        start = cuts[fits];
        first = fits + 1;
    }
}

float DialogText::InnerWidth() const
{
    // Integer width less both side borders: w 200 and innerBorderW 5 give 190.
    return static_cast<float>(w - 2 * innerBorderW);
}

float DialogText::InkWidth(std::string_view piece)
{
    const float scale = manager->GetScale();
    // Measured in pixels of the font at scale x size and divided back into UI units; a scale of 0
    // makes every piece 0 wide.
    return scale > 0.0f ? _runs.Measure(piece, GetLabelFont()).inkWidth / scale : 0.0f;
}

void DialogText::AppendPiece(std::string_view segment, bool markup)
{
    if (!markup) {
        // The line counts how far the pen went, blanks included; a piece
        // fits when its letters end inside the box. Fractions are carried, so
        // that a long line does not drift from what its label draws.
        const float scale = manager->GetScale();
        const PieceSize measured = _runs.Measure(segment, GetLabelFont());
        const float ink = scale > 0.0f ? measured.inkWidth / scale : 0.0f;
        const float advance = scale > 0.0f ? measured.advance / scale : 0.0f;
        // A piece with no ink, such as a blank, never opens a new line, and the first piece of a
        // line never moves down.
        if (wordWrap && _lineWidth > 0.0f && ink > 0.0f && _lineWidth + ink > InnerWidth()) {
            _source += "\\n";
            _lineWidth = 0.0f;
        }
        _lineWidth += advance;
        // Markup pieces add only to the total count, so GetCharCount(false) counts visible bytes.
        _shownCount += static_cast<int32_t>(segment.size());
    }
    _totalCount += static_cast<int32_t>(segment.size());
    _source.append(segment);
}

TextFont DialogText::GetLabelFont() const
{
    const std::vector<FontInfo>& fonts = manager->GetFonts();
    if (fonts.empty()) {
        // The static flag limits the warning to one log line per run, however many texts draw.
        static bool s_logged = false;
        if (!s_logged) {
            engine::log("The interface has no fonts: texts show nothing");
            s_logged = true;
        }
        return TextFont{};
    }
    const bool inList = fontIndex >= 0 && static_cast<size_t>(fontIndex) < fonts.size();
    const std::string& file = fonts[inList ? static_cast<size_t>(fontIndex) : 0].name;
    // The pixel size is truncated: scale 1.5 and size 32 give 48.
    return TextFont{file, static_cast<int32_t>(manager->GetScale() * static_cast<float>(size))};
}

void DialogText::SetReplace(const TextReplace& rule)
{
    if (rule.GetLength() < 1) {
        replaceEnabled = false;
        return;
    }
    replaceEnabled = true;
    _replace.Set(rule.GetSource(), rule.GetTarget());
}

std::string DialogText::Localized(const char* key) const
{
    // Without a manager the key itself is returned.
    return manager ? manager->GetLocalization().Get(key) : std::string(key);
}

intptr_t DescriptionArgument(intptr_t dialogText)
{
    auto* text = reinterpret_cast<DialogText*>(dialogText);
    // The cast to the DescriptionText base can move the pointer, so the result may differ from the
    // argument; a null text stays 0.
    return text ? reinterpret_cast<intptr_t>(static_cast<DescriptionText*>(text)) : 0;
}

void DialogText::SetBackground(int32_t n)
{
    const char* names = manager->GetShaders().GetName(n);
    if (!names) {
        _background.Clear();
        return;
    }
    _background.Load(names);
    // Invalidate sets the new background's rectangle to the item's screen rectangle.
    Invalidate();
}

void DialogText::SetFont(int32_t newFontIndex, int32_t newSize)
{
    fontIndex = newFontIndex;
    size = newSize;
}

void DialogText::Relayout()
{
    if (pass)
        _shown.assign(static_cast<size_t>(_totalCount), '*');
    else
        _shown = _source;
    if (replaceEnabled)
        _replace.Apply(_shown);
    const float scale = manager->GetScale();
    // An empty source lays out nothing, even if a replace rule would give shown text.
    const std::string_view laidOut = _source.empty() ? std::string_view() : std::string_view(_shown);
    // The line step is (size + lineGap) x scale pixels: 32 + 4 at scale 2 gives 72.
    _runs.Build(laidOut, GetColor(), GetLabelFont(), static_cast<float>(size + lineGap) * scale, scale);
    PlaceRuns();
}

void DialogText::PlaceRuns()
{
    ComputeOrigin();
    const DialogRect window = manager->UiToScreen(_origin.x, _origin.y, 0.0f, 0.0f);
    _runs.Place(engine::Vec2(window.x, window.y));
}

void DialogText::ComputeOrigin()
{
    const engine::Size extent = _runs.GetExtentUi();
    const int32_t textW = static_cast<int32_t>(extent.width);
    const int32_t textH = static_cast<int32_t>(extent.height);
    const int32_t innerW = w - 2 * innerBorderW;
    switch (align) {
    case kAlignLeft:
        _origin.x = static_cast<float>(x + innerBorderW);
        break;
    case kAlignRight:
        // Example: x 10, w 200, border 5, text 300 wide give origin -95, so the text ends at 205,
        // the inner right edge.
        _origin.x = static_cast<float>(x + innerBorderW + (innerW - textW));
        break;
    case kAlignCenter:
        // In a clipped box the end of a long text stays in sight.
        if (viewport && textW > innerW)
            _origin.x = static_cast<float>(x + innerBorderW + (innerW - textW));
        else
            _origin.x = static_cast<float>(x + w / 2 - textW / 2);
        break;
    // An unknown alignment leaves the previous origin.
    default:
        break;
    }
    switch (vAlign) {
    case kVAlignTop:
        _origin.y = static_cast<float>(y + innerBorderH);
        break;
    case kVAlignBottom:
        _origin.y = static_cast<float>(y + innerBorderH + (h - 2 * innerBorderH - textH));
        break;
    case kVAlignCenter:
        // Unlike top and bottom, the vertical centre ignores the inner border and keeps fractions.
        _origin.y = static_cast<float>(y) + 0.5f * static_cast<float>(h) - 0.5f * static_cast<float>(textH);
        break;
    default:
        break;
    }
}

void DialogText::DropLinesToFit()
{
    // Each pass drops the top line and lays out again, until the text fits or one line is left.
    while (!_source.empty() && _runs.GetExtentUi().height > static_cast<float>(h - 2 * innerBorderH)) {
        const size_t lineBreak = _source.find("\\n");
        if (lineBreak == std::string::npos)
            return;
        // The colours the line leaves pushed go on with the rest: a message
        // wrapped over lines keeps its colour on the lines still shown.
        std::string rest = TextMarkup::OpenColorEscapes(std::string_view(_source).substr(0, lineBreak),
                                                        DialogTextRuns::kColorStackDepth);
        // lineBreak + 2 skips the two bytes of the break escape.
        rest.append(_source, lineBreak + 2);
        _source = std::move(rest);
        Relayout();
    }
}

size_t DialogText::GetLineCount() const
{
    if (_source.empty())
        return 0;
    size_t lines = 1;
    // One more line than breaks: "a\nb\n" has two breaks and three lines.
    for (size_t at = _source.find("\\n"); at != std::string::npos; at = _source.find("\\n", at + 2))
        ++lines;
    return lines;
}

void DialogText::DeleteLine(size_t index)
{
    const size_t lines = GetLineCount();
    if (index >= lines)
        return;
    // Line i runs from after break i - 1 to break i.
    std::vector<size_t> breaks;
    for (size_t at = _source.find("\\n"); at != std::string::npos; at = _source.find("\\n", at + 2))
        breaks.push_back(at);
    size_t begin = 0;
    size_t end = _source.size();
    // Example "A\nB\nC", breaks at 1 and 4: index 1 erases 3..6 and leaves "A\nC"; index 2 erases
    // from 4 and leaves "A\nB"; index 0 leaves "B\nC".
    if (index + 1 < lines) {
        begin = index == 0 ? 0 : breaks[index - 1] + 2;
        end = breaks[index] + 2;
    } else if (index > 0) {
        begin = breaks[index - 1];
    }
    std::string rest = _source;
    rest.erase(begin, end - begin);
    Reappend(rest);
}

void DialogText::DrawRuns()
{
    // Runs are built lazily, so a text changed without Relayout still shows at its first draw.
    if (_runs.Empty() && !_source.empty())
        Relayout();
    _runs.Draw();
}

int32_t DialogTextWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DialogText* text = item->AsText();
    if (text && event == kEventClosing)
        text->GetBackground().Clear();
    // A long press on a run of a plain text offers the run's chat options.
    if (text && event == kEventLeftHeld && item->IsEnabled() && item->GetType() == DialogItem::kKindText && a) {
        const auto* pointer = reinterpret_cast<const PointerEvent*>(a);
        const int32_t run = text->HitTestRuns(engine::Vec2(pointer->x, pointer->y));
        DialogManager& manager = *item->manager;
        // If the options menu cannot be built for the run, the dialog just opened is closed again.
        // Every event still goes on to the default worker.
        if (run >= 0 && manager.OpenDialog(kChatOptionDialog) && !GetScreenSet().BuildChatOptionMenu(text, run))
            manager.CloseDialog(kChatOptionDialog);
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

void DialogTextShow(DialogItem* item)
{
    DialogText* text = item->AsText();
    if (!text)
        return;
    // The clip lasts to the end of the function. The background is drawn first, so the runs show
    // over it.
    ItemClip clip(*item);
    VisitNode(text->GetBackground().GetCurrentImage());
    text->DrawRuns();
    if (item->manager->GetHost().IsDebugEnabled())
        item->DrawFrame();
}
