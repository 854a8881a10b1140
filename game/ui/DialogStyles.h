#pragma once

#include "game/ui/FontSet.h"

#include "engine/math/Size.h"
#include "engine/renderer/Types.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

class DialogItem;
class DialogManager;
class ResourceList;

// One candidate picture of a style: a Shaders entry and the size of its
// picture in pixels, measured on first use.
struct StyleImageChoice {
    int32_t entry = 0;
    float w = 0.0f;
    float h = 0.0f;

    // The picture's size; a picture that cannot be had yet is measured
    // again next time, never kept as 0 x 0.
    engine::Size GetSize(const ResourceList& shaders);
};

// Candidates in the order written.
using StyleImageList = std::vector<StyleImageChoice>;

struct ButtonStyle {
    std::optional<FontChoice> fontSet;
    StyleImageList normal;
    StyleImageList active;
    StyleImageList check;
    StyleImageList flash;
    bool hasActiveColor = false;
    engine::Color4F activeColor;
    bool hasColor = false;
    engine::Color4F color;
};

struct ImageStyle {
    StyleImageList sprite;
};

struct TextStyle {
    std::optional<FontChoice> fontSet;
    StyleImageList placeHolder;
    bool hasColor = false;
    engine::Color4F color;
};

struct TextFieldStyle {
    // Resolved by the field itself when it makes its input.
    std::string fontSet;
    StyleImageList placeHolder;
    engine::Color4B placeHolderColor{0, 0, 0, 0};
    engine::Color4B textColor{0, 0, 0, 0};
};

// The named looks of the "Styles" element of ui.xml, one map per kind. A
// layout element takes one by its "Style" attribute; of each image list the
// picture closest in size to the item on screen is chosen, so that one
// style serves every window size.
class DialogStyles {
public:
    // Reads "Buttons", "Images", "Texts" and "TextFields"; a name defined
    // again adds to its image lists and replaces the other values given.
    void Load(const tinyxml2::XMLElement* styles, const DialogManager& manager);

    std::map<std::string, ButtonStyle> buttons;
    std::map<std::string, ImageStyle> images;
    std::map<std::string, TextStyle> texts;
    std::map<std::string, TextFieldStyle> textFields;
};

// Dresses a new item of exactly an image, text, button or text field with
// the named style (a name not defined is an empty style); other classes
// keep their looks.
void ApplyStyle(DialogStyles& styles, DialogItem* item, const std::string& styleName);
// The entry whose picture is closest to the size (|w - W| + |h - H|, the
// first of equals); 0 for an empty list.
int32_t PickClosestImage(const engine::Size& size, StyleImageList& list, const ResourceList& shaders);
