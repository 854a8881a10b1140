#pragma once

#include "engine/math/Size.h"

#include <cstdint>
#include <string>

namespace engine {
class Label;
} // namespace engine

class ToolkitDialogs;

// One engine text label in a font of the user interface, anchored at its
// top-left corner and placed in window coordinates (origin top left).
class TextLabel {
public:
    TextLabel() = default;
    ~TextLabel();

    TextLabel(const TextLabel&) = delete;
    TextLabel& operator=(const TextLabel&) = delete;

    // Replaces the label with one of empty text in the font file at the
    // integer part of scale x size, its atlas unfiltered and without shadow
    // or outline. False, without a label, when the font does not load.
    bool Create(int32_t fontSize, const std::string& fontFile, float interfaceScale = 1.0f);
    // The same in the font and size the dialog manager's font set of the
    // key gives for the window, at its scale.
    bool Create(const std::string& fontKey, const ToolkitDialogs& dialogs);
    void Release();

    void SetPosition(float x, float y);
    // Alpha, red, green and blue, each 0 to 1.
    void SetColor(float alpha, float red, float green, float blue);
    void SetText(const std::string& text);
    // The content size; (0, 0) without a label.
    engine::Size GetSize() const;

    engine::Label* GetLabel() const { return _label; }

private:
    engine::Label* _label = nullptr;
};
