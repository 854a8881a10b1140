/*
 * Drives the two command pop-ups through one shared worker and one menu builder. When a pop-up
 * opens, its root, tooltip item and "Prototype" are stored in that pop-up's menu data; the entity
 * pop-up builds its menu at once, while the chat pop-up waits for BuildChatOptionMenu.
 * BuildOptionMenu writes the applying commands as button markup, hands it to the dialog manager,
 * and then sizes and places the built menu around the pointer. The stored items are cleared when
 * the stored root closes, after which builds return nothing.
 */
#include "game/screens/OptionMenus.h"

#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/client/CommandGame.h"
#include "game/client/CommandGameRegistry.h"
#include "game/screens/MenuDataChatOptionMain.h"
#include "game/screens/MenuDataEntityOptionMain.h"
#include "game/screens/HudChat.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"

#include "engine/base/EventKeyboard.h"

namespace {

// Between two buttons.
constexpr int32_t kButtonGap = 2;
// An even count moves up this much more, so that a button lies under the
// pointer rather than the gap between two.
constexpr int32_t kEvenCountLift = 20;
// Kept between the menu and the edges of the visible area.
constexpr int32_t kEdgeMargin = 5;

void StoreItems(DlgWrk::OptionMenuItems& items, DialogItem* root)
{
    items.manager = root->manager;
    items.root = root;
    // The root is also where the built menu is looked for afterwards.
    items.searchRoot = root;
    items.toolTips = root->FindChild("ToolTips");
    items.prototype = root->FindChild("Prototype");
}

bool IsOpenRoot(const DlgWrk::OptionMenuItems& items)
{
    // A root that is no longer live counts as closed even before its closing event clears the
    // items.
    return items.root && items.root->IsLive() && items.manager;
}

// Keeps the menu inside the visible area with a margin.
void KeepInside(DialogItem& menu, const DialogRect& area)
{
    const auto left = static_cast<int32_t>(area.x);
    const auto top = static_cast<int32_t>(area.y);
    const auto right = static_cast<int32_t>(area.x + area.w);
    const auto bottom = static_cast<int32_t>(area.y + area.h);
    int32_t dx = 0;
    int32_t dy = 0;
    // Example with an area 0..800 wide: a menu at x 780 and width 100 ends at 880, so dx is 800 -
    // 5 - 880 = -85 and it ends at 795; a menu at x -10 gets dx 15 and starts at 5. Each axis is
    // corrected on one side only.
    if (menu.x < left)
        dx = left + kEdgeMargin - menu.x;
    else if (menu.x + menu.w >= right)
        dx = right - kEdgeMargin - (menu.x + menu.w);
    if (menu.y < top)
        dy = top + kEdgeMargin - menu.y;
    else if (menu.y + menu.h >= bottom)
        dy = bottom - kEdgeMargin - (menu.y + menu.h);
    if (dx != 0 || dy != 0)
        menu.MoveBy(dx, dy, true);
}

int32_t PassToToolTips(const DlgWrk::OptionMenuItems& items, intptr_t a, intptr_t p)
{
    DialogItem* toolTips = items.toolTips;
    // With no tooltip item, one that is not live, or one with no worker, the event stays
    // unhandled.
    if (!toolTips || !toolTips->IsLive() || !toolTips->worker)
        return kNotHandled;
    return toolTips->worker(toolTips, kEventReport, a, p);
}

// The event handling the two pop-ups share; the codes of a child's report
// that close it differ.
int32_t OptionMenuWorker(DlgWrk::OptionMenuItems& items, const OptionMenuLook& look, bool closeOnRelease,
                         DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventClosing:
        // Only the stored root's closing clears the items; closing children leave them.
        if (items.root == item)
            items = {};
        break;
    case kEventKeyDown:
        // Every key but Escape goes to the HUD; Escape falls to the default worker.
        if (a != kDialogKeyEscape)
            return PassKeyToHud(event, a, p);
        break;
    case kEventReport:
        // Any left press reported by a child closes the pop-up; with closeOnRelease, as the chat
        // pop-up has, a release closes it too.
        if (a == kEventLeftDown || (closeOnRelease && a == kEventLeftUp)) {
            item->manager->CloseDialog(look.dialog);
            return kHandled;
        }
        if (a == kEventPointerEntered || a == kEventPointerLeft)
            return PassToToolTips(items, a, p);
        break;
    case kEventTooltipQuery:
        // Answers a tooltip query with 0 instead of asking the default worker.
        return 0;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

std::vector<CommandGame*> RegisteredCommands(int32_t type)
{
    std::vector<CommandGame*> commands;
    // Without a registry the list is empty and the menu gets no buttons.
    if (CommandGameRegistry* registry = CommandGameRegistry::GetInstance())
        registry->ListByType(type, commands);
    return commands;
}

} // namespace

const OptionMenuLook kChatOptionLook{"ChatOption", "chat_unit", "command_chat"};
const OptionMenuLook kEntityOptionLook{"EntityOption", "game_unit", "command_game"};

std::string EscapeXmlAttribute(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Each of the five quoting characters becomes its entity, so a'b becomes a&apos;b and can sit
    // inside the single-quoted attributes built below.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

int32_t BuildOptionMenu(const DlgWrk::OptionMenuItems& items, const std::vector<CommandGame*>& commands,
                        const std::function<bool(CommandGame&)>& applies, const OptionMenuLook& look)
{
    if (!IsOpenRoot(items))
        return 0;
    DialogManager& manager = *items.manager;
    const DialogItem* prototype = items.prototype && items.prototype->IsLive() ? items.prototype : nullptr;
    // Without a live "Prototype", buttons are built 0 wide and 0 high.
    const int32_t width = prototype ? prototype->w : 0;
    const int32_t height = prototype ? prototype->h : 0;

    // Titles and names go in escaped: a quote in a localised title would
    // otherwise break the whole menu.
    std::string text = "<Item Name='DynamicMenu' Text=''>";
    int32_t y = 0;
    int32_t count = 0;
    for (CommandGame* command : commands) {
        if (!command || !applies(*command))
            continue;
        // Each button's command first closes the pop-up and then runs the command by name: for the
        // entity pop-up, "delete_menu EntityOption;" followed by "command_game" and the command's
        // name.
        text += FormatChecked("<Button Style='%s' Text='%s'  Command='delete_menu %s; %s %s;' X='0' Y='%d' W='%d' "
                              "H='%d' />",
                              look.buttonStyle, EscapeXmlAttribute(command->GetTitle()), look.dialog,
                              look.consoleWord, EscapeXmlAttribute(command->GetName()), y, width, height);
        // The gap is added after every button, the last included, and the menu's height takes it
        // off again.
        y += height + kButtonGap;
        ++count;
    }
    text += "</Item>";
    manager.BuildDynamicMenu(items.root, text);

    DialogItem* menu = items.root->FindChild("DynamicMenu");
    if (!menu)
        return count;
    menu->w = width;
    // Example: three buttons 20 high leave y at 66, so the menu is 64 high, three buttons and two
    // gaps.
    menu->h = y - kButtonGap;
    const auto pointerX = static_cast<int32_t>(manager.pointerUiPosition.x);
    const auto pointerY = static_cast<int32_t>(manager.pointerUiPosition.y);
    // Example: the pointer at y 300 and a menu 64 high at y 0 give dy 268, centring the menu on
    // the pointer; with an even count dy becomes 248.
    int32_t dy = pointerY - menu->h / 2 - menu->y;
    if (count % 2 == 0)
        dy -= kEvenCountLift;
    menu->MoveBy(pointerX - menu->w / 2 - menu->x, dy, true);
    // The edge correction comes after centring, so near an edge the menu is no longer centred on
    // the pointer.
    KeepInside(*menu, manager.GetVisibleArea());
    return count;
}

bool BuildChatOptionMenu(DialogText* text, int32_t runIndex)
{
    DlgWrk::MenuDataChatOptionMain* chatOption = DlgWrk::MenuDataChatOptionMainInstance;
    // The pop-up must be open, with its items stored and its root live, and a text must be given;
    // otherwise nothing is built.
    if (!chatOption || !IsOpenRoot(*chatOption) || !text)
        return false;
    const int32_t count =
        BuildOptionMenu(*chatOption, RegisteredCommands(CommandGame::kTypeChatLine),
                        [&](CommandGame& command) { return command.PrepareForChatLine(text, runIndex); },
                        kChatOptionLook);
    // The button under the pointer lights up at once.
    chatOption->manager->DispatchPointer(0.0f, kEventPointerMoved, 0.0f, 0.0f);
    return count > 0;
}

int32_t Menu_ChatOption(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DlgWrk::MenuDataChatOptionMain* s = DlgWrk::MenuDataChatOptionMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    if (event == kEventOpened) {
        // The menu comes with BuildChatOptionMenu, from the text that opened it.
        StoreItems(*s, item);
        return DialogItemDefaultWorker(item, event, a, p);
    }
    return OptionMenuWorker(*s, kChatOptionLook, true, item, event, a, p);
}

int32_t Menu_EntityOption(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DlgWrk::MenuDataEntityOptionMain* s = DlgWrk::MenuDataEntityOptionMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    if (event == kEventOpened) {
        StoreItems(*s, item);
        // The opener names the robot; else the one under the pointer.
        uint32_t handle = static_cast<uint32_t>(a);
        if (handle == 0 && GlobalClient)
            handle = GlobalClient->interface.hoveredEntity;
        BuildOptionMenu(*s, RegisteredCommands(CommandGame::kTypeUnit),
                        [&](CommandGame& command) { return command.PrepareForEntity(handle); }, kEntityOptionLook);
        return DialogItemDefaultWorker(item, event, a, p);
    }
    return OptionMenuWorker(*s, kEntityOptionLook, false, item, event, a, p);
}
