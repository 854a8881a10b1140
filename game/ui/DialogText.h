#pragma once

#include "game/base/FormatChecked.h"
#include "game/model/DescriptionText.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogTextRuns.h"
#include "game/ui/TextReplace.h"
#include "game/render3d/ImageList.h"

#include "engine/renderer/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text widget: labels, chat panes, parameter lists, tooltips. It holds
// one markup string (TextMarkup.h) that grows by appending; word wrap puts
// its line breaks in while appending, by measuring each piece in the text's
// own font. Relayout cuts the string into runs of one colour on one line,
// each an engine label. Changes show at the next Relayout.
//
// Formatting: SetText and AppendText take a format the program owns (a
// literal or a localised template) with its arguments, formatted by
// FormatChecked. AppendText formats once; SetText formats twice, so that
// after its formatting every "%%" shows as one "%" ("%%%%" in a SetText
// format is one percent sign). Texts from the server, players, files or the
// network go through SetReadyText and AppendReadyText: shown as an AppendText
// format without arguments would show ("%%" as "%"), but never read as a
// format, never a menu.
class DialogText : public DialogItem, public DescriptionText {
public:
    static constexpr int32_t kAlignLeft = 0;
    static constexpr int32_t kAlignRight = 1;
    static constexpr int32_t kAlignCenter = 4;
    static constexpr int32_t kVAlignTop = 2;
    static constexpr int32_t kVAlignBottom = 3;
    static constexpr int32_t kVAlignCenter = 4;
    // Longer formatted texts are cut.
    static constexpr size_t kTextLimit = 2046;
    // A SetText format this long that begins "<?xml" is a dynamic menu.
    static constexpr size_t kMenuTextMinimum = 47;
    static constexpr int32_t kDefaultSize = 32;

    explicit DialogText(DialogManager& manager);
    ~DialogText() override;

    void Invalidate() override;
    uint32_t GetType() const override;
    void Load(const tinyxml2::XMLElement* element) override;
    void MoveBy(int32_t dx, int32_t dy, bool moveViewport) override;
    DialogText* AsText() override { return this; }
    void RelayoutText() override { Relayout(); }

    // The base colour of the markup: the text colour here, a button's active
    // colour in its other states.
    virtual engine::Color4F GetColor() const;
    // Empties the text and its counts.
    virtual void ClearText();
    // Appends an escape of the colour (markup, not counted as shown).
    void AppendColor(const engine::Color4F& color) override;
    // Appends a line break; the next line starts empty.
    void AppendNewLine() override;
    // Removes one UTF-8 character and appends the rest again (wrapping is
    // redone); nothing for an index out of range or a text that is not
    // valid UTF-8. No relayout.
    virtual void DeleteChar(size_t index);
    // Builds the shown text (masked, replaced), the runs and their places.
    virtual void Relayout();
    // Places the runs of the last layout for the item's position again
    // without laying the text out anew: for a text that only moved.
    void PlaceRuns();

    // ClearText, then AppendText; a format of 47 or more characters that
    // begins "<?xml" builds the dynamic menu of this item's dialog instead.
    template <typename... Arguments>
    void SetText(const char* format, const Arguments&... arguments)
    {
        SetFormatted(format ? std::string_view(format) : std::string_view(),
                     [&](std::string_view text) { return FormatChecked(text, arguments...); });
    }
    template <typename... Arguments>
    void SetText(const std::string& format, const Arguments&... arguments)
    {
        SetText(format.c_str(), arguments...);
    }
    // Formats once and appends; nothing for a null or empty format.
    template <typename... Arguments>
    void AppendText(const char* format, const Arguments&... arguments)
    {
        if (format && *format)
            AppendFormatted(FormatChecked(format, arguments...));
    }
    template <typename... Arguments>
    void AppendText(const std::string& format, const Arguments&... arguments)
    {
        AppendText(format.c_str(), arguments...);
    }
    // A text that is not the program's: shown as it is ("%%" as "%").
    void SetReadyText(std::string_view text);
    void AppendReadyText(std::string_view text) override;

    // Removes lines from the top while the laid-out text is taller than the
    // item's inner height and a line break is left.
    void DropLinesToFit();
    // Lines are the pieces between line breaks: a text that ends in a break
    // ends in an empty line; an empty text has none.
    size_t GetLineCount() const override;
    // Removes line index with one line break beside it (the one after it, or
    // for the last line the one before it) and appends the rest again; an
    // index out of range changes nothing. No relayout.
    void DeleteLine(size_t index) override;

    // Bytes appended since the last clear: all, or only the shown (not
    // markup) ones.
    int32_t GetCharCount(bool all) const { return all ? _totalCount : _shownCount; }
    // No relayout.
    void SetColor(const engine::Color4F& color) { _color = color; }
    // The colour of the text itself, whatever the state.
    const engine::Color4F& GetTextColor() const { return _color; }
    const TextReplace& GetReplace() const { return _replace; }
    // A rule of length 0 switches replacing off.
    void SetReplace(const TextReplace& rule);
    void ClearReplace() override { SetReplace(TextReplace()); }
    // Entry n (1-based) of the Shaders list behind the text; out of range
    // clears it.
    void SetBackground(int32_t n);
    // The font list's entry and the size in UI units.
    void SetFont(int32_t fontIndex, int32_t fontSize);

    const std::string& GetSourceText() const override { return _source; }
    std::string Localized(const char* key) const override;
    const std::string& GetShownText() const { return _shown; }
    const DialogTextRuns& GetRuns() const { return _runs; }
    // The laid-out extent in UI units.
    engine::Size GetTextExtent() const { return _runs.GetExtentUi(); }
    // The top-left corner of the laid-out text in UI units.
    engine::Vec2 GetOrigin() const { return _origin; }
    // The run under a window point (origin top left); -1 for none.
    int32_t HitTestRuns(const engine::Vec2& windowPoint) const { return _runs.HitTest(windowPoint); }
    // What the labels are made with: the font file of the font index (the
    // first font for an index outside the list) at scale x size pixels.
    TextFont GetLabelFont() const;
    // Builds the runs when there are none (and there is text) and draws them.
    void DrawRuns();
    ImageList& GetBackground() { return _background; }

    int32_t fontIndex = 1;
    int32_t size = kDefaultSize;
    int32_t align = kAlignCenter;
    int32_t vAlign = kVAlignCenter;
    bool wordWrap = false;
    // With word wrap, a piece wider than the box is broken between letters
    // instead of running past the box (a link stays whole).
    bool breakWords = false;
    // UI units between the lines beyond the font size: the font's glyphs
    // reach further than its size, so lines a size apart touch.
    int32_t lineGap = 0;
    bool pass = false;
    bool replaceEnabled = false;

protected:
    void ComputeOrigin();

private:
    template <typename Format>
    void SetFormatted(std::string_view format, const Format& formatNow)
    {
        ClearText();
        if (format.size() >= kMenuTextMinimum && format.starts_with("<?xml")) {
            BuildMenu(format);
            return;
        }
        if (!format.empty())
            AppendShown(formatNow(format));
    }
    void BuildMenu(std::string_view text);
    // Cuts, turns "%%" into "%", then segments and wraps: a text formatted
    // once more.
    void AppendShown(std::string_view text);
    // Cuts, then segments and wraps.
    void AppendFormatted(std::string_view text);
    // Cuts the text into pieces at separators, escapes and links and
    // appends them (the markup flag makes every piece markup).
    void AppendSegmented(std::string_view text);
    void AppendSegment(std::string_view segment, bool markup);
    // One piece as it is: a line break before it when it does not fit.
    void AppendPiece(std::string_view segment, bool markup);
    // The box's width less the inner borders, UI units.
    float InnerWidth() const;
    // Where a piece's letters end, UI units.
    float InkWidth(std::string_view piece);
    // Clears the text and appends a source text again, without formatting.
    void Reappend(const std::string& source);

    DialogTextRuns _runs;
    ImageList _background;
    std::string _source;
    TextReplace _replace;
    engine::Color4F _color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string _shown;
    // Virtual units, with fractions.
    float _lineWidth = 0.0f;
    bool _markup = false;
    int32_t _shownCount = 0;
    int32_t _totalCount = 0;
    engine::Vec2 _origin;
};

// The argument of entity event 19 (describe) for the text a tooltip query
// carries: the text's description face; 0 for none.
intptr_t DescriptionArgument(intptr_t dialogText);

// The text's default event worker: a long press on a run opens the chat
// options of that run; the background goes with the dialog.
int32_t DialogTextWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// The text's default show worker: background, runs, debug outline, inside
// the viewport.
void DialogTextShow(DialogItem* item);
