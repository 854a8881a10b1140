/*
 * Keeps each open box's echo data in a heap QuestionState on the root's userPointer: it is created
 * on open from the MessageBoxData passed as the event's a and deleted on closing. Yes and No are
 * recognised by their id offset from the box and send the saved script id and values back with the
 * answer. All other events end in the default worker.
 */
#include "game/client/RequestSenders.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/MessageBoxData.h"

#include <cstdint>

// The notice and question boxes of the server's scripts (NotifyMsg* and
// QuestionMsg*, opened by MessageBoxData::Show in the size their text
// needs). The texts are the server's: shown as they stand. A question's
// Yes and No send the answer; the layout's buttons close the box.

namespace {

// Offsets of the Yes and No buttons' ids from the box's own id.
constexpr int32_t kYes = 10;
constexpr int32_t kNo = 11;

// What the answer echoes back.
struct QuestionState {
    int32_t kind = MessageBoxData::kNotice;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t scriptId = 0;
};

// Null before the box opens and after it closes.
QuestionState* stateOfQuestionBox(DialogItem* root)
{
    return static_cast<QuestionState*>(root->userPointer);
}

void showReadyQuestionBox(DialogItem* item, const std::string& text)
{
    if (DialogText* shown = item ? item->AsText() : nullptr) {
        shown->SetReadyText(text);
        shown->Relayout();
    }
}

void openedQuestionBox(DialogItem* root, const MessageBoxData* box)
{
    // Any earlier state is deleted first, so reopening leaks nothing. Without box data the fresh
    // state keeps its defaults and no text is shown.
    delete stateOfQuestionBox(root);
    auto* s = new QuestionState;
    root->userPointer = s;
    if (!box)
        return;
    s->kind = box->kind;
    s->valueA = box->valueA;
    s->valueB = box->valueB;
    s->scriptId = box->scriptId;

    DialogItem* menu = FindNamedChild(root, "Menu");
    // A layout has either a Msg text or a MsgList; the list form takes the whole text as one row.
    if (DialogItem* message = FindNamedChild(menu, "Msg")) {
        showReadyQuestionBox(message, box->text);
    } else if (auto* list = dynamic_cast<DialogList*>(FindNamedChild(menu, "MsgList"))) {
        list->Clear();
        list->AddRow(box->text, 0, false);
        list->Relayout();
    }
    showReadyQuestionBox(FindNamedChild(root, "Title"), box->title);
    root->manager->BringToFront(root->id);
}

void answer(const QuestionState& s, bool yes)
{
    SendScriptAnswer(static_cast<uint32_t>(s.scriptId), static_cast<uint32_t>(s.valueA),
                     static_cast<uint32_t>(s.valueB), yes);
}

} // namespace

int32_t Menu_QuestionMsg(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        openedQuestionBox(item, reinterpret_cast<const MessageBoxData*>(a));
        break;
    case kEventClosing:
        delete stateOfQuestionBox(item);
        item->userPointer = nullptr;
        break;
    case kEventReport:
        // A left press anywhere in the box raises it above the other dialogs.
        if (a == kEventLeftDown)
            item->manager->BringToFront(item->id);
        if (a == kReportButtonClicked) {
            QuestionState* s = stateOfQuestionBox(item);
            // Only the Yes and No buttons are handled here; any other button report goes to the
            // default worker.
            if (s && (p == item->id + kYes || p == item->id + kNo)) {
                answer(*s, p == item->id + kYes);
                return kHandled;
            }
        }
        break;
    case kEventKeyDown:
        // Keys other than Escape are passed to the game and consumed, while Escape reaches the
        // default worker.
        if (a != kDialogKeyEscape) {
            PassKeyToGame(*item->manager, a);
            return kHandled;
        }
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
