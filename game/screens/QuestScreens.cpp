/*
 * Drives two dialog screens that share one event worker: the quest offers of a location, which the
 * server fills through ReadLocGetQuests and from which the player takes the chosen offer, and the
 * hero's quest log, built from the quest entities among the hero's contents, from which the player
 * cancels one. Each screen's handlers sit in a QuestScreen table, and questWorker routes open,
 * refresh, close, row-click and observer events to them; every event except opening acts only
 * while the event's dialog is the recorded root. Opening finds the screen's items by child name
 * and hooks its button, and closing clears those pointers and the root. Observers on the hero or
 * on each quest turn content changes and destruction into fresh requests or rebuilt lists.
 */
#include "game/screens/QuestScreens.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Quest.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/MenuDataGetQuestMain.h"
#include "game/screens/MenuDataQuestsMain.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <utility>

using DlgWrk::MenuDataGetQuestMain;
using DlgWrk::MenuDataQuestsMain;

namespace {


Entity* playerHeroQuest()
{
    return GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
}

// The record of the open screen, else null.
template <typename Data>
Data* openScreenQuest(Data* s)
{
    // The click hooks reach the screen through the global instance, so they act only while it has
    // a root and that root is still live.
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

// The value of the chosen row of the screen's quest list: the quest id of an
// offer, the handle of a held quest; false without a chosen row.
template <typename Data>
bool chosenValue(Data& s, uint32_t& value)
{
    // ChosenRow gives a negative row when nothing is chosen. The row's int32 value is cast back to
    // unsigned, so it returns the uint32 that was cast to int32 when the row was added.
    DialogList* list = AsDialogList(s.items.questList);
    const int32_t row = ChosenRow(list);
    if (row < 0)
        return false;
    value = static_cast<uint32_t>(list->rows[static_cast<size_t>(row)].value);
    return true;
}

// The offers of a city.

void showOffers(MenuDataGetQuestMain& s)
{
    // Rows follow the order of s.offers, and each row's value is the offer's quest id so that
    // chosenValue can look the offer up again.
    DialogList* list = AsDialogList(s.items.questList);
    if (!list)
        return;
    list->Clear();
    for (const QuestOffer& offer : s.offers)
        list->AddRow(offer.title, static_cast<int32_t>(offer.questId), true);
    list->Relayout();
}

void describeOffer(MenuDataGetQuestMain& s)
{
    DialogList* desc = AsDialogList(s.items.questDesc);
    if (!desc)
        return;
    // The description is cleared even when nothing is chosen, so no earlier text stays beside an
    // unchosen list.
    desc->Clear();
    uint32_t questId = 0;
    if (chosenValue(s, questId)) {
        // Of two offers with one id the first is described.
        for (const QuestOffer& offer : s.offers) {
            if (offer.questId == questId) {
                desc->AddRow(offer.description, 0, false);
                break;
            }
        }
    }
    desc->Relayout();
}

// Click hook of GetQuest: it requests the chosen offer by quest id, and does nothing while the
// screen is closed or no row is chosen.
void onGetQuest(DialogItem*, intptr_t)
{
    MenuDataGetQuestMain* s = openScreenQuest(DlgWrk::MenuDataGetQuestMainInstance);
    uint32_t questId = 0;
    if (s && chosenValue(*s, questId))
        SendGetQuest(questId);
}

// Items are looked up first because the hook and every later handler use them. The offers are not
// drawn here: SendGetQuestList asks for them, and ReadLocGetQuests draws the list when the answer
// arrives.
void openOffers(MenuDataGetQuestMain& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    DialogManager& manager = *s.manager;
    s.items.toolTips = FindNamedChild(root, "ToolTips");
    s.items.questList = FindNamedChild(root, "QuestList");
    s.items.questDesc = FindNamedChild(root, "QuestDesc");
    s.items.getQuest = FindNamedChild(root, "GetQuest");
    if (s.items.getQuest)
        s.items.getQuest->SetHook(DialogButton::kHookClicked, onGetQuest);
    // The old hero observer is dropped before a new one is made, so reopening never leaves two
    // observers.
    s.heroObserver.reset();
    if (Entity* hero = playerHeroQuest())
        s.heroObserver = std::make_unique<ObserverDialog>(hero, root->id);
    if (manager.IsOpen("InvInst"))
        manager.CloseDialog("InvInst");
    SendGetQuestList();
    // The GetQuests button of the Location dialog is shown pressed while this screen is open;
    // closeOffers releases it.
    SetDialogButtonChecked(manager, "Location", "GetQuests", true);
}

void closeOffers(MenuDataGetQuestMain& s)
{
    // The received offers stay in the record; only the observer, the item pointers and the root
    // are reset.
    s.heroObserver.reset();
    if (s.manager)
        SetDialogButtonChecked(*s.manager, "Location", "GetQuests", false);
    s.items = {};
    s.root = nullptr;
}

void heroObserved(MenuDataGetQuestMain& s, int event, const ObserverRecord* record)
{
    // Records from any observer other than this screen's own are ignored.
    if (!record || !s.heroObserver || record->observer != s.heroObserver.get())
        return;
    // When the hero goes, only the observer is dropped. When anything enters or leaves the hero's
    // contents, the offers are requested again, and the list is redrawn when the answer comes in.
    if (event == kSubjectDestroyed)
        s.heroObserver.reset();
    else if (event == kActiveContentLeft || event == kActiveContentEntered)
        SendGetQuestList();
}

// The hero's quest log.

void setUsable(DialogItem* item, bool usable)
{
    // Making an item usable also shows it, but making it unusable only disables it, so a disabled
    // item stays visible.
    if (!item)
        return;
    if (usable)
        item->flags |= DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
    else
        item->flags &= ~DialogItem::kFlagEnabled;
}

// The live quest of the handle; null for anything else.
Quest* liveQuest(uint32_t handle)
{
    // Handle 0 is never looked up. A released entity or one not of kind kQuest gives null, so
    // callers can use the result without further checks.
    Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
    return entity && !entity->IsReleased() && entity->IsA(Kind::kQuest) ? static_cast<Quest*>(entity) : nullptr;
}

// The content handle of the chosen row; 0 without one.
uint32_t chosenHandle(MenuDataQuestsMain& s)
{
    uint32_t handle = 0;
    return chosenValue(s, handle) ? handle : 0;
}

// A null quest leaves the description empty.
void showTextQuest(DialogList& desc, const Quest* quest)
{
    desc.Clear();
    if (quest)
        desc.AddRow(quest->GetText(), 0, false);
    desc.Relayout();
}

// The quests among the hero's contents, each observed; `dying` is a quest
// that reports its destruction right now and is left out.
void rebuildQuest(MenuDataQuestsMain& s, const Entity* dying)
{
    DialogList* list = AsDialogList(s.items.questList);
    if (list)
        list->Clear();
    Entity* hero = playerHeroQuest();
    if (hero) {
        s.questObservers.clear();
        // Only an Active hero has contents; for any other hero the handle list is empty and so is
        // the quest list.
        const std::vector<uint32_t>* contents =
            hero->IsA(Kind::kActive) ? static_cast<Active*>(hero)->GetContents(0, 0) : nullptr;
        // A copy: observing and adding rows change nothing in the hero, but
        // the list is the hero's.
        const std::vector<uint32_t> handles = contents ? *contents : std::vector<uint32_t>();
        for (uint32_t handle : handles) {
            Quest* quest = liveQuest(handle);
            // While it reports its destruction, the dying quest may still be live among the
            // contents, so it is skipped by pointer instead of being observed again.
            if (!quest || quest == dying)
                continue;
            // Each quest gets its own observer tied to the log's dialog id, which is how its
            // events reach questObserved.
            s.questObservers.push_back(std::make_unique<ObserverDialog>(quest, s.root->id));
            if (list)
                list->AddRow(quest->GetTitle(), static_cast<int32_t>(handle), true);
        }
    }
    if (list)
        list->Relayout();
    // After a rebuild no row is chosen, so the description is blanked and Cancel is disabled until
    // a row is picked.
    if (DialogList* desc = AsDialogList(s.items.questDesc))
        showTextQuest(*desc, nullptr);
    setUsable(s.items.questCancel, false);
}

// Cancel is enabled only for a live chosen quest. For such a quest SendDescUpdate is sent with its
// handle, and a later kEntityChanged from that quest redraws the text in questObserved.
void describeQuest(MenuDataQuestsMain& s)
{
    DialogList* desc = AsDialogList(s.items.questDesc);
    const uint32_t handle = chosenHandle(s);
    const Quest* quest = liveQuest(handle);
    if (!quest)
        setUsable(s.items.questCancel, false);
    if (desc)
        showTextQuest(*desc, quest);
    if (quest) {
        setUsable(s.items.questCancel, true);
        SendDescUpdate(handle);
    }
}

// Click hook of QuestCancel: the chosen handle is checked again, because the quest may have gone
// since its row was drawn.
void onQuestCancel(DialogItem*, intptr_t)
{
    MenuDataQuestsMain* s = openScreenQuest(DlgWrk::MenuDataQuestsMainInstance);
    const uint32_t handle = s ? chosenHandle(*s) : 0;
    if (liveQuest(handle))
        SendCancelQuest(handle);
}

// The log, unlike the offers screen, is built at once from the hero's contents instead of waiting
// for the server.
void openLog(MenuDataQuestsMain& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    s.items.toolTips = FindNamedChild(root, "ToolTips");
    s.items.questList = FindNamedChild(root, "QuestList");
    s.items.questDesc = FindNamedChild(root, "QuestDesc");
    s.items.questCancel = FindNamedChild(root, "QuestCancel");
    if (s.items.questCancel)
        s.items.questCancel->SetHook(DialogButton::kHookClicked, onQuestCancel);
    rebuildQuest(s, nullptr);
    SetDialogButtonChecked(*s.manager, "Game", "Quests", true);
}

void closeLog(MenuDataQuestsMain& s)
{
    // Clearing the quest observers ends this screen's notifications for every quest.
    s.questObservers.clear();
    if (s.manager)
        SetDialogButtonChecked(*s.manager, "Game", "Quests", false);
    s.items = {};
    s.root = nullptr;
}

void questObserved(MenuDataQuestsMain& s, int event, const ObserverRecord* record)
{
    if (!record)
        return;
    // Only records of observers this screen owns are handled.
    auto mine = std::find_if(s.questObservers.begin(), s.questObservers.end(),
                             [&](const auto& observer) { return observer.get() == record->observer; });
    if (mine == s.questObservers.end())
        return;
    switch (event) {
    case kSubjectDestroyed: {
        // The observer goes while its subject notifies: the subject's pass
        // copes with observers leaving during it.
        const Entity* dying = reinterpret_cast<const Entity*>(record->a);
        s.questObservers.erase(mine);
        rebuildQuest(s, dying);
        break;
    }
    case kEntityChanged: {
        // The text is redrawn only when the changed quest is the chosen one; changes to other
        // quests leave the description alone.
        Quest* quest = liveQuest(chosenHandle(s));
        DialogList* desc = AsDialogList(s.items.questDesc);
        if (quest && desc && (*mine)->GetSubject() == static_cast<Observers*>(quest))
            showTextQuest(*desc, quest);
        break;
    }
    case kActiveContentLeft:
    case kActiveContentEntered:
        rebuildQuest(s, nullptr);
        break;
    default:
        break;
    }
}


// What each quest screen does on its events; both workers share the rest.
template <typename Data>
struct QuestScreen {
    // Called on kEventOpened with the dialog that becomes the root.
    void (*open)(Data&, DialogItem*);
    void (*refresh)(Data&);
    void (*close)(Data&);
    // Code 30 of "QuestList": a row was chosen or the rows were placed.
    void (*describe)(Data&);
    void (*observed)(Data&, int, const ObserverRecord*);
};

// Without a screen record every event goes to the default worker. Opening always takes the item as
// the new root, while refresh, close, reports and observer events act only when `current` says the
// item is that root.
template <typename Data>
int32_t questWorker(Data* s, const QuestScreen<Data>& screen, DialogItem* item, uint32_t event, intptr_t a,
                    intptr_t p)
{
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        screen.open(*s, item);
        break;
    case kEventRefresh:
        if (current)
            screen.refresh(*s);
        break;
    case kEventClosing:
        if (current)
            screen.close(*s);
        break;
    case kEventKeyDown:
        // Keys other than Escape go to the game. Escape falls through to the default worker.
        if (a != kDialogKeyEscape)
            return PassKeyToGame(*item->manager, a, p);
        break;
    case kEventReport:
        if (!current)
            break;
        if (a == kEventPointerEntered || a == kEventPointerLeft)
            return PassPointerToToolTips(s->items.toolTips, a, p);
        // Only row clicks whose p is the quest list's id redraw the description.
        if (a == kReportRowClicked && s->items.questList && p == s->items.questList->id)
            screen.describe(*s);
        break;
    case kEventTooltipQuery:
        // Tooltip queries answer 0 and never reach the default worker.
        return 0;
    case kEventObservedChange:
        if (current)
            screen.observed(*s, static_cast<int>(a), reinterpret_cast<const ObserverRecord*>(p));
        // Observer events are reported as handled even for a dialog that is not current, so they
        // never reach the default worker.
        return kHandled;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// A refresh of the log rebuilds it from the hero's contents.
void refreshLog(MenuDataQuestsMain& s)
{
    rebuildQuest(s, nullptr);
}

// On refresh the offers screen redraws the offers it has already received, while the log screen
// rebuilds itself from the hero.
const QuestScreen<MenuDataGetQuestMain> kOfferScreen{openOffers, showOffers, closeOffers, describeOffer, heroObserved};
const QuestScreen<MenuDataQuestsMain> kLogScreen{openLog, refreshLog, closeLog, describeQuest, questObserved};

} // namespace

void ReadLocGetQuests(netkit::BitStream& stream, DialogManager& manager)
{
    LocQuestsMessage message;
    message.Read(stream);
    // The offers are stored even while the screen is closed, so a later refresh shows them. The
    // list is redrawn at once only when LocGetQuests is open and the record's root is live.
    MenuDataGetQuestMain* s = DlgWrk::MenuDataGetQuestMainInstance;
    if (!s)
        return;
    s->offers = std::move(message.offers);
    if (manager.IsOpen("LocGetQuests") && openScreenQuest(s))
        showOffers(*s);
}

// Each worker binds its screen's global record to its handler table.
int32_t Menu_GetQuest(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return questWorker(DlgWrk::MenuDataGetQuestMainInstance, kOfferScreen, item, event, a, p);
}

int32_t Menu_Quests(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return questWorker(DlgWrk::MenuDataQuestsMainInstance, kLogScreen, item, event, a, p);
}
