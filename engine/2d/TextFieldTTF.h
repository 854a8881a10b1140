#pragma once

#include "engine/2d/Label.h"
#include "engine/base/IMEDelegate.h"
#include "engine/math/Size.h"
#include "engine/renderer/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Camera;
class TextFieldDelegate;

// A label the user types into while it is the attached text receiver. It
// shows a grey placeholder while empty, can mask its text for passwords and,
// with the cursor enabled, edits at a blinking cursor that the editing keys
// and clicks move. Each edit is first offered to the delegate, which may
// refuse it. Main thread only.
class TextFieldTTF : public Label, public IMEDelegate {
public:
    // Autoreleased, or null. A fontName naming an existing TrueType file
    // makes a TrueType field (with the cursor on); anything else is taken as
    // a system font.
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                  TextHAlignment alignment, const std::string& fontName,
                                                  float fontSize);

    ~TextFieldTTF() override;

    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                             const std::string& fontName, float fontSize);
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    // Blinks the cursor.
    void update(float delta) override;
    void setTextColor(const Color4B& color) override;

    // The typed text, not what is shown (bullets, cursor or placeholder).
    void setString(const std::string& text) override;
    const std::string& getString() const override;

    virtual const Color4B& getColorSpaceHolder();
    virtual void setColorSpaceHolder(const Color4B& color);
    virtual void setColorSpaceHolder(const Color3B& color);
    // As if typed.
    virtual void appendString(const std::string& text);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const;
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry() const;

    // Also switch an on-screen keyboard (there is none on the desktop).
    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override;
    void didAttachWithIME() override;
    bool canDetachWithIME() override;
    void didDetachWithIME() override;
    // Typed text; a line feed ends the input unless the delegate keeps it.
    void insertText(const char* text, size_t length) override;
    // Removes the character before the cursor (the last one without cursor).
    void deleteBackward() override;
    // Escape, home, end, the arrows and delete; only with the cursor on.
    void controlKey(EventKeyboard::KeyCode keyCode) override;
    const std::string& getContentText() override;

    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }

    // Characters of the typed text.
    int getCharCount() const { return _charCount; }
    // The field is the attached text receiver (the cursor shows).
    bool isAttachedWithIME() const { return _isAttachWithIME; }

    // Switching it on puts the cursor after the text.
    void setCursorEnabled(bool enabled);
    bool isCursorEnabled() const { return _cursorEnabled; }
    // In characters; ignored beyond the text. Restarts the blink.
    void setCursorPosition(int position);
    int getCursorPosition() const { return _cursorPosition; }
    // Places the cursor at the letter under a window point.
    void setCursorFromPoint(const Vec2& point, Camera* camera);
    void updateCursorDisplayText();

protected:
    TextFieldTTF();

private:
    // Puts the cursor's two bytes into the shown text.
    void insertCursor(std::string& shown);

    TextFieldDelegate* _delegate = nullptr;
    int _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder{127, 127, 127, 255};
    Color4B _colorText{255, 255, 255, 255};
    bool _secureTextEntry = false;
    bool _cursorEnabled = false;
    int _cursorPosition = 0;
    char _cursorChar = '|';
    // At or above 0 the cursor is visible.
    float _cursorShowingTime = 0.0f;
    bool _isAttachWithIME = false;
};

} // namespace engine
