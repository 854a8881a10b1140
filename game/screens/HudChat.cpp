/*
 * Connects the game panel's chat widgets to the client's chat store and to the server. OpenHudChat
 * tags each channel button with its channel and installs the click hooks. Those hooks change the
 * store's filter mask or the chosen channel, while SendHudChatMessage and the Edit_Chat worker
 * turn the input into chat commands or channel messages. Widgets are reached through OpenPanel,
 * which gives null unless the panel instance and its game dialog are live, so most entry points do
 * nothing while the HUD is closed. The chosen channel lives in data.chatChannel; the sent-line
 * history and its recall cursor live in the chat store.
 */
#include "game/screens/HudChat.h"
#include "game/screens/FindDescendant.h"

#include "game/base/FormatChecked.h"
#include "game/base/StringIds.h"
#include "game/client/Client.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/world/WorldManager.h"

#include "engine/2d/TextFieldTTF.h"
#include "engine/base/EventKeyboard.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

using DlgWrk::MenuDataGameMain;

namespace {

// Highest channel that has buttons; "#11" may also choose it.
constexpr int32_t kLastChannel = 11;
// Channel that slash commands typed on the private channel are sent on.
constexpr int32_t kHudChatCommandChannel = 2;
// Channel whose plain lines become whispers to the fire target.
constexpr int32_t kPrivateChannel = 4;
// A robot of this prototype flag is destroyed; one of the other flag is a
// player's.
constexpr uint32_t kPrototypeFlagDestroyed = 0x400;
constexpr uint32_t kPrototypeFlagPlayer = 0x200;
constexpr const char* kHistoryDialog = "HistoryChat";

// Key codes as int32 so they compare directly with the key argument of kEventKeyDown.
constexpr int32_t kKeyUp = static_cast<int32_t>(engine::EventKeyboard::KeyCode::KEY_UP_ARROW);
constexpr int32_t kKeyDown = static_cast<int32_t>(engine::EventKeyboard::KeyCode::KEY_DOWN_ARROW);
constexpr int32_t kHudChatKeyEnter = static_cast<int32_t>(engine::EventKeyboard::KeyCode::KEY_ENTER);
constexpr int32_t kHudChatKeyKeypadEnter = static_cast<int32_t>(engine::EventKeyboard::KeyCode::KEY_KP_ENTER);

// The open panel's state, null while it is not open.
MenuDataGameMain* OpenPanel()
{
    MenuDataGameMain* panel = DlgWrk::MenuDataGameMainInstance;
    return panel && panel->gameDialog && panel->gameDialog->IsLive() ? panel : nullptr;
}

DialogText* ChatDisplay()
{
    MenuDataGameMain* panel = OpenPanel();
    return panel && panel->chatDisplay ? panel->chatDisplay->AsText() : nullptr;
}

DialogTextField* ChatInput()
{
    MenuDataGameMain* panel = OpenPanel();
    return panel && panel->chatInput ? panel->chatInput->AsTextField() : nullptr;
}

ChatStore* TheChatStore()
{
    return GlobalClient ? &GlobalClient->interface.chatStore : nullptr;
}

DialogButton* AsHudChatButton(DialogItem* item)
{
    return item && item->IsLive() ? item->AsButton() : nullptr;
}

// Gives 0 for a null item or one without the channel variable.
int32_t ChannelOf(const DialogItem* item)
{
    if (!item)
        return 0;
    // The item variable that holds a channel button's channel.
    const auto found = item->variables.find(GetStringId(StringId::DialogItemParamChatChannel));
    return found == item->variables.end() ? 0 : found->second;
}

void RebuildDisplay()
{
    // Rebuilds the whole display from the store, because a mask change can add or remove lines of
    // a channel anywhere in it.
    if (DialogText* display = ChatDisplay(); display && TheChatStore())
        TheChatStore()->ShowRecent(display);
}

// Channels 9 and 10 are always shown; the others show while their bit is
// in the store's mask.
void OnFilterPressed(DialogItem* item, intptr_t)
{
    DialogButton* button = AsHudChatButton(item);
    ChatStore* store = TheChatStore();
    if (!button || !store)
        return;
    const int32_t channel = ChannelOf(item);
    // Channels 9 and 10 are checked again, so a click cannot turn them off; channel 11 and
    // channels below 9 toggle their mask bit.
    if (channel >= 9 && channel != 11) {
        button->SetChecked();
    } else {
        // Clearing the user pointer removes the notified mark, so FlashHudChatChannel can flash
        // this button again.
        button->userPointer = nullptr;
        const uint32_t bit = ChatStore::ChannelBit(channel);
        if ((store->mask & bit) != 0) {
            store->mask &= ~bit;
            button->ClearChecked();
        } else {
            store->mask |= bit;
            button->SetChecked();
        }
    }
    RebuildDisplay();
}

// Makes a channel the one sent on: stores it, swaps the background picture, leaves only the chosen
// button checked and focuses the input. Example: channel 3 reads chatChannels[2].background.
void ChooseChannel(MenuDataGameMain& panel, DialogItem* chosen)
{
    const int32_t channel = ChannelOf(chosen);
    panel.data.chatChannel = channel;
    // A channel without a background picture of its own keeps the one shown.
    const int32_t background = GlobalClient && channel >= 1 && channel <= RenderSettings::kChatChannels
                                   ? GlobalClient->renderSettings.chatChannels[static_cast<size_t>(channel - 1)].background
                                   : 0;
    if (DialogImage* back = panel.items.chatShaderBack ? panel.items.chatShaderBack->AsImage() : nullptr;
        back && background > 0)
        back->SetShader(background);
    for (DialogItem* choice : panel.items.channelSelects) {
        if (DialogButton* button = AsHudChatButton(choice))
            button->ClearChecked();
    }
    if (DialogButton* button = AsHudChatButton(chosen))
        button->SetChecked();
    FocusHudChatInput();
}

void OnChoicePressed(DialogItem* item, intptr_t)
{
    if (MenuDataGameMain* panel = OpenPanel())
        ChooseChannel(*panel, item);
}

// Flips the client's system-notification setting and mirrors the new value in the button's checked
// state.
void OnNotificationPressed(DialogItem* item, intptr_t)
{
    DialogButton* button = AsHudChatButton(item);
    if (!GlobalClient || !button)
        return;
    bool& on = GlobalClient->settings.chatSystemNotification;
    on = !on;
    if (on)
        button->SetChecked();
    else
        button->ClearChecked();
}

// Opens or closes the separate history dialog by name, depending on whether it is open now.
void OnHistoryPressed(DialogItem* item, intptr_t)
{
    DialogManager& manager = *item->manager;
    if (manager.IsOpen(kHistoryDialog))
        manager.CloseDialog(kHistoryDialog);
    else
        manager.OpenDialog(kHistoryDialog);
}

void OnSendPressed(DialogItem*, intptr_t)
{
    SendHudChatMessage();
}

// The channel is narrowed to a byte, and the last argument is always 0 from this file.
void Send(const std::string& text, int32_t channel)
{
    if (GlobalClient)
        GlobalClient->SendChatMessage(text.c_str(), static_cast<uint8_t>(channel), 0);
}

// A whisper goes only to a player's robot that still stands.
void Whisper(const std::string& text)
{
    if (!GlobalClient)
        return;
    const Entity* target = GetEntityByHandle(GlobalClient->interface.fireTarget);
    const EntityPrototype* prototype = target && target->IsRobot() ? target->GetPrototype() : nullptr;
    // In any other case (no target, not a robot, a wreck, a non-player) the line is dropped
    // silently, though it is already in the sent history.
    if (!prototype || prototype->HasFlags(kPrototypeFlagDestroyed) || !prototype->HasFlags(kPrototypeFlagPlayer))
        return;
    // The whisper is sent as the slash command "/w name text" on the private channel.
    Send(FormatChecked("/w %s %s", target->GetDisplayName(), text), kPrivateChannel);
}

// The sent-line history: Up recalls an older line, Down a newer one and
// past the newest an empty input.
void RecallSentLine(DialogTextField& field, bool older)
{
    ChatStore* store = TheChatStore();
    if (!store)
        return;
    const std::vector<std::string>& sent = store->GetSentLines();
    store->cursor = std::min(store->cursor, sent.size());
    if (older) {
        if (store->cursor == 0)
            return;
        --store->cursor;
        field.SetText(sent[store->cursor]);
        return;
    }
    if (store->cursor < sent.size())
        ++store->cursor;
    if (store->cursor < sent.size())
        field.SetText(sent[store->cursor]);
    else
        field.ClearText();
}

} // namespace

// Skips leading whitespace and one '+', then reads decimal digits with from_chars; any text after
// the digits is ignored. Example: " 12 hi" gives 12, "-3" gives -3, and "x" or "99999999999" give
// 0.
int32_t ParseChatChannelNumber(std::string_view text)
{
    // find_first_not_of gives npos for text that is all blank; min turns that into the size, so
    // from_chars sees an empty range and the result is 0.
    size_t start = std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size());
    if (start < text.size() && text[start] == '+')
        ++start;
    const char* first = text.data() + start;
    int32_t number = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
    return error == std::errc() && end != first ? number : 0;
}

void OpenHudChat(MenuDataGameMain& panel)
{
    MenuDataGameMain::Items& it = panel.items;
    const ChatStore* store = TheChatStore();
    // Hash of the item variable name under which each button stores its channel.
    const uint32_t channelHash = GetStringId(StringId::DialogItemParamChatChannel);
    // Index i serves channel i+1, so channelFlags[0] and channelSelects[0] belong to channel 1.
    for (int i = 0; i < MenuDataGameMain::kChannels; ++i) {
        const int32_t channel = i + 1;
        if (DialogButton* filter = AsHudChatButton(it.channelFlags[i])) {
            if (store && store->IsShown(channel))
                filter->SetChecked();
            else
                filter->ClearChecked();
            filter->SetVariable(channelHash, channel);
            filter->SetHook(DialogButton::kHookClicked, OnFilterPressed);
        }
        if (DialogItem* choice = it.channelSelects[i]) {
            choice->SetVariable(channelHash, channel);
            choice->SetHook(DialogButton::kHookClicked, OnChoicePressed);
        }
    }
    if (store && panel.chatDisplay)
        store->ShowRecent(panel.chatDisplay->AsText());
    // Restoring the stored choice also focuses the input through ChooseChannel; a channel outside
    // 1 to kChannels leaves every choice button as it was.
    const int32_t chosen = panel.data.chatChannel;
    if (chosen >= 1 && chosen <= MenuDataGameMain::kChannels && it.channelSelects[chosen - 1])
        ChooseChannel(panel, it.channelSelects[chosen - 1]);
    if (DialogButton* notification = AsHudChatButton(it.changeNotification)) {
        if (GlobalClient && GlobalClient->settings.chatSystemNotification)
            notification->SetChecked();
        else
            notification->ClearChecked();
        notification->SetHook(DialogButton::kHookClicked, OnNotificationPressed);
    }
    if (it.openHistory) {
        it.openHistory->SetHook(DialogButton::kHookClicked, OnHistoryPressed);
        // The history button starts checked if the history dialog is already open.
        if (DialogButton* history = AsHudChatButton(it.openHistory); history && panel.manager->IsOpen(kHistoryDialog))
            history->SetChecked();
    }
    if (it.send)
        it.send->SetHook(DialogButton::kHookClicked, OnSendPressed);
}

// The line enters the sent history and the input is emptied before its kind is decided, so even a
// dropped whisper or a bad "#" line can be recalled.
void SendHudChatMessage()
{
    MenuDataGameMain* panel = OpenPanel();
    DialogTextField* field = ChatInput();
    ChatStore* store = TheChatStore();
    if (!panel || !field || !store || !GlobalClient)
        return;
    const std::string text = field->GetText();
    if (text.empty())
        return;
    store->AddSentLine(text.c_str());
    field->ClearText();

    // A line that the client's chat command table accepts is not sent as chat.
    if (GlobalClient->chatCommands.Execute(GlobalClient->interface.GetRobot(), text.c_str()))
        return;

    // Example: "#3 hello" chooses channel 3 and sends " hello" on it, leading blank included; "#7
    // hi" keeps the current channel because 7 is not choosable; "#3" alone only switches.
    if (text.front() == '#') {
        const int32_t channel = ParseChatChannelNumber(std::string_view(text).substr(1));
        if ((channel >= 1 && channel <= 6) || channel == kLastChannel) {
            if (DialogItem* choice = FindHudChatChoiceButton(channel))
                ChooseChannel(*panel, choice);
        }
        if (const size_t blank = text.find(' '); blank != std::string::npos)
            Send(text.substr(blank), panel->data.chatChannel);
        return;
    }
    const int32_t channel = panel->data.chatChannel;
    // On the private channel, a slash line goes out as a command on channel 2, and any other line
    // becomes a whisper.
    if (channel != kPrivateChannel)
        Send(text, channel);
    else if (text.front() == '/')
        Send(text, kHudChatCommandChannel);
    else
        Whisper(text);
}

void AddHudChatMessage(const std::string& line)
{
    DialogText* display = ChatDisplay();
    if (!display)
        return;
    // A newline goes between lines but never before the first, so an empty display gets no blank
    // top line.
    if (display->GetCharCount(true) > 0)
        display->AppendNewLine();
    display->AppendReadyText(line);
    display->Relayout();
    // The display holds the newest shown lines in order, so dropping its
    // oldest until the rest fits shows what a rebuild from the chat store
    // would, for a fraction of the layouts.
    display->DropLinesToFit();
}

// The text's pointer travels in the event argument and is valid only during this call, while
// Edit_Chat handles it as kEventChatText.
void OfferHudChatText(const std::string& text)
{
    if (DialogTextField* field = ChatInput())
        field->Call(kEventChatText, reinterpret_cast<intptr_t>(text.c_str()));
}

void FocusHudChatInput()
{
    MenuDataGameMain* panel = OpenPanel();
    if (!panel || !panel->chatInput || !GlobalClient)
        return;
    // The input is not focused while the "InGame" dialog is open.
    if (GlobalClient->dialogManager.IsOpen("InGame"))
        return;
    // Without a hero or a robot (an entry whose hero is not here, either
    // deleted) the chat still speaks for the player; only a wreck keeps the
    // keys for its death screen.
    const Entity* robot = GlobalClient->interface.GetRobot();
    if (robot && robot->GetPrototype() && (robot->GetPrototype()->GetFlags() & kPrototypeFlagDestroyed))
        return;
    panel->chatInput->Focus();
}

// Gives kNotHandled when the panel is closed or its dialog has no worker; otherwise it forwards
// the event unchanged and returns the worker's answer.
int32_t PassKeyToHud(uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataGameMain* panel = OpenPanel();
    if (!panel || !panel->gameDialog->worker)
        return kNotHandled;
    return panel->gameDialog->worker(panel->gameDialog, event, a, p);
}

void UnfocusHudChatInput()
{
    if (MenuDataGameMain* panel = OpenPanel(); panel && panel->chatInput)
        panel->chatInput->ReleaseFocus();
}

// Channel 0 gives the "FlagsChannel" group itself, and 1 to 11 give its child "Ch<n>". The lookup
// is by name under the game dialog, not through the stored arrays.
DialogItem* FindHudChatChannelButton(int32_t channel)
{
    MenuDataGameMain* panel = OpenPanel();
    if (!panel || channel < 0 || channel > kLastChannel)
        return nullptr;
    DialogItem* flags = FindDescendant(*panel->gameDialog, "FlagsChannel");
    if (!flags || channel == 0)
        return flags;
    return flags->FindChild("Ch" + std::to_string(channel));
}

// Uses the stored choice array, so channel n is channelSelects[n-1]; a button that is not live
// counts as absent.
DialogItem* FindHudChatChoiceButton(int32_t channel)
{
    MenuDataGameMain* panel = OpenPanel();
    if (!panel || channel < 1 || channel > kLastChannel)
        return nullptr;
    DialogItem* choice = panel->items.channelSelects[channel - 1];
    return choice && choice->IsLive() ? choice : nullptr;
}

// Reads the instance without the live check, so it still gives the last chosen channel while the
// panel is closed; it gives 0 when there is no instance.
int32_t GetHudChatChannel()
{
    MenuDataGameMain* panel = DlgWrk::MenuDataGameMainInstance;
    return panel ? panel->data.chatChannel : 0;
}

// The user pointer set to 1 is the notified mark; it stays set until OnFilterPressed toggles the
// button, so each button flashes only once until then.
void FlashHudChatChannel(int32_t channel)
{
    DialogItem* item = FindHudChatChannelButton(channel);
    DialogButton* button = item ? item->AsButton() : nullptr;
    if (!button || button->userPointer)
        return;
    button->StartFlash();
    button->userPointer = reinterpret_cast<void*>(intptr_t{1});
}

// Handles history keys, Enter and offered texts, then lets the text field worker finish most
// events; an item that is not a text field goes straight to the generic default worker.
int32_t Edit_Chat(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DialogTextField* field = item->AsTextField();
    if (!field)
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventOpened:
        // On opening, the text field's loop and show workers are attached to this item.
        item->loopWorker = DialogTextFieldLoop;
        item->showWorker = DialogTextFieldShow;
        break;
    case kEventKeyDown: {
        const auto key = static_cast<int32_t>(a);
        // Up, Down and Enter return through DialogItemDefaultWorker and skip the text field
        // worker, which other keys still reach.
        if (key == kKeyUp || key == kKeyDown) {
            RecallSentLine(*field, key == kKeyUp);
            return DialogItemDefaultWorker(item, event, a, p);
        }
        if (key == kHudChatKeyEnter || key == kHudChatKeyKeypadEnter) {
            SendHudChatMessage();
            return DialogItemDefaultWorker(item, event, a, p);
        }
        break;
    }
    case kEventChatText:
    case kEventPrivateText: {
        const char* text = reinterpret_cast<const char*>(a);
        // A private text replaces the whole input (null empties it); a chat text is inserted at
        // the cursor only when it is non-empty and the field has an engine input. The item takes
        // the focus in both cases.
        if (event == kEventPrivateText)
            field->SetText(text ? text : "");
        else if (text && *text && field->GetInput())
            field->GetInput()->insertText(text, std::strlen(text));
        item->Focus();
        break;
    }
    default:
        break;
    }
    return DialogTextFieldWorker(item, event, a, p);
}
