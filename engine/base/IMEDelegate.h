#pragma once

#include "engine/base/EventKeyboard.h"

#include <cstddef>
#include <string>

namespace engine {

// What an on-screen keyboard reports when it moves. The desktop has none, so
// nothing fills it; it only keeps the receiver interface complete.
struct IMEKeyboardNotificationInfo {
};

// A receiver of typed text and editing keys. It joins the dispatcher when
// constructed and leaves it when destroyed; at most one receiver is attached
// at a time.
class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Asks the dispatcher to make this receiver the attached one.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME();
    virtual void didAttachWithIME();
    virtual bool canDetachWithIME();
    virtual void didDetachWithIME();

    // text is UTF-8 and not zero-terminated; length is in bytes.
    virtual void insertText(const char* text, size_t length);
    virtual void deleteBackward();
    virtual void controlKey(EventKeyboard::KeyCode keyCode);
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info);
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info);
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info);
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info);

protected:
    IMEDelegate();
};

} // namespace engine
