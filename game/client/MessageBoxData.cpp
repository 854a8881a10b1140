/*
 * Opens a server message box in a dialog of a size that suits its text. A hidden, word-wrapped
 * text owned by the manager is laid out first in the small box's area and then in the middle box's
 * area, and the first area in which the text's height fits picks the dialog. The record's own
 * address becomes the dialog's parameter.
 */
#include "game/client/MessageBoxData.h"

#include "game/client/Client.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"

const char* MessageBoxData::ChooseDialog(int32_t kind, const LayOut& layOut)
{
    if (kind != kNotice && kind != kQuestion)
        return nullptr;
    const bool question = kind == kQuestion;
    // Whole units decide: a text 60.9 high still fits the small box.
    if (static_cast<int32_t>(layOut(kSmallWidth, kSmallHeight)) <= kSmallHeight)
        return question ? "QuestionMsgSmall" : "NotifyMsgSmall";
    // Unlike the small test, this comparison uses the float height as it is, so a height of 125.4
    // does not fit and falls through to Big.
    if (layOut(kMiddleWidth, kMiddleHeight) <= static_cast<float>(kMiddleHeight))
        return question ? "QuestionMsgMiddle" : "NotifyMsgMiddle";
    return question ? "QuestionMsgBig" : "NotifyMsgBig";
}

void MessageBoxData::Show() const
{
    if (GlobalClient)
        ShowIn(GlobalClient->dialogManager);
}

bool MessageBoxData::ShowIn(DialogManager& manager) const
{
    // A text of the manager's that is never shown, only laid out to measure.
    DialogText measure(manager);
    measure.wordWrap = true;
    measure.SetFont(kFontIndex, kFontSize);
    const char* dialog = ChooseDialog(kind, [&](int32_t width, int32_t height) {
        measure.w = width;
        measure.h = height;
        measure.SetReadyText(text);
        measure.Relayout();
        return measure.GetTextExtent().height;
    });
    // No dialog is opened for an unknown kind; otherwise the manager's answer decides the result.
    return dialog && manager.OpenDialog(dialog, reinterpret_cast<intptr_t>(this));
}
