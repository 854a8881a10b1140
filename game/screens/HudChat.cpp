#include "game/screens/HudChat.h"

#include "game/client/Client.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"

#include <vector>

namespace {

constexpr int32_t kLastChannel = 11;
// A robot of this prototype flag is destroyed.
constexpr uint32_t kPrototypeFlagDestroyed = 0x400;

// The open panel's state, null while it is not open.
DlgWrk::MenuDataGameMain* OpenPanel()
{
    DlgWrk::MenuDataGameMain* panel = DlgWrk::MenuDataGameMainInstance;
    return panel && panel->gameDialog && panel->gameDialog->IsLive() ? panel : nullptr;
}

DialogText* ChatDisplay()
{
    DlgWrk::MenuDataGameMain* panel = OpenPanel();
    return panel && panel->chatDisplay ? panel->chatDisplay->AsText() : nullptr;
}

// The first live item of that name in the tree below the item, depth first.
DialogItem* FindDescendant(const DialogItem& item, const std::string& itemName)
{
    std::vector<DialogItem*> children;
    item.manager->GetChildren(item.id, children);
    for (DialogItem* child : children) {
        if (child->IsLive() && child->name == itemName)
            return child;
    }
    for (DialogItem* child : children) {
        if (DialogItem* found = child->IsLive() ? FindDescendant(*child, itemName) : nullptr)
            return found;
    }
    return nullptr;
}

} // namespace

void AddHudChatMessage(const std::string& line)
{
    DialogText* display = ChatDisplay();
    if (!display)
        return;
    if (display->GetCharCount(true) > 0)
        display->AppendNewLine();
    display->AppendReadyText(line);
    display->Relayout();
    if (display->GetTextExtent().height > static_cast<float>(display->h - 2 * display->innerBorderH) && GlobalClient)
        GlobalClient->interface.chatStore.ShowRecent(display);
}

void FocusHudChatInput()
{
    DlgWrk::MenuDataGameMain* panel = OpenPanel();
    if (!panel || !panel->chatInput || !GlobalClient)
        return;
    if (GlobalClient->dialogManager.IsOpen("InGame"))
        return;
    const Entity* robot = GlobalClient->interface.GetRobot();
    if (!robot || (robot->GetPrototype() && (robot->GetPrototype()->GetFlags() & kPrototypeFlagDestroyed)))
        return;
    panel->chatInput->Focus();
}

void UnfocusHudChatInput()
{
    if (DlgWrk::MenuDataGameMain* panel = OpenPanel(); panel && panel->chatInput)
        panel->chatInput->ReleaseFocus();
}

DialogItem* FindHudChatChannelButton(int32_t channel)
{
    DlgWrk::MenuDataGameMain* panel = OpenPanel();
    if (!panel || channel < 0 || channel > kLastChannel)
        return nullptr;
    DialogItem* flags = FindDescendant(*panel->gameDialog, "FlagsChannel");
    if (!flags || channel == 0)
        return flags;
    return flags->FindChild("Ch" + std::to_string(channel));
}

void FlashHudChatChannel(int32_t channel)
{
    DialogItem* item = FindHudChatChannelButton(channel);
    DialogButton* button = item ? item->AsButton() : nullptr;
    if (!button || button->userPointer)
        return;
    button->StartFlash();
    button->userPointer = reinterpret_cast<void*>(intptr_t{1});
}
