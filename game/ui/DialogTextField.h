#pragma once

#include "game/ui/DialogItem.h"
#include "game/render3d/ImageList.h"

#include "engine/2d/TextFieldDelegate.h"
#include "engine/renderer/Types.h"

#include <cstdint>
#include <string>

namespace engine {
class TextFieldTTF;
} // namespace engine

// The one-line text input of the dialogs (names, passwords, chat, amounts).
// It wraps an engine text field made when the dialog opens and is its
// delegate, so that it can refuse input beyond its length bound. Escape,
// Tab and Enter are reported to the parent; Ctrl+C and Ctrl+V go through
// the system clipboard. The text stays on one line inside the field: a text
// longer than the field scrolls.
//
// EngLang asked Windows for the English keyboard layout; the window
// library delivers the typed characters whatever the layout, so here the
// layout is left alone.
class DialogTextField : public DialogItem, public engine::TextFieldDelegate {
public:
    static constexpr int32_t kMaxLength = 2048;
    static constexpr uint32_t kHookEnter = 0x75000001;

    explicit DialogTextField(DialogManager& manager);
    ~DialogTextField() override;

    void Invalidate() override;
    uint32_t GetType() const override;
    void Load(const tinyxml2::XMLElement* element) override;
    DialogTextField* AsTextField() override { return this; }

    // Makes the engine field (again) from the font set, the placeholder and
    // the colours; without a usable font there is none, and the text
    // operations do nothing.
    void CreateInput();
    // Lets the engine field and the background go.
    void ReleaseInput();
    // Empty without an engine field.
    std::string GetText() const;
    void SetText(const std::string& text);
    void ClearText();
    engine::TextFieldTTF* GetInput() const { return _input; }
    // Puts the engine field in the item: by the alignment while the text
    // fits, else scrolled so that the shown cursor stays in the field.
    void PlaceInput();
    // How far the text is scrolled to the left, window pixels.
    float GetScroll() const { return _scroll; }
    ImageList& GetBackground() { return _background; }

    // engine::TextFieldDelegate: true refuses.
    bool onTextFieldAttachWithIME(engine::TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(engine::TextFieldTTF* sender) override;
    // A line feed is refused, and so is a text that would bring the field
    // to MaxLength characters.
    bool onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, size_t length) override;
    bool onTextFieldDeleteBackward(engine::TextFieldTTF* sender, const char* deletedText, size_t length) override;
    bool onVisit(engine::TextFieldTTF* sender, engine::Renderer* renderer, const engine::Mat4& transform,
                 uint32_t flags) override;

    std::string fontSet;
    // Sprite names of the background.
    std::string sprite;
    std::string placeHolderKey;
    // Set only by styles: without one the text is transparent.
    engine::Color4B placeHolderColor{0, 0, 0, 0};
    engine::Color4B textColor{0, 0, 0, 0};
    bool secure = false;
    bool engLang = false;
    int32_t maxLength = kMaxLength;
    // The engine's: 0 left, 1 centre, 2 right; 0 top, 1 centre, 2 bottom.
    int32_t align = 1;
    int32_t vAlign = 1;

private:
    // How far inside the field a scrolled cursor stays, window pixels.
    static constexpr float kScrollMargin = 8.0f;

    engine::TextFieldTTF* _input = nullptr;
    float _scroll = 0.0f;
    ImageList _background;
};

// The field's default workers: the engine field from opening to closing,
// focus, the reported keys and the clipboard; drawing; the cursor's blink.
int32_t DialogTextFieldWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
void DialogTextFieldShow(DialogItem* item);
void DialogTextFieldLoop(DialogItem* item);
