/*
 * Gives text receivers their registration with the shared dispatcher and a do-nothing default for
 * every callback. Construction registers the receiver and destruction unregisters it. Attach and
 * detach go through the dispatcher. The can-callbacks return false, so attaching or detaching
 * succeeds only for a subclass that overrides them.
 */
#include "engine/base/IMEDelegate.h"

#include "engine/base/IMEDispatcher.h"

namespace engine {

IMEDelegate::IMEDelegate()
{
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate()
{
    IMEDispatcher::forgetDelegate(this);
}

bool IMEDelegate::attachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

bool IMEDelegate::canAttachWithIME()
{
    return false;
}

void IMEDelegate::didAttachWithIME()
{
}

bool IMEDelegate::canDetachWithIME()
{
    return false;
}

void IMEDelegate::didDetachWithIME()
{
}

void IMEDelegate::insertText(const char* /*text*/, size_t /*length*/)
{
}

void IMEDelegate::deleteBackward()
{
}

void IMEDelegate::controlKey(EventKeyboard::KeyCode /*keyCode*/)
{
}

const std::string& IMEDelegate::getContentText()
{
    // The function-local static gives callers a reference that stays valid after the call returns.
    static const std::string empty;
    return empty;
}

void IMEDelegate::keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/)
{
}

void IMEDelegate::keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/)
{
}

void IMEDelegate::keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/)
{
}

void IMEDelegate::keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/)
{
}

} // namespace engine
