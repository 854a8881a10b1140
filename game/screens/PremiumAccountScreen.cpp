/*
 * Builds two parallel lists from kTerms, the term names and their prices: each name row holds the
 * term's days and each price row its price. openPremiumAccount binds the items under "Menu", hooks
 * Ok and fills the lists. Each refresh rebuilds them against the current regls and disables Ok
 * until a list-changed report shows a chosen row. Ok's hook reads the days from the chosen row and
 * sends the chat command, and nothing here changes the hero's money.
 */
#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Hero.h"
#include "game/model/PlayerContext.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataPremiumAccountMain.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"

#include <cmath>
#include <string>

// The premium account purchase ("PremiumAccount"): six terms with their
// prices in regls, each price green when the hero can pay it and red when
// not. "Ok" sends the chosen term as the chat command "/buypremium <days>";
// the server decides, and its answer comes back as the hero's premium time.

using DlgWrk::MenuDataPremiumAccountMain;

namespace {

// The report code that the worker takes as a change of choice in the terms list.
constexpr int32_t kListChanged = 30;

struct Term {
    const char* key;
    int32_t days;
    int32_t price;
};
// The order sets the rows: row i of both lists comes from kTerms[i].
constexpr Term kTerms[] = {
    {"premium_term_day", 1, 35},         {"premium_term_three_days", 3, 90},
    {"premium_term_week", 7, 175},       {"premium_term_month", 30, 350},
    {"premium_term_half_year", 180, 1900}, {"premium_term_year", 360, 3300},
};

MenuDataPremiumAccountMain* openScreenPremiumAccount()
{
    MenuDataPremiumAccountMain* s = DlgWrk::MenuDataPremiumAccountMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

// The hero's regls as a whole number; 0 without a hero.
int64_t regls()
{
    // No client, no hero, or a NaN or infinite value gives 0. 349.9 regls truncate to 349, which
    // cannot pay the 350 of the month term.
    const Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    const double value = hero ? hero->GetParam(Hero::kSecondMoney) : 0.0;
    return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0;
}

void setOkEnabled(MenuDataPremiumAccountMain& s, bool enabled)
{
    if (DialogItem* ok = s.items.ok)
        ok->flags = enabled ? ok->flags | DialogItem::kFlagEnabled : ok->flags & ~DialogItem::kFlagEnabled;
}

void refreshPremiumAccount(MenuDataPremiumAccountMain& s)
{
    DialogList* list = s.items.list;
    DialogList* prices = s.items.listPrice;
    if (list)
        list->Clear();
    if (prices)
        prices->Clear();
    const int64_t available = regls();
    for (const Term& term : kTerms) {
        if (list)
            list->AddRowText(GetLocalizedText(term.key).c_str(), term.days, true);
        if (prices) {
            // Whole regls are compared with the price, and an exactly equal amount counts as
            // affordable.
            const char* color = available >= term.price ? "\\c<100 250 100>" : "\\c<250 150 150>";
            prices->AddRow(FormatChecked(GetLocalizedText("premium_price"), color, term.price), term.price, false);
        }
    }
    if (list)
        list->Relayout();
    if (prices)
        prices->Relayout();
    // Clearing the lists drops any choice, so Ok is disabled together with them.
    setOkEnabled(s, false);
}

void onOk(DialogItem*, intptr_t)
{
    MenuDataPremiumAccountMain* s = openScreenPremiumAccount();
    // Nothing happens with no open screen or no chosen row. The row's value is the days set in
    // refresh, so the week row sends "/buypremium 7". The price is not checked against regls here.
    const int32_t row = s ? ChosenRow(s->items.list) : -1;
    if (row < 0)
        return;
    const int32_t days = s->items.list->rows[static_cast<size_t>(row)].value;
    SendChatRequest(FormatChecked("/buypremium %d", days).c_str());
}

void openPremiumAccount(MenuDataPremiumAccountMain& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    DialogItem* menu = FindNamedChild(root, "Menu");
    // Items are reset before the lookup, so a missing child stays null.
    s.items = {};
    s.items.toolTips = FindNamedChild(menu, "ToolTips");
    s.items.list = AsDialogList(FindNamedChild(menu, "List"));
    s.items.listPrice = AsDialogList(FindNamedChild(menu, "ListPrice"));
    s.items.ok = FindNamedChild(menu, "Ok");
    HookClick(s.items.ok, onOk);
    refreshPremiumAccount(s);
}

void closePremiumAccount(MenuDataPremiumAccountMain& s)
{
    s.items = {};
    s.root = nullptr;
}

} // namespace

int32_t Menu_PremiumAccount(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataPremiumAccountMain* s = DlgWrk::MenuDataPremiumAccountMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        openPremiumAccount(*s, item);
        break;
    case kEventRefresh:
        if (current)
            refreshPremiumAccount(*s);
        break;
    case kEventClosing:
        if (current)
            closePremiumAccount(*s);
        break;
    case kEventKeyDown:
        // Escape goes only to the default worker; other keys go to the game and then to the
        // default worker as well.
        if (a != kDialogKeyEscape)
            PassKeyToGame(*item->manager, a, p);
        break;
    case kEventReport:
        if (!current)
            break;
        // A list-changed report enables Ok only when a row is chosen, and every other report goes
        // to the tooltips.
        if (a == kListChanged)
            setOkEnabled(*s, ChosenRow(s->items.list) >= 0);
        else
            PassPointerToToolTips(s->items.toolTips, a, p);
        break;
    case kEventTooltipQuery:
        return 0;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
