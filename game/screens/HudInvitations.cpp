/*
 * Runs the invitation part of the game panel. Four open buttons bring one of four panels in or out
 * through the panel's "Begin" and "End" animation frames. The query panel has three tabs (party,
 * trade, clan), each with a text for a pending invitation, and shared Accept and Break buttons.
 * ShowInviteQuery fills a tab's text and stamps it with the world tick; answerInvite turns a
 * pending stamp into a slash command on channel 2, and ExpireInvites clears old stamps.
 * FindInvitationItems has to run before the others, and Menu_Game_Animation completes a switch
 * when "End" is reported.
 */
#include "game/screens/HudInvitations.h"

#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/GameScreen.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/model/GameSettings.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <cstring>
#include <string>

using DlgWrk::MenuDataGameMain;

namespace {

enum Tab { kParty = 0, kTrade = 1, kClan = 2 };
constexpr int kTabs = 3;
// Longest invitation text kept, in bytes; longer formatted text is cut to this length.
constexpr size_t kInviteLimit = 2047;
constexpr uint8_t kHudInvitationsCommandChannel = 2;

// Maps an invitation kind, its index in kInviteKinds, to its localization key, its tab, and the
// commands that accept and refuse it.
struct InviteKind {
    const char* key;
    Tab tab;
    const char* accept;
    const char* refuse;
};
const InviteKind kInviteKinds[] = {
    {"query_party_invite", kParty, "/a", "/r"},
    {"query_trade_invite", kTrade, "/ta", "/tr"},
    {"query_clan_invite", kClan, "/ca", "/cr"},
    {"query_clan_piece_invite", kClan, "/ccrc", "/ccrr"},
    {"query_clan_union_invite", kClan, "/cuc", "/cur"},
};
// Matches the entry count of kInviteKinds; kinds below 0 or at this count and above are treated as
// unknown.
constexpr int32_t kInviteKindCount = 5;
// Localization key of each tab's text when nothing is pending, indexed by Tab.
const char* const kEmptyKeys[kTabs] = {"query_party_empty", "query_trade_empty", "query_clan_empty"};

MenuDataGameMain* openInvitationsHud()
{
    MenuDataGameMain* s = DlgWrk::MenuDataGameMainInstance;
    // Unlike the chat code, this needs only a game dialog pointer, without a live check.
    return s && s->gameDialog ? s : nullptr;
}

DialogButton* asButtonHudInvitations(DialogItem* item)
{
    return item ? item->AsButton() : nullptr;
}

int32_t tickCounter()
{
    WorldManager* worlds = GetWorldManager();
    return worlds ? worlds->GetTickCounter() : 0;
}

// A tab's pending stamp is kept in its query text's user pointer; 0 means no invitation.
int32_t stampOf(const DialogItem* text)
{
    return text ? static_cast<int32_t>(reinterpret_cast<intptr_t>(text->userPointer)) : 0;
}

void setStamp(DialogItem* text, int32_t stamp)
{
    if (text)
        text->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(stamp));
}

// A ready text, shown as it is but for "%%", stamped with the tick counter;
// at least 1, since 0 means that nothing is pending.
void showInvite(MenuDataGameMain& s, Tab tab, const std::string& text)
{
    DialogItem* item = s.items.queryTexts[tab];
    if (DialogText* query = item ? item->AsText() : nullptr) {
        query->SetReadyText(text);
        query->Relayout();
    }
    setStamp(item, std::max(tickCounter(), 1));
}

void clearInvite(MenuDataGameMain& s, Tab tab)
{
    DialogItem* item = s.items.queryTexts[tab];
    if (DialogText* query = item ? item->AsText() : nullptr) {
        // Without a manager, the text is set to an empty string instead of the tab's empty
        // message.
        query->SetText(s.manager ? s.manager->GetLocalization().Get(kEmptyKeys[tab]) : std::string());
        query->Relayout();
    }
    setStamp(item, 0);
    // The clan commands depend on which clan kind arrived last, so they are cleared together with
    // the clan text.
    if (tab == kClan) {
        s.clanAcceptCommand.clear();
        s.clanRefuseCommand.clear();
    }
}

// An open button's user pointer holds its panel, as set by OpenInvitationPanels.
DialogItem* panelOfHudInvitations(const DialogItem* button)
{
    return button ? static_cast<DialogItem*>(button->userPointer) : nullptr;
}

void forEachOpenButton(MenuDataGameMain& s, void (*action)(DialogButton&))
{
    for (DialogItem* item : {s.items.queryOpen, s.items.clanOpen, s.items.partyOpen, s.items.tradeOpen}) {
        if (DialogButton* button = asButtonHudInvitations(item))
            action(*button);
    }
}

void hidePanels(MenuDataGameMain& s)
{
    for (DialogItem* panel : {s.items.queryPanel, s.items.clanPanel, s.items.partyPanel, s.items.tradePanel}) {
        if (panel)
            panel->Hide();
    }
}

// Clicks the latest kind's tab through its hook, so that tab and its confirm panel show; an
// unknown kind falls back to the trade tab.
void selectLatestInviteTab(MenuDataGameMain& s)
{
    const int32_t kind = s.latestInviteKind;
    const Tab tab = kind >= 0 && kind < kInviteKindCount ? kInviteKinds[kind].tab : kTrade;
    DialogItem* button = s.items.tabs[tab];
    if (button && button->useHooks)
        button->CallHook(DialogButton::kHookClicked, 0);
}

// The panel comes into view.
void bringIn(MenuDataGameMain& s, DialogItem* panel)
{
    s.currentPanel = panel;
    s.pendingPanel = nullptr;
    if (panel)
        panel->Show();
    s.data.commands.PlayFrame("Begin");
    if (panel && panel == s.items.queryPanel)
        selectLatestInviteTab(s);
}

// While a panel is shown, a press plays "End" and records the next panel, which
// Menu_Game_Animation brings in afterwards. Pressing the shown panel's own button leaves nothing
// pending, so the panel just closes. With no panel shown, the pressed one comes in at once.
void onPanelButton(DialogItem* item, intptr_t)
{
    MenuDataGameMain* s = openInvitationsHud();
    DialogButton* pressed = asButtonHudInvitations(item);
    if (!s || !pressed)
        return;
    DialogItem* panel = panelOfHudInvitations(item);
    forEachOpenButton(*s, [](DialogButton& button) { button.ClearChecked(); });
    if (s->currentPanel) {
        s->pendingPanel = panel == s->currentPanel ? nullptr : panel;
        if (s->pendingPanel)
            pressed->SetChecked();
        const DialogAnimationFrame* frame = s->data.commands.GetCurrentFrame();
        // "End" is not restarted while it is already playing, so repeated presses only change the
        // pending panel.
        if (!frame || frame->name != "End")
            s->data.commands.PlayFrame("End");
        return;
    }
    pressed->SetChecked();
    hidePanels(*s);
    bringIn(*s, panel);
}

void selectTab(Tab tab)
{
    MenuDataGameMain* s = openInvitationsHud();
    if (!s)
        return;
    for (int i = 0; i < kTabs; ++i) {
        DialogButton* button = asButtonHudInvitations(s->items.tabs[i]);
        DialogItem* panel = s->items.confirmPanels[i];
        if (i == tab) {
            if (button)
                button->SetChecked();
            if (panel)
                panel->Show();
        } else {
            if (button)
                button->ClearChecked();
            if (panel)
                panel->Hide();
        }
    }
    // answerInvite reads queryTab to decide which invitation the Accept and Break buttons answer.
    s->queryTab = tab;
}

void onPartyTab(DialogItem*, intptr_t)
{
    selectTab(kParty);
}

void onTradeTab(DialogItem*, intptr_t)
{
    selectTab(kTrade);
}

void onClanTab(DialogItem*, intptr_t)
{
    selectTab(kClan);
}

// Works only on the current tab, and only when its stamp shows a pending invitation. Example:
// accepting on the trade tab sends "/ta", while the clan tab uses the commands stored by
// ShowInviteQuery.
void answerInvite(bool accept)
{
    MenuDataGameMain* s = openInvitationsHud();
    if (!s || s->queryTab < 0 || s->queryTab >= kTabs)
        return;
    const Tab tab = static_cast<Tab>(s->queryTab);
    if (stampOf(s->items.queryTexts[tab]) == 0)
        return;
    std::string command;
    // The command is copied before clearInvite, because clearing the clan tab empties the stored
    // clan commands.
    if (tab == kClan)
        command = accept ? s->clanAcceptCommand : s->clanRefuseCommand;
    else
        command = accept ? kInviteKinds[tab].accept : kInviteKinds[tab].refuse;
    clearInvite(*s, tab);
    if (DialogButton* button = asButtonHudInvitations(s->items.tabs[tab])) {
        button->StopFlash();
        // Flipped, then clicked back into its checked state.
        if (button->GetState() == DialogButton::kChecked)
            button->ClearChecked();
        else
            button->SetChecked();
        button->CallHook(DialogButton::kHookClicked, 0);
    }
    if (!command.empty() && GlobalClient)
        GlobalClient->SendChatMessage(command.c_str(), kHudInvitationsCommandChannel, 0);
}

void onAccept(DialogItem*, intptr_t)
{
    answerInvite(true);
}

void onRefuse(DialogItem*, intptr_t)
{
    answerInvite(false);
}

void restartFlash(DialogItem* item)
{
    if (DialogButton* button = asButtonHudInvitations(item))
        button->RestartFlash();
}

// The unsigned limit is widened to 64 bits so that it compares as a positive value. Example: stamp
// 100 with limit 250 clears at tick 400 (age 300) but stays at tick 350.
void expire(MenuDataGameMain& s, Tab tab, uint32_t limit, int32_t now)
{
    const int32_t stamp = stampOf(s.items.queryTexts[tab]);
    if (stamp != 0 && now - stamp > static_cast<int64_t>(limit))
        clearInvite(s, tab);
}

} // namespace

// Panels are looked up under CommandsPanel, tabs, confirm panels and buttons under QueryPanel, and
// open buttons directly under root; the tab arrays are indexed by Tab.
void FindInvitationItems(MenuDataGameMain& s, DialogItem* root)
{
    MenuDataGameMain::Items& it = s.items;
    it.commandsPanel = FindNamedChild(root, "CommandsPanel");
    it.queryPanel = FindNamedChild(it.commandsPanel, "QueryPanel");
    it.clanPanel = FindNamedChild(it.commandsPanel, "ClanPanel");
    it.partyPanel = FindNamedChild(it.commandsPanel, "PartyPanel");
    it.tradePanel = FindNamedChild(it.commandsPanel, "TradePanel");
    it.queryOpen = FindNamedChild(root, "QueryOpen");
    it.clanOpen = FindNamedChild(root, "ClanOpen");
    it.partyOpen = FindNamedChild(root, "PartyOpen");
    it.tradeOpen = FindNamedChild(root, "TradeOpen");
    const char* const tabs[kTabs] = {"OpenPartyConfirm", "OpenTradeConfirm", "OpenClanConfirm"};
    const char* const panels[kTabs] = {"PartyConfirmPanel", "TradeConfirmPanel", "ClanConfirmPanel"};
    for (int i = 0; i < kTabs; ++i) {
        it.tabs[i] = FindNamedChild(it.queryPanel, tabs[i]);
        it.confirmPanels[i] = FindNamedChild(it.queryPanel, panels[i]);
        it.queryTexts[i] = FindNamedChild(it.confirmPanels[i], "QueryText");
    }
    it.accept = FindNamedChild(it.queryPanel, "Accept");
    // The refuse button is the item named "Break".
    it.refuse = FindNamedChild(it.queryPanel, "Break");
}

// Starts with every panel hidden and stores each open button's panel in its user pointer, which
// onPanelButton reads back.
void OpenInvitationPanels(MenuDataGameMain& s)
{
    hidePanels(s);
    const std::pair<DialogItem*, DialogItem*> pairs[] = {{s.items.queryOpen, s.items.queryPanel},
                                                         {s.items.clanOpen, s.items.clanPanel},
                                                         {s.items.partyOpen, s.items.partyPanel},
                                                         {s.items.tradeOpen, s.items.tradePanel}};
    for (const auto& [button, panel] : pairs) {
        if (button)
            button->userPointer = panel;
    }
}

void InstallInvitationHooks(MenuDataGameMain& s)
{
    const std::pair<DialogItem*, DialogHook> hooks[] = {
        {s.items.queryOpen, onPanelButton}, {s.items.clanOpen, onPanelButton},   {s.items.partyOpen, onPanelButton},
        {s.items.tradeOpen, onPanelButton}, {s.items.tabs[kTrade], onTradeTab}, {s.items.tabs[kParty], onPartyTab},
        {s.items.tabs[kClan], onClanTab},   {s.items.accept, onAccept},          {s.items.refuse, onRefuse},
    };
    for (const auto& [item, hook] : hooks) {
        if (item)
            item->SetHook(DialogButton::kHookClicked, hook);
    }
}

void ClearPartyInvite(MenuDataGameMain& s)
{
    clearInvite(s, kParty);
}

void ClearTradeInvite(MenuDataGameMain& s)
{
    clearInvite(s, kTrade);
}

void ClearClanInvite(MenuDataGameMain& s)
{
    clearInvite(s, kClan);
}

// Trade and party expire after serverPeriod1 and clan after serverPeriod2, all measured on the
// world tick counter that made the stamps.
void ExpireInvites(MenuDataGameMain& s)
{
    WorldManager* worlds = GetWorldManager();
    if (!worlds)
        return;
    const GameSettings& settings = worlds->GetGameSettings();
    const int32_t now = worlds->GetTickCounter();
    expire(s, kTrade, settings.serverPeriod1, now);
    expire(s, kParty, settings.serverPeriod1, now);
    expire(s, kClan, settings.serverPeriod2, now);
}

// An unknown kind is still recorded as the latest and still flashes the open button, but it shows
// no text; selectLatestInviteTab then falls back to the trade tab.
void ShowInviteQuery(int32_t kind, const std::string& name)
{
    MenuDataGameMain* s = openInvitationsHud();
    if (!s)
        return;
    s->latestInviteKind = kind;
    const bool known = kind >= 0 && kind < kInviteKindCount;
    if (known) {
        const InviteKind& invite = kInviteKinds[kind];
        // The name is an argument, never part of the format.
        std::string text = FormatChecked(s->manager->GetLocalization().Get(invite.key), name);
        if (text.size() > kInviteLimit)
            text.resize(kInviteLimit);
        showInvite(*s, invite.tab, text);
        if (invite.tab == kClan) {
            s->clanAcceptCommand = invite.accept;
            s->clanRefuseCommand = invite.refuse;
        }
    }
    // With the query panel already shown, the matching tab is selected; otherwise the open
    // button's flash restarts.
    if (s->currentPanel && s->currentPanel == s->items.queryPanel)
        selectLatestInviteTab(*s);
    else
        restartFlash(s->items.queryOpen);
    if (known)
        restartFlash(s->items.tabs[kInviteKinds[kind].tab]);
}

// Here kind is a tab index (0 party, 1 trade, 2 clan), not an index into kInviteKinds.
void ClearInviteQuery(int32_t kind)
{
    MenuDataGameMain* s = openInvitationsHud();
    if (!s || kind < 0 || kind >= kTabs)
        return;
    clearInvite(*s, static_cast<Tab>(kind));
}

// Reacts only to the frame name "End": every panel is hidden, and if a switch is pending, the next
// panel comes in with "Begin".
void Menu_Game_Animation(const char* first, const void*)
{
    MenuDataGameMain* s = openInvitationsHud();
    if (!s || !first || std::strcmp(first, "End") != 0)
        return;
    hidePanels(*s);
    s->currentPanel = nullptr;
    if (DialogItem* pending = s->pendingPanel)
        bringIn(*s, pending);
}
