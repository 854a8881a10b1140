#pragma once

#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/renderer/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Label;
} // namespace engine

// The font a text's labels are made with: a TrueType file and a pixel size.
struct TextFont {
    std::string file;
    int32_t pixelSize = 0;

    bool IsUsable() const { return !file.empty() && pixelSize > 0; }
    bool operator==(const TextFont&) const = default;
};

// A piece of text measured in its font, pixels: how wide its letters are
// drawn, and how far the pen moves past it, blanks at its end included.
struct PieceSize {
    float inkWidth = 0.0f;
    float advance = 0.0f;
    float height = 0.0f;
};

// A text laid out as runs: one engine label per piece of one colour on one
// line, placed by a pen that moves right along the line and down at a line
// break. Labels are costly to make and to fill, so a new layout in the same
// font takes the labels of the last one (a piece the label that shows its
// text, when one does) and a few spare ones, and one measuring label serves
// every measurement of appended pieces.
class DialogTextRuns {
public:
    // Colours pushed on top of the base colour; a push beyond replaces the top.
    static constexpr size_t kColorStackDepth = 64;

    DialogTextRuns() = default;
    ~DialogTextRuns();

    DialogTextRuns(const DialogTextRuns&) = delete;
    DialogTextRuns& operator=(const DialogTextRuns&) = delete;

    // Lays the shown text out from the pen at (0, 0) (pixels, y downward),
    // lines lineStep pixels apart, in the base colour. The extent is the union
    // of the labels' boxes with (0, 0); scale turns it into UI units.
    void Build(std::string_view shown, const engine::Color4F& base, const TextFont& font, float lineStep,
               float scale);
    // Puts every run at the window point of the text's top-left corner plus
    // its pen position (window pixels, origin top left).
    void Place(const engine::Vec2& windowOrigin);
    // Visits every run label with the director's renderer.
    void Draw() const;
    // The first run whose box holds a window point (origin top left); -1
    // when none does.
    int32_t HitTest(const engine::Vec2& windowPoint) const;
    // A piece's size in the font; all 0 without a usable font.
    PieceSize Measure(std::string_view piece, const TextFont& font);
    // Releases every label, the measuring one included.
    void Release();

    bool Empty() const { return _runs.empty(); }
    size_t GetRunCount() const { return _runs.size(); }
    // The label of a run (null out of range) and its text.
    engine::Label* GetRunLabel(size_t index) const;
    std::string GetRunText(size_t index) const;
    // Where the pen put the run, relative to the text's corner (pixels).
    engine::Vec2 GetRunOffset(size_t index) const;
    // The extent in pixels and in UI units.
    const engine::Size& GetExtent() const { return _extent; }
    const engine::Size& GetExtentUi() const { return _extentUi; }

    // Labels made by every text since the program started (they are costly).
    static uint64_t LabelsCreated();

private:
    struct Run {
        engine::Label* label = nullptr;
        engine::Vec2 pen;
    };
    // A piece of one colour on one line, before it has a label.
    struct Piece {
        std::string text;
        engine::Color4F color;
        int32_t line = 0;
    };
    // Unused labels kept for the next layout at most.
    static constexpr size_t kSpareLabels = 16;

    // Cuts the shown text into its pieces.
    void Cut(std::string_view shown, const engine::Color4F& base);
    void AddRun(engine::Label* label, const std::string& text, const engine::Color4F& color, engine::Vec2& pen);
    void ReleaseKept();

    std::vector<Run> _runs;
    // Labels of the last layout not in use, waiting to be taken again.
    std::vector<engine::Label*> _kept;
    std::vector<Piece> _pieces;
    TextFont _builtFont;
    engine::Label* _measure = nullptr;
    TextFont _measureFont;
    engine::Size _extent;
    engine::Size _extentUi;
};
