/*
 * Gives every delegate hook a default answer of false, so a subclass that overrides only some of
 * them leaves the field free to attach, detach, take text, delete and draw in every other case.
 */
#include "engine/2d/TextFieldDelegate.h"

namespace engine {

TextFieldDelegate::~TextFieldDelegate() = default;

bool TextFieldDelegate::onTextFieldAttachWithIME(TextFieldTTF* /*sender*/)
{
    return false;
}

bool TextFieldDelegate::onTextFieldDetachWithIME(TextFieldTTF* /*sender*/)
{
    return false;
}

bool TextFieldDelegate::onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*length*/)
{
    return false;
}

bool TextFieldDelegate::onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*deletedText*/,
                                                  size_t /*length*/)
{
    return false;
}

bool TextFieldDelegate::onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                                uint32_t /*flags*/)
{
    return false;
}

} // namespace engine
