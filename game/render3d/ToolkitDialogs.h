#pragma once

#include "engine/math/Rect.h"

#include <cstdint>
#include <string>

// What the 3D toolkit reads of the dialog manager, which sits above it in
// the folder ladder and shows the toolkit this face of itself.
class ToolkitDialogs {
public:
    // The interface's scale: the window's height over 600.
    virtual float GetScale() const = 0;
    // A rectangle of the 800 x 600 interface space in window coordinates.
    virtual engine::Rect UiRectToScreen(float x, float y, float width, float height) const = 0;
    // The font file and size of a font set ("small", ...) for the window's
    // class of height; false when its font is not in the font list.
    virtual bool GetFontOfSet(const std::string& setName, std::string& fontFile, int32_t& fontSize) const = 0;
    // The localised text of the key (the key itself without one).
    virtual std::string Localized(const std::string& key) const = 0;

protected:
    ~ToolkitDialogs() = default;
};
