/*
 * Reads named dialog styles from XML and applies them to items. Load fills four maps, for buttons,
 * images, texts and text fields, from the Style elements of their groups. Image lists hold shader
 * entry numbers. ApplyStyle looks up a style by the item's exact type and the style name. For each
 * image list it picks the entry whose picture size is closest to the item's scaled size. Picture
 * sizes are measured from the sprite sheet on first use and cached in the choice.
 */
#include "game/ui/DialogStyles.h"

#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/ui/XmlAttributes.h"
#include "game/render3d/ResourceList.h"
#include "game/render3d/SpriteSheetManager.h"

#include "engine/2d/Sprite.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Shaders entries separated by blanks; numbers outside the list are dropped.
void readImageList(const tinyxml2::XMLElement* style, const char* name, int32_t shaderCount, StyleImageList& list)
{
    const char* text = style->Attribute(name);
    if (!text)
        return;
    // Skips any character that does not start a number. Example: "3 x 7 99 -2" with 10 shaders
    // keeps 3 and 7.
    const char* at = text;
    while (*at) {
        char* end = nullptr;
        const long entry = std::strtol(at, &end, 10);
        if (end == at) {
            ++at;
            continue;
        }
        at = end;
        if (entry >= 1 && entry <= shaderCount)
            list.push_back(StyleImageChoice{static_cast<int32_t>(entry)});
    }
}

// "A R G B", each 0 to 255; the values not given are 0.
bool readArgb(const tinyxml2::XMLElement* style, const char* name, float (&argb)[4])
{
    const char* text = style->Attribute(name);
    if (!text)
        return false;
    // Zeroed first, so "255 10" gives A 255, R 10, G 0, B 0.
    std::fill(std::begin(argb), std::end(argb), 0.0f);
    ReadFloatList(text, argb, 4);
    return true;
}

bool readColor(const tinyxml2::XMLElement* style, const char* name, engine::Color4F& color)
{
    float argb[4];
    if (!readArgb(style, name, argb))
        return false;
    // Reorders ARGB into the engine's RGBA and divides by 255, without clamping.
    color = engine::Color4F(argb[1] / 255.0f, argb[2] / 255.0f, argb[3] / 255.0f, argb[0] / 255.0f);
    return true;
}

void readByteColor(const tinyxml2::XMLElement* style, const char* name, engine::Color4B& color)
{
    float argb[4];
    if (!readArgb(style, name, argb))
        return;
    // Bytes are clamped to 0..255 before conversion.
    auto byte = [](float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); };
    color = engine::Color4B(byte(argb[1]), byte(argb[2]), byte(argb[3]), byte(argb[0]));
}

void readFontSet(const tinyxml2::XMLElement* style, const DialogManager& manager, std::optional<FontChoice>& font)
{
    // Only a present attribute overwrites the font set.
    if (const char* setName = style->Attribute("FontSet"))
        font = manager.GetFontSet(setName);
}

template <typename Record, typename Read>
void readKind(const tinyxml2::XMLElement* styles, const char* kind, std::map<std::string, Record>& records,
              const Read& read)
{
    // A missing group reads nothing.
    const tinyxml2::XMLElement* group = styles->FirstChildElement(kind);
    for (const tinyxml2::XMLElement* style = group ? group->FirstChildElement("Style") : nullptr; style;
         style = style->NextSiblingElement("Style")) {
        // The operator[] call creates the record or reuses it, so a repeated name lays later
        // attributes over earlier ones.
        if (const char* styleName = style->Attribute("Name"))
            read(*style, records[styleName]);
    }
}

// The record of the name, or the caller's empty one: an undefined name is
// applied as an empty style.
template <typename Record>
Record& findStyle(std::map<std::string, Record>& records, const std::string& styleName, Record& empty)
{
    // Returns a reference into the map or to the caller's local record; the caller must not keep
    // it.
    auto found = records.find(styleName);
    return found == records.end() ? empty : found->second;
}

// The font set of a text or button style, laid out again when the text
// already shows something.
void applyFont(DialogText& text, const std::optional<FontChoice>& font)
{
    // Without a font set the text keeps its font.
    if (!font)
        return;
    text.SetFont(font->font, font->size);
    // Text already laid out is laid out again in the new font.
    if (text.GetCharCount(false) != 0)
        text.Relayout();
}

} // namespace

engine::Size StyleImageChoice::GetSize(const ResourceList& shaders)
{
    // A zero size means not yet measured. A missing name or sprite leaves it zero, and it is tried
    // again on the next call.
    if (w == 0.0f && h == 0.0f) {
        if (const char* name = shaders.GetName(entry)) {
            if (engine::Sprite* sprite = SpriteSheetManager::GetInstance()->CreateSprite(name)) {
                const engine::Size& size = sprite->getContentSize();
                w = size.width;
                h = size.height;
            }
        }
    }
    return engine::Size(w, h);
}

void DialogStyles::Load(const tinyxml2::XMLElement* styles, const DialogManager& manager)
{
    if (!styles)
        return;
    // Entries in image lists are bounded by this count.
    const int32_t shaders = manager.GetShaders().Size();
    readKind(styles, "Buttons", buttons, [&](const tinyxml2::XMLElement& style, ButtonStyle& record) {
        readImageList(&style, "Normal", shaders, record.normal);
        readImageList(&style, "Active", shaders, record.active);
        readImageList(&style, "Check", shaders, record.check);
        readImageList(&style, "Flash", shaders, record.flash);
        // readColor runs first, so its result is always read; the OR keeps a colour flag set by an
        // earlier Style of the same name.
        record.hasColor = readColor(&style, "ColorARGB", record.color) || record.hasColor;
        record.hasActiveColor = readColor(&style, "ActiveColorARGB", record.activeColor) || record.hasActiveColor;
        readFontSet(&style, manager, record.fontSet);
    });
    readKind(styles, "Images", images, [&](const tinyxml2::XMLElement& style, ImageStyle& record) {
        readImageList(&style, "Sprite", shaders, record.sprite);
    });
    readKind(styles, "Texts", texts, [&](const tinyxml2::XMLElement& style, TextStyle& record) {
        readImageList(&style, "PlaceHolder", shaders, record.placeHolder);
        record.hasColor = readColor(&style, "ColorARGB", record.color) || record.hasColor;
        readFontSet(&style, manager, record.fontSet);
    });
    readKind(styles, "TextFields", textFields, [&](const tinyxml2::XMLElement& style, TextFieldStyle& record) {
        readImageList(&style, "PlaceHolder", shaders, record.placeHolder);
        readByteColor(&style, "ColorARGB", record.textColor);
        readByteColor(&style, "ColorHolderARGB", record.placeHolderColor);
        // Text fields keep the font set's name as text rather than resolving it through the
        // manager.
        if (const char* setName = style.Attribute("FontSet"))
            record.fontSet = setName;
    });
}

int32_t PickClosestImage(const engine::Size& size, StyleImageList& list, const ResourceList& shaders)
{
    // best 0 means nothing picked yet; an empty list returns 0.
    int32_t best = 0;
    int64_t bestDistance = 0;
    for (StyleImageChoice& choice : list) {
        const engine::Size picture = choice.GetSize(shaders);
        // The distance is the sum of width and height differences, truncated. Example: item 100x40
        // against 96x40 (distance 4) and 128x32 (distance 36) picks the first. Ties keep the
        // earlier entry.
        const auto distance = static_cast<int64_t>(std::fabs(picture.width - size.width)
                                                   + std::fabs(picture.height - size.height));
        if (best == 0 || distance < bestDistance) {
            best = choice.entry;
            bestDistance = distance;
        }
    }
    return best;
}

void ApplyStyle(DialogStyles& styles, DialogItem* item, const std::string& styleName)
{
    DialogManager& manager = *item->manager;
    const ResourceList& shaders = manager.GetShaders();
    const float scale = manager.GetScale();
    // Item units times the manager's scale, the same units picture sizes are compared in.
    const engine::Size size(static_cast<float>(item->w) * scale, static_cast<float>(item->h) * scale);
    auto pick = [&](StyleImageList& list) { return PickClosestImage(size, list, shaders); };

    // Exact classes only: sliders are buttons, lists texts, progress bars
    // images, and none of them takes a style.
    switch (item->GetType()) {
    case DialogItem::kKindImage: {
        ImageStyle empty;
        ImageStyle& style = findStyle(styles.images, styleName, empty);
        // Always sets the shader, so an undefined style name or an empty Sprite list sets entry 0.
        item->AsImage()->SetShader(pick(style.sprite));
        break;
    }
    case DialogItem::kKindText: {
        TextStyle empty;
        TextStyle& style = findStyle(styles.texts, styleName, empty);
        DialogText* text = item->AsText();
        // Text and button styles change only what they define.
        if (style.hasColor)
            text->SetColor(style.color);
        if (!style.placeHolder.empty())
            text->SetBackground(pick(style.placeHolder));
        applyFont(*text, style.fontSet);
        break;
    }
    case DialogItem::kKindButton: {
        ButtonStyle empty;
        ButtonStyle& style = findStyle(styles.buttons, styleName, empty);
        DialogButton* button = item->AsButton();
        if (style.hasColor)
            button->SetColor(style.color);
        if (style.hasActiveColor)
            button->SetActiveColor(style.activeColor);
        if (!style.normal.empty())
            button->SetNormalImage(pick(style.normal));
        if (!style.active.empty())
            button->SetActiveImage(pick(style.active));
        if (!style.check.empty())
            button->SetCheckImage(pick(style.check));
        if (!style.flash.empty())
            button->SetFlashImage(pick(style.flash));
        applyFont(*button, style.fontSet);
        break;
    }
    case DialogItem::kKindTextField: {
        TextFieldStyle empty;
        TextFieldStyle& style = findStyle(styles.textFields, styleName, empty);
        DialogTextField* field = item->AsTextField();
        if (!style.placeHolder.empty()) {
            // An entry with no name leaves the field's sprite as it was.
            if (const char* names = shaders.GetName(pick(style.placeHolder)))
                field->sprite = names;
        }
        // These are overwritten even from an empty style, resetting them to the record's defaults.
        field->fontSet = style.fontSet;
        field->textColor = style.textColor;
        field->placeHolderColor = style.placeHolderColor;
        break;
    }
    default:
        break;
    }
}
