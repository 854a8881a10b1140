/*
 * Drives the clan politics screen: the server's clan list is split into war, union and other maps
 * and shown one tab at a time in a list whose rows carry their tab as value. Menu_ClanPolitic
 * opens the screen (finding items, hooking buttons, clearing state) and then refreshes it. A
 * refresh blanks the view and, for a clan member, sends SendClanRelationList; ReadClanPolitic
 * later sorts the server's entries into the maps and refills the list. Leaders get three buttons
 * that send a /clanchrel chat command for the chosen row, and hero events or departing subjects
 * trigger a new refresh.
 */
#include "game/screens/ClanPoliticLists.h"

#include "game/client/Client.h"
#include "game/client/DataMessages.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Observer.h"
#include "game/model/SubjectEvents.h"
#include "game/world/Clan.h"
#include "game/screens/ClanScreenItems.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/render3d/RenderLayers.h"

#include <string>

namespace {

// Passed as the channel argument of every /clanchrel chat command that act sends.
constexpr uint8_t kClanPoliticListsCommandChannel = 2;

// The screen's single instance when its root is set and still live, else null; every hook goes
// through this, so a click arriving after closing (root reset to null) does nothing.
ClanPoliticLists* openScreenClanPoliticLists()
{
    ClanPoliticLists& s = GetClanPoliticLists();
    return s.root && s.root->IsLive() ? &s : nullptr;
}

// The item as a list only when it exists, is live and is of list kind; the static_cast relies on
// that kind check coming first.
DialogList* asListClanPoliticLists(DialogItem* item)
{
    return item && item->IsLive() && item->GetType() == DialogItem::kKindList ? static_cast<DialogList*>(item)
                                                                                : nullptr;
}

// Null for a missing or dead item; otherwise whatever AsButton gives, which callers still
// null-check.
DialogButton* asButtonClanPoliticLists(DialogItem* item)
{
    return item && item->IsLive() ? item->AsButton() : nullptr;
}

// The map behind the current tab; kOthers and any value that is neither kWars nor kUnions both
// land on others.
const std::map<std::string, int32_t>& tabMap(const ClanPoliticLists& s)
{
    switch (s.tab) {
    case ClanPoliticLists::kWars:
        return s.wars;
    case ClanPoliticLists::kUnions:
        return s.unions;
    default:
        return s.others;
    }
}

// Swaps the make-union item's caption between the localized break and make texts; breaking is true
// on the union tab or when a union row is chosen, matching the verb onMakeUnion will send.
void showUnionCaption(ClanPoliticLists& s, bool breaking)
{
    if (DialogText* caption = s.items.makeUnion ? s.items.makeUnion->AsText() : nullptr) {
        caption->SetReadyText(s.manager->GetLocalization().Get(breaking ? "clan_break_union" : "clan_make_union"));
        caption->Relayout();
    }
}

// Rebuilds the rows from the current tab's map in the map's name order, so the list mirrors one
// map. Each row's value is the tab, which is how chosenRow and act know a row's relation; the clan
// id is not put in the row.
void fill(ClanPoliticLists& s)
{
    DialogList* list = asListClanPoliticLists(s.items.list);
    if (!list)
        return;
    list->Clear();
    for (const auto& [name, id] : tabMap(s))
        list->AddRow(name, s.tab, true, s.tab);
    list->Relayout();
}

// Puts the screen back to its empty look first (plain caption, hidden name, empty list, buttons
// hidden), so a player without a clan or membership sees nothing stale. Only then, for a member,
// it requests the relation list, observes the clan and fills in name, icon and the leader's
// buttons. The list stays empty here until ReadClanPolitic fills it.
void refreshClanPoliticLists(ClanPoliticLists& s)
{
    // Adds a robot observer only when none is held, so repeated refreshes do not stack observers.
    s.observers.ObserveRobot(*s.root);
    showUnionCaption(s, false);
    HideItem(s.items.clanName);
    if (DialogText* name = s.items.clanName ? s.items.clanName->AsText() : nullptr)
        name->ClearText();
    if (DialogList* list = asListClanPoliticLists(s.items.list)) {
        list->Clear();
        list->Relayout();
    }
    if (DialogImage* icon = s.items.clanIcon ? s.items.clanIcon->AsImage() : nullptr)
        icon->SetShader(1);
    for (DialogItem* button : {s.items.declareWar, s.items.makePeace, s.items.makeUnion})
        HideItem(button);

    const PlayerClan own = FindClanScreenClan();
    if (!own.clan || !own.member)
        return;
    SendClanRelationList();
    // Replaces the clan observer from any earlier refresh, so events follow the current clan.
    s.observers.ObserveClan(*own.clan, *s.root);
    // Any non-zero leader value counts; the flag gates both the buttons shown below and act.
    s.leader = own.member->leader != 0;
    ShowReadyText(s.items.clanName, own.clan->name);
    ShowEnabled(s.items.clanName);
    for (DialogItem* button : {s.items.declareWar, s.items.makePeace, s.items.makeUnion}) {
        if (button && s.leader)
            button->Show();
    }
    if (DialogImage* icon = s.items.clanIcon ? s.items.clanIcon->AsImage() : nullptr) {
        if (HasRenderContext())
            own.clan->GetIconTexture();
        icon->SetSprite(own.clan->GetIconName());
    }
}

// Only check-style buttons among the three tab buttons change: the clicked one is checked, the
// others cleared, then the list is rebuilt for the new tab.
void chooseTab(ClanPoliticLists& s, DialogItem* clicked, ClanPoliticLists::Tab tab)
{
    for (DialogItem* item : {s.items.showWar, s.items.showUnion, s.items.showOthers}) {
        DialogButton* button = asButtonClanPoliticLists(item);
        if (!button || !button->IsCheck())
            continue;
        if (item == clicked)
            button->SetChecked();
        else
            button->ClearChecked();
    }
    s.tab = tab;
    fill(s);
}

void onShowWar(DialogItem* item, intptr_t)
{
    if (ClanPoliticLists* s = openScreenClanPoliticLists())
        chooseTab(*s, item, ClanPoliticLists::kWars);
}

// Every row on the union tab is a union, so the caption reads as breaking until a row choice
// recomputes it.
void onShowUnion(DialogItem* item, intptr_t)
{
    if (ClanPoliticLists* s = openScreenClanPoliticLists()) {
        chooseTab(*s, item, ClanPoliticLists::kUnions);
        showUnionCaption(*s, true);
    }
}

void onShowOthers(DialogItem* item, intptr_t)
{
    if (ClanPoliticLists* s = openScreenClanPoliticLists()) {
        chooseTab(*s, item, ClanPoliticLists::kOthers);
        showUnionCaption(*s, false);
    }
}

// The chosen row's value (its tab) and text (the clan name); false without one.
bool chosenRow(const ClanPoliticLists& s, int32_t& value, std::string& name)
{
    DialogList* list = asListClanPoliticLists(s.items.list);
    const int32_t selected = list ? list->GetSelected() : -1;
    if (selected < 0 || selected >= list->GetRowCount())
        return false;
    value = list->rows[static_cast<size_t>(selected)].value;
    name = list->GetRowText(selected);
    return true;
}

// Runs when the list selection changes: the caption reads break only when a row is chosen and its
// value is kUnions; with no row chosen it reads make.
void onRowChosenClanPoliticLists(DialogItem*, intptr_t)
{
    ClanPoliticLists* s = openScreenClanPoliticLists();
    int32_t value = 0;
    std::string name;
    if (s)
        showUnionCaption(*s, chosenRow(*s, value, name) && value == ClanPoliticLists::kUnions);
}

// Sends the relation command for the chosen row when its tab allows it.
void act(const char* (*command)(int32_t tab))
{
    ClanPoliticLists* s = openScreenClanPoliticLists();
    int32_t value = 0;
    std::string name;
    // A closed screen, a non-leader or no chosen row sends nothing.
    if (!s || !s->leader || !chosenRow(*s, value, name))
        return;
    // A null verb means the button's command does not fit the row's tab.
    const char* verb = command(value);
    // The text is "/clanchrel ", the verb, a space and the row's clan name; a war row with the
    // peace button gives "/clanchrel piece " followed by the name. Without a client nothing is
    // sent.
    if (verb && GlobalClient)
        GlobalClient->SendChatMessage(("/clanchrel " + std::string(verb) + " " + name).c_str(), kClanPoliticListsCommandChannel, 0);
}

void onDeclareWar(DialogItem*, intptr_t)
{
    // War is offered for union and other rows; a war row gives no verb.
    act([](int32_t tab) -> const char* { return tab != ClanPoliticLists::kWars ? "war" : nullptr; });
}

void onMakePeace(DialogItem*, intptr_t)
{
    // Peace applies only to rows from the war tab.
    act([](int32_t tab) -> const char* { return tab == ClanPoliticLists::kWars ? "piece" : nullptr; });
}

void onMakeUnion(DialogItem*, intptr_t)
{
    // Other rows get union and union rows get union_break, matching the caption showUnionCaption
    // sets; war rows get nothing.
    act([](int32_t tab) -> const char* {
        if (tab == ClanPoliticLists::kOthers)
            return "union";
        return tab == ClanPoliticLists::kUnions ? "union_break" : nullptr;
    });
}

// Binds the single instance to the newly opened root: items are found by name, and missing ones
// stay null and are skipped when hooking. The tab is reset to kOthers with its button checked and
// the leader flag cleared; the refresh that Menu_ClanPolitic runs next sets the flag again.
void openClanPoliticLists(ClanPoliticLists& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    ClanPoliticLists::Items& it = s.items;
    it.clanIcon = FindNamedChild(root, "ClanIcon");
    it.clanName = FindNamedChild(root, "ClanName");
    it.declareWar = FindNamedChild(root, "DeclareWar");
    it.makePeace = FindNamedChild(root, "MakePiece");
    it.makeUnion = FindNamedChild(root, "MakeUnion");
    it.showWar = FindNamedChild(root, "ShowWar");
    it.showUnion = FindNamedChild(root, "ShowUnion");
    it.showOthers = FindNamedChild(root, "ShowPiece");
    it.list = FindNamedChild(root, "ClanList");
    const std::pair<DialogItem*, DialogHook> hooks[] = {
        {it.declareWar, onDeclareWar}, {it.makePeace, onMakePeace}, {it.makeUnion, onMakeUnion},
        {it.showWar, onShowWar},       {it.showUnion, onShowUnion}, {it.showOthers, onShowOthers},
    };
    for (const auto& [button, hook] : hooks) {
        if (button)
            button->SetHook(DialogButton::kHookClicked, hook);
    }
    if (it.list)
        it.list->SetHook(DialogList::kHookChanged, onRowChosenClanPoliticLists);
    // Open drops observers from any earlier opening before observing the hero and robot.
    s.observers.Open(*root);
    s.wars.clear();
    s.unions.clear();
    s.others.clear();
    s.tab = ClanPoliticLists::kOthers;
    s.leader = false;
    if (DialogButton* others = asButtonClanPoliticLists(it.showOthers))
        others->SetChecked();
}

// Forgets the items and root, so openScreenClanPoliticLists returns null and late hooks or
// ReadClanPolitic calls do nothing; the maps are left as they are.
void closeClanPoliticLists(ClanPoliticLists& s)
{
    s.observers.Close();
    s.items = {};
    s.root = nullptr;
}

// A destroyed subject's observer is released, with a refresh that may re-observe the robot or
// clan; other events refresh only when they come through the hero observer and concern the clan
// icon or relations. Each refresh sends a new relation list request.
void observedClanPoliticLists(ClanPoliticLists& s, int event, const ObserverRecord* record)
{
    const ClanScreenObservers::Source source = s.observers.SourceOf(record);
    if (event == kSubjectDestroyed) {
        s.observers.Release(source, [&s] { refreshClanPoliticLists(s); });
        return;
    }
    if (source == ClanScreenObservers::kHero && (event == kClanIconChanged || event == kClanRelationChanged))
        refreshClanPoliticLists(s);
}

} // namespace

// A function-local static: one instance, built on first use and shared by every caller for the
// rest of the run.
ClanPoliticLists& GetClanPoliticLists()
{
    static ClanPoliticLists lists;
    return lists;
}

// Returns true on both paths, so the message counts as handled even when its body is left unread.
bool ReadClanPolitic(netkit::BitStream& stream)
{
    ClanPoliticLists* s = openScreenClanPoliticLists();
    const PlayerClan own = FindClanScreenClan();
    if (!s || !own.clan)
        return true;
    ClanPoliticMessage message;
    // The three maps are emptied before sorting, so clans absent from this message vanish from
    // every tab.
    message.Read(stream);
    s->wars.clear();
    s->unions.clear();
    s->others.clear();
    // War is checked before union, so a clan reported both at war and in union lands on the war
    // tab. Example: a name first listed with an id at war and later with an id in neither relation
    // ends up only in others, with the later id.
    for (const auto& [name, id] : message.clans) {
        // A name listed again moves with its later id.
        s->wars.erase(name);
        s->unions.erase(name);
        s->others.erase(name);
        if (own.clan->IsAtWar(id))
            s->wars[name] = id;
        else if (own.clan->IsInUnion(id))
            s->unions[name] = id;
        else
            s->others[name] = id;
    }
    // Refills the visible list from whichever tab is open.
    fill(*s);
    return true;
}

// current is true only while item is this instance's live root, so refresh, close and observer
// events from another or a dead item are ignored; opening always takes the instance over. Tooltip
// queries return 0 and observer changes return kHandled without reaching the default worker; every
// other event also goes to DialogItemDefaultWorker.
int32_t Menu_ClanPolitic(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    ClanPoliticLists& s = GetClanPoliticLists();
    const bool current = s.root == item && item->IsLive();
    switch (event) {
    case kEventOpened:
        openClanPoliticLists(s, item);
        refreshClanPoliticLists(s);
        break;
    case kEventRefresh:
        if (current)
            refreshClanPoliticLists(s);
        break;
    case kEventClosing:
        if (current)
            closeClanPoliticLists(s);
        break;
    case kEventTooltipQuery:
        return 0;
    case kEventObservedChange:
        if (current)
            observedClanPoliticLists(s, static_cast<int>(a), reinterpret_cast<const ObserverRecord*>(p));
        return kHandled;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
