#pragma once

#include "engine/2d/TextFieldDelegate.h"
#include "engine/2d/TextFieldTTF.h"
#include "engine/base/Utf8Chars.h"

#include <string>
#include <vector>

namespace engine::testing {

// Answers as told and writes down what the field asked.
class RecordingTextFieldDelegate : public TextFieldDelegate {
public:
    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseInsert = false;
    bool keepOnLineEnd = false;
    bool refuseDelete = false;
    bool hide = false;

    std::vector<std::string> inserted;
    std::vector<std::string> deleted;
    int visits = 0;

    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return refuseDetach; }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override
    {
        inserted.emplace_back(text, length);
        return inserted.back() == "\n" ? keepOnLineEnd : refuseInsert;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t length) override
    {
        deleted.emplace_back(text, length);
        return refuseDelete;
    }
    bool onVisit(TextFieldTTF*, Renderer*, const Mat4&, uint32_t) override
    {
        ++visits;
        return hide;
    }
};

// Answers as the game's dialog text field does: a line end keeps the field
// attached, and an insertion is refused as a whole when the characters held
// and the new ones together reach the maximum length.
class MaxLengthTextFieldDelegate : public TextFieldDelegate {
public:
    explicit MaxLengthTextFieldDelegate(size_t maxLength)
        : _maxLength(maxLength)
    {
    }

    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) override
    {
        const std::string typed(text, length);
        if (typed == "\n")
            return true;
        return Utf8Chars(sender->getString()).size() + Utf8Chars(typed).size() >= _maxLength;
    }

private:
    size_t _maxLength;
};

} // namespace engine::testing
