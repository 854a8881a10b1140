#pragma once

#include "engine/renderer/Types.h"

#include <cstddef>
#include <string>
#include <string_view>

// The text an entity writes its tooltip description into. It is a dialog's
// text item, which sits above the model in the folder ladder and shows the
// model this face of itself: entity event 19 carries a pointer to it.
class DescriptionText {
public:
    // Appends an escape of the colour.
    virtual void AppendColor(const engine::Color4F& color) = 0;
    virtual void AppendNewLine() = 0;
    // A text that is not the program's, shown as it is.
    virtual void AppendReadyText(std::string_view text) = 0;
    // Lines are the pieces between line breaks.
    virtual size_t GetLineCount() const = 0;
    virtual void DeleteLine(size_t index) = 0;
    // The markup as appended.
    virtual const std::string& GetSourceText() const = 0;
    // Switches replacing off.
    virtual void ClearReplace() = 0;
    // The localised text of the key; the key itself where none is loaded.
    virtual std::string Localized(const char* key) const = 0;

protected:
    ~DescriptionText() = default;
};
