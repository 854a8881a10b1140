/*
 * Runs the chat history viewer dialog through the shared MenuDataHistoryChatMain state. Open finds
 * the dialog's items by name, hooks the channel and action buttons, and shows the channel left
 * from the last visit. Close empties that state but keeps the shown channel. Every hook looks up
 * the open viewer again when it runs, so a click after closing does nothing. HistoryChatAddLine
 * appends each newly stored line to the open list row by row, and falls back to a full refill when
 * the row count and the line count don't match. The worker handles the wheel, Ctrl+C, tooltips and
 * key passing.
 */
#include "game/screens/HistoryChat.h"

#include "game/client/Client.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/HudChat.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/MenuDataHistoryChatMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/ChatHistory.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/TextMarkup.h"

#include "engine/base/EventKeyboard.h"
#include "engine/platform/GLViewImpl.h"

#include <string>
#include <vector>

using DlgWrk::MenuDataHistoryChatMain;

namespace {

using HistoryChatKeyCode = engine::EventKeyboard::KeyCode;
// Compared with the key-down event's key parameter in the worker, to catch Ctrl+C.
constexpr int32_t kKeyC = static_cast<int32_t>(HistoryChatKeyCode::KEY_C);
// The key state's codes for either Ctrl and either Alt key.
constexpr int32_t kHistoryChatKeyCtrl = static_cast<int32_t>(HistoryChatKeyCode::KEY_LEFT_CTRL);
constexpr int32_t kHistoryChatKeyAlt = static_cast<int32_t>(HistoryChatKeyCode::KEY_LEFT_ALT);

// Returns the shared state only while its root item is live. Close clears root, so hooks and
// HistoryChatAddLine find nothing once the viewer is closed.
MenuDataHistoryChatMain* OpenViewer()
{
    MenuDataHistoryChatMain* s = DlgWrk::MenuDataHistoryChatMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

// Null until the client exists. Every caller checks for this before touching the history.
ChatHistory* TheHistory()
{
    return GlobalClient ? &GlobalClient->interface.chatHistory : nullptr;
}

// The stored item pointers can outlive their items, so each use re-checks that the item is live
// and of the expected kind, and gets null otherwise.
DialogList* AsList(DialogItem* item)
{
    return item && item->IsLive() && item->GetType() == DialogItem::kKindList ? static_cast<DialogList*>(item)
                                                                               : nullptr;
}

DialogSlider* AsSlider(DialogItem* item)
{
    return item && item->IsLive() && item->GetType() == DialogItem::kKindSlider ? static_cast<DialogSlider*>(item)
                                                                                 : nullptr;
}

DialogButton* AsHistoryChatButton(DialogItem* item)
{
    return item && item->IsLive() ? item->AsButton() : nullptr;
}

// Keeps the HUD's open-history button in step with the viewer: checked on Open and cleared on
// Close. Nothing happens when the HUD dialog is not live.
void CheckHudHistoryButton(bool checked)
{
    const DlgWrk::MenuDataGameMain* hud = DlgWrk::MenuDataGameMainInstance;
    DialogButton* button = hud && hud->gameDialog && hud->gameDialog->IsLive() ? AsHistoryChatButton(hud->items.openHistory)
                                                                               : nullptr;
    if (button && checked)
        button->SetChecked();
    else if (button)
        button->ClearChecked();
}

// The selected row's text without markup; empty without a selection.
std::string SelectedText(const MenuDataHistoryChatMain& s)
{
    const DialogList* list = AsList(s.messageList);
    return list && list->GetSelected() >= 0 ? StripTextMarkup(list->GetRowText(list->GetSelected())) : std::string();
}

// The selected row's position in the shown channel; -1 without a
// selection or when the row names no line of the channel (any more).
int32_t SelectedPosition(const MenuDataHistoryChatMain& s)
{
    const DialogList* list = AsList(s.messageList);
    const ChatHistory* history = TheHistory();
    // The selected index is range-checked before it is used to index rows.
    if (!list || !history || list->GetSelected() < 0 || list->GetSelected() >= list->GetRowCount())
        return -1;
    // A row's value holds its line's position in the channel. HistoryChatAddLine gives a new row
    // the value count - 1.
    const int32_t position = list->rows[static_cast<size_t>(list->GetSelected())].value;
    const size_t count = history->GetLines(s.shownChannel).size();
    // Checked against the current line count, because lines can be removed or the channel cleared
    // after the list was filled.
    return position >= 0 && static_cast<size_t>(position) < count ? position : -1;
}

// The list shows the shown channel's lines again, the newest in view.
void Refill(MenuDataHistoryChatMain& s)
{
    DialogList* list = AsList(s.messageList);
    ChatHistory* history = TheHistory();
    if (!list || !history)
        return;
    history->FillList(list, s.shownChannel);
    list->Relayout();
    if (DialogSlider* slider = AsSlider(s.slider))
        slider->SetPosition(1.0f);
}

// The channel is the button's id offset from FlagsChannel. Worked example: FlagsChannel id 40 and
// clicked id 43 give channel 2. Ids outside 0 to kChannels - 1 are ignored. The clicked button
// ends up the only checked one, then the list is refilled.
void ShowChannel(DialogItem* item, intptr_t)
{
    MenuDataHistoryChatMain* s = OpenViewer();
    if (!s || !s->flagsChannel)
        return;
    // The layout numbers the twelve buttons right after "FlagsChannel".
    const int32_t channel = item->id - s->flagsChannel->id - 1;
    if (channel < 0 || channel >= MenuDataHistoryChatMain::kChannels)
        return;
    s->shownChannel = channel;
    for (DialogItem* other : s->channels) {
        if (DialogButton* button = AsHistoryChatButton(other))
            button->ClearChecked();
    }
    if (DialogButton* button = AsHistoryChatButton(item))
        button->SetChecked();
    Refill(*s);
}

// Alt quotes the words after the speaker's name (the part after the first
// blank), else the whole row goes in quotes.
void Quote(DialogItem*, intptr_t)
{
    // Worked example: row "Bob hello there" gives "hello there" with Alt held, and "\"Bob hello
    // there\"" without. A row with no blank, or whose only first blank is its last character, is
    // offered whole and unquoted.
    MenuDataHistoryChatMain* s = OpenViewer();
    if (!s)
        return;
    const std::string text = SelectedText(*s);
    if (text.empty())
        return;
    if (s->manager->GetKeyRepeat().IsHeld(kHistoryChatKeyAlt)) {
        const size_t blank = text.find(' ');
        OfferHudChatText(blank == std::string::npos || blank + 1 == text.size() ? text : text.substr(blank + 1));
    } else {
        OfferHudChatText("\"" + text + "\"");
    }
}

// Copies the selected line onto channel 0. It does nothing while channel 0 itself is shown, or
// when no valid row is selected.
void Keep(DialogItem*, intptr_t)
{
    MenuDataHistoryChatMain* s = OpenViewer();
    ChatHistory* history = TheHistory();
    if (!s || !history || s->shownChannel == 0)
        return;
    const int32_t position = SelectedPosition(*s);
    if (position >= 0) {
        const std::string line = history->GetLines(s->shownChannel)[static_cast<size_t>(position)].text;
        history->AddLine(line, 0);
    }
}

void DeleteLine(DialogItem*, intptr_t)
{
    MenuDataHistoryChatMain* s = OpenViewer();
    ChatHistory* history = TheHistory();
    if (!s || !history)
        return;
    const int32_t position = SelectedPosition(*s);
    // Refills only when RemoveLine reports a removal; the remaining rows' values would otherwise
    // be off by one.
    if (position >= 0 && history->RemoveLine(s->shownChannel, position))
        Refill(*s);
}

void ClearChannel(DialogItem*, intptr_t)
{
    MenuDataHistoryChatMain* s = OpenViewer();
    ChatHistory* history = TheHistory();
    if (!s || !history)
        return;
    // Refill then empties the list and moves the slider to its end.
    history->ClearChannel(s->shownChannel);
    Refill(*s);
}

// Stores manager and root first, because the hooks and the worker reach them through the shared
// state. Items missing from the layout stay null and their actions do nothing.
void Open(MenuDataHistoryChatMain& s, DialogItem* root)
{
    s.manager = root->manager;
    s.root = root;
    s.searchRoot = root;
    s.toolTips = FindDescendant(*root, "ToolTips");
    s.messageList = FindDescendant(*root, "MessageList");
    s.slider = s.messageList ? s.messageList->FindChild("Slider") : nullptr;
    s.flagsChannel = FindDescendant(*root, "FlagsChannel");
    for (int32_t channel = 0; channel < MenuDataHistoryChatMain::kChannels; ++channel) {
        // Buttons are looked up as "Ch0" to "Ch11" under FlagsChannel. Every button starts
        // unchecked, and ShowChannel below checks the shown one.
        DialogItem* button = s.flagsChannel ? s.flagsChannel->FindChild("Ch" + std::to_string(channel)) : nullptr;
        s.channels[channel] = button;
        if (DialogButton* check = AsHistoryChatButton(button))
            check->ClearChecked();
        if (button)
            button->SetHook(DialogButton::kHookClicked, ShowChannel);
    }
    // Each pair binds to the state member itself. The assignment inside the initializer stores the
    // found item, and the loop below hooks it.
    const std::pair<DialogItem*&, DialogHook> actions[] = {
        {s.quote = FindDescendant(*root, "Quote"), Quote},
        {s.selectedWorks = FindDescendant(*root, "SelectedWorks"), Keep},
        {s.deleteLine = FindDescendant(*root, "Delete"), DeleteLine},
        {s.clear = FindDescendant(*root, "Clear"), ClearChannel},
    };
    for (const auto& [button, hook] : actions) {
        if (button)
            button->SetHook(DialogButton::kHookClicked, hook);
    }
    // shownChannel survives Close, so reopening shows the same channel. On the first open, or with
    // any out-of-range value, channel 2 is shown.
    if (s.shownChannel < 0 || s.shownChannel >= MenuDataHistoryChatMain::kChannels)
        s.shownChannel = 2;
    // When that channel's button is missing, no channel is checked and the list is not filled.
    if (DialogItem* shown = s.channels[s.shownChannel])
        ShowChannel(shown, 0);
    CheckHudHistoryButton(true);
}

void Close(MenuDataHistoryChatMain& s)
{
    CheckHudHistoryButton(false);
    const int32_t shown = s.shownChannel;
    // Resetting the whole state drops every item pointer, including root, so OpenViewer returns
    // null until the next Open.
    s = {};
    s.shownChannel = shown;
}

} // namespace

// Only acts when the line's channel is the shown one and its button is checked. count is the line
// count after storing, so the new line is the last.
void HistoryChatAddLine(const std::string& line, int32_t channel, int32_t separator)
{
    MenuDataHistoryChatMain* s = OpenViewer();
    const ChatHistory* history = TheHistory();
    if (!s || !history || channel != s->shownChannel || channel < 0 || channel >= MenuDataHistoryChatMain::kChannels)
        return;
    const DialogButton* button = AsHistoryChatButton(s->channels[channel]);
    DialogList* list = AsList(s->messageList);
    if (!button || button->GetState() != DialogButton::kChecked || !list)
        return;
    const size_t count = history->GetLines(channel).size();
    if (count == 0)
        return;
    // Once the channel is full its oldest line goes with every new one, and
    // every line's position moves up by one: the oldest row goes too and the
    // others' values follow, so that a row still names its own line.
    while (list->GetRowCount() > 0 && static_cast<size_t>(list->GetRowCount()) >= count) {
        list->RemoveRow(0);
        for (DialogList::Row& row : list->rows)
            --row.value;
    }
    // Worked example: a channel has 49 lines and the list 49 rows; storing gives count 50 and the
    // row is added with value 49. If the channel was full at 50 and the list had 50 rows, the loop
    // drops row 0 and shifts the values, leaving 49 rows, and the new row again gets 49. Any other
    // mismatch refills.
    if (static_cast<size_t>(list->GetRowCount()) + 1 != count) {
        Refill(*s);
        return;
    }
    list->AddRow(line, static_cast<int32_t>(count - 1), true, separator);
    list->Relayout();
}

// Without the shared state, every event goes to the default worker.
int32_t Menu_HistoryChat(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataHistoryChatMain* s = DlgWrk::MenuDataHistoryChatMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventOpened:
        Open(*s, item);
        break;
    case kEventClosing:
        // Clears the state only when the closing item is the viewer's own root.
        if (s->root == item)
            Close(*s);
        break;
    case kEventWheelBack:
    case kEventWheelForward: {
        DialogList* list = AsList(s->messageList);
        DialogSlider* slider = AsSlider(s->slider);
        // Moves the slider to the list's position for this wheel step. The event counts as handled
        // even with an empty list.
        if (list && slider && list->GetRowCount() > 0)
            slider->SetPosition(list->GetWheelPosition(event));
        return kHandled;
    }
    case kEventObservedChange:
        return kHandled;
    case kEventKeyDown:
        // Ctrl+C is consumed even with no selection, so the key does not reach the HUD.
        if (a == kKeyC && s->manager && s->manager->GetKeyRepeat().IsHeld(kHistoryChatKeyCtrl)) {
            if (const std::string text = SelectedText(*s); !text.empty())
                engine::SetClipboardString(text.c_str());
            return kHandled;
        }
        // Keys other than Escape go to the HUD, so typing continues in chat. Escape falls through
        // to the default worker.
        if (a != kDialogKeyEscape)
            return PassKeyToHud(event, a, p);
        break;
    case kEventReport:
        // Pointer enter and leave reports are forwarded to the ToolTips item's own worker.
        if ((a == kEventPointerEntered || a == kEventPointerLeft) && s->toolTips && s->toolTips->IsLive()
            && s->toolTips->worker)
            return s->toolTips->worker(s->toolTips, event, a, p);
        break;
    case kEventTooltipQuery:
        return 0;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
