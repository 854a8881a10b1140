#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class Mat4;
class Renderer;
class TextFieldTTF;

// Offered every edit of a text field before it happens. Each answer true
// refuses the action; the defaults allow everything. The field does not own
// its delegate.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate();

    // True keeps the field from taking the keyboard.
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender);
    // True keeps the field attached.
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender);
    // text is UTF-8 and not zero-terminated; length is in bytes. Asked once
    // more with "\n" when a line end was typed: true then keeps the field
    // attached.
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length);
    // deletedText is the character a backspace would remove.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText, size_t length);
    // True hides the field for this visit.
    virtual bool onVisit(TextFieldTTF* sender, Renderer* renderer, const Mat4& transform, uint32_t flags);
};

} // namespace engine
