/*
 * Runs the poll screen on three levels: the categories, the polls of one category, and one poll
 * with its variants and their counts. chosenCategory and shownTitle pick the level, and
 * refreshPoll redraws it. List clicks and the back button move between levels, while ReadPolls
 * stores the server's answers and refreshes the open screen. The state outlives the dialog:
 * openPoll binds items and hooks and resets navigation, closePoll drops the item pointers, and the
 * hooks reach the state only through openScreenPoll. The tokens sent with each request come from
 * the last complete answer.
 */
#include "game/screens/PollScreen.h"

#include "game/base/StringHash.h"
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/PlayerContext.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/MenuDataPollMain.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"

#include "netkit/BitStream.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using DlgWrk::MenuDataPollMain;

namespace {

// The key looked up in the manager's key-repeat state when voting; while it is held, the vote is
// sent with its flag set.
constexpr int32_t kPollKeyAlt = 16;
// Milliseconds of gameClock between repeated requests while the screen is open.
constexpr int32_t kResendMs = 10000;
// The mode whose variants count the first votes and marks.
constexpr uint8_t kFirstCountMode = 1;
// The header rows are the first of their lists, of prototype 1.
constexpr int32_t kHeaderRow = 0;
constexpr int32_t kHeaderPrototype = 1;

// Null when there is no state or its root is gone or no longer live, so hooks that arrive after a
// close do nothing.
MenuDataPollMain* openScreenPoll()
{
    MenuDataPollMain* s = DlgWrk::MenuDataPollMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

// The upper 16 bits of GetType give the item's kind; only the slider kind is cast, and any other
// item or null gives null.
DialogSlider* asSlider(DialogItem* item)
{
    constexpr uint32_t kSliderKindMask = 0xFFFF0000u;
    return item && (item->GetType() & kSliderKindMask) == DialogItem::kKindSlider ? static_cast<DialogSlider*>(item)
                                                                                 : nullptr;
}

// Callers pass a non-negative row from ChosenRow; the row's value is the one it was added with.
int32_t rowValue(DialogList& list, int32_t row)
{
    return list.rows[static_cast<size_t>(row)].value;
}

// Mode 1 reads the first count and mark, and every other mode reads the second pair.
uint32_t voteCount(const PollVariant& variant, uint8_t mode)
{
    return mode == kFirstCountMode ? variant.firstCount : variant.secondCount;
}

bool voteMark(const PollVariant& variant, uint8_t mode)
{
    return mode == kFirstCountMode ? variant.firstMark : variant.secondMark;
}

// The variants' indices in the order shown: by text byte by byte, or by
// descending vote count read as signed.
std::vector<size_t> variantOrder(const PollDetails& details, bool byText)
{
    // The order starts as the identity, so no variants give an empty order.
    std::vector<size_t> order(details.variants.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto& variants = details.variants;
    if (byText) {
        // std::sort is not stable, so equal texts or equal counts may come in any order.
        std::sort(order.begin(), order.end(), [&](size_t l, size_t r) { return variants[l].text < variants[r].text; });
    } else {
        std::sort(order.begin(), order.end(), [&](size_t l, size_t r) {
            // Counts are compared as int32_t, so a count above 2147483647 turns negative and sorts
            // last; counts 3, 7, 5 show as 7, 5, 3.
            return static_cast<int32_t>(voteCount(variants[l], details.mode))
                   > static_cast<int32_t>(voteCount(variants[r], details.mode));
        });
    }
    return order;
}

// The poll's text, its named values in green and its owners.
std::string resultText(const PollDetails& details)
{
    std::string text = details.text;
    // One line for each named string: the name, then the integer stored under the same key.
    for (const auto& [key, name] : details.strings)
        text += "\\n\\c<100 255 100>" + name + ":\\b " + std::to_string(details.integers.GetValue(key));
    // The owners are added only when ownersFlag is set, each one after two spaces.
    if (details.ownersFlag) {
        text += GetLocalizedText("poll_owners");
        for (const std::string& owner : details.owners)
            text += "  " + owner;
    }
    return text;
}

void showContent(MenuDataPollMain& s, const std::string& text)
{
    // Content is rebuilt as a single unselectable row; without that list nothing shows.
    if (DialogList* content = AsDialogList(s.items.content)) {
        content->Clear();
        content->AddRow(text, 0, false);
        content->Relayout();
    }
}

void showPoll(MenuDataPollMain& s, DialogList* variants, DialogList* counts)
{
    const PollDetails& details = s.details;
    showContent(s, resultText(details));
    if (variants) {
        variants->Clear();
        // Both columns start with a header row, so variant rows begin at row 1 and row 0 acts as
        // that column's sort button.
        variants->AddRow(GetLocalizedText("poll_header_variants"), 0, true, kHeaderPrototype);
    }
    if (counts) {
        counts->Clear();
        counts->AddRow(GetLocalizedText("poll_header_votes"), 0, true, kHeaderPrototype);
    }
    for (size_t index : variantOrder(details, s.sortByText)) {
        const PollVariant& variant = details.variants[index];
        const std::string text = (voteMark(variant, details.mode) ? "[x] " : "") + variant.text;
        // A variant row's value is its index in details.variants rather than its shown position,
        // so onVote finds the variant after any sort. The count row takes the variant row's
        // height, or 0 without a variants list, so the two columns line up.
        const int32_t height = variants ? variants->AddRow(text, static_cast<int32_t>(index), true) : 0;
        if (counts)
            counts->AddRow(std::to_string(static_cast<int32_t>(voteCount(variant, details.mode))), 0, false, 0,
                           height);
    }
    if (variants)
        variants->Relayout();
    if (counts)
        counts->Relayout();
    // The proposed-answer field is emptied on every redraw of the poll.
    if (DialogTextField* field = s.items.addAnswerText ? s.items.addAnswerText->AsTextField() : nullptr)
        field->ClearText();
    for (DialogItem* item : {s.items.pagePrev, s.items.addAnswer, s.items.poll, s.items.addAnswerText})
        SetItemShown(item, true);
}

// Lists only the entries whose category equals chosenCategory, each valued with its index in
// s.list. The answer controls are hidden, and only the back button shows.
void showCategory(MenuDataPollMain& s, DialogList* polls)
{
    if (polls) {
        polls->Clear();
        for (size_t i = 0; i < s.list.size(); ++i) {
            if (s.list[i].category == s.chosenCategory)
                polls->AddRow(s.list[i].title, static_cast<int32_t>(i), true);
        }
        polls->Relayout();
    }
    showContent(s, GetLocalizedText("poll_choose_poll"));
    SetItemShown(s.items.pagePrev, true);
    for (DialogItem* item : {s.items.addAnswer, s.items.poll, s.items.addAnswerText})
        SetItemShown(item, false);
}

void showCategories(MenuDataPollMain& s, DialogList* categories)
{
    if (categories) {
        categories->Clear();
        // Each category once, in byte order; a row's value is an entry of it.
        std::set<std::pair<std::string, size_t>> firsts;
        std::set<std::string> seen;
        for (size_t i = 0; i < s.list.size(); ++i) {
            // seen keeps the first index of each category, and firsts sorts by name; categories b,
            // a, b at 0, 1, 2 give rows a (1) and b (0).
            if (seen.insert(s.list[i].category).second)
                firsts.emplace(s.list[i].category, i);
        }
        for (const auto& [category, index] : firsts)
            categories->AddRow(category, static_cast<int32_t>(index), true);
        categories->Relayout();
    }
    showContent(s, GetLocalizedText("poll_choose_category"));
    for (DialogItem* item : {s.items.pagePrev, s.items.addAnswer, s.items.poll, s.items.addAnswerText})
        SetItemShown(item, false);
}

// A non-empty shownTitle shows the poll. Otherwise chosenCategory chooses between one category and
// all categories, and the counts column is emptied, since only the poll fills it. The caption
// always reads category/title, and an empty part stays empty.
void refreshPoll(MenuDataPollMain& s)
{
    DialogList* contentList = AsDialogList(s.items.contentList);
    DialogList* rang = AsDialogList(s.items.contentListRang);
    if (!s.shownTitle.empty()) {
        showPoll(s, contentList, rang);
    } else {
        if (rang) {
            rang->Clear();
            rang->Relayout();
        }
        if (!s.chosenCategory.empty())
            showCategory(s, contentList);
        else
            showCategories(s, contentList);
    }
    if (DialogText* caption = s.items.caption ? s.items.caption->AsText() : nullptr) {
        caption->SetReadyText(s.chosenCategory + "/" + s.shownTitle);
        caption->Relayout();
    }
}

// Sends the name hash with the last complete poll token; the answer comes back through ReadPolls.
void askForPoll(MenuDataPollMain& s)
{
    SendPollOp1(s.nameHash, s.details.pollToken);
}

// The header of the shown poll's list: order by this column.
void sortBy(MenuDataPollMain& s, DialogList& list, bool byText)
{
    // Reached only from a header click; the selection is cleared so the header does not stay
    // chosen.
    s.sortByText = byText;
    list.ClearSelection();
    refreshPoll(s);
}

void onContentList(DialogItem* item, intptr_t)
{
    MenuDataPollMain* s = openScreenPoll();
    DialogList* list = AsDialogList(item);
    const int32_t row = ChosenRow(list);
    if (!s || row < 0)
        return;
    if (!s->shownTitle.empty()) {
        // A variant row only stays chosen for the vote.
        if (row == kHeaderRow)
            sortBy(*s, *list, true);
        return;
    }
    // Row values index s->list, and a value outside the current list is ignored.
    const auto entry = static_cast<size_t>(rowValue(*list, row));
    if (entry >= s->list.size())
        return;
    if (!s->chosenCategory.empty()) {
        const std::string& title = s->list[entry].title;
        // This only requests the poll: shownTitle is set only when a complete answer arrives, so
        // the screen stays on the category until then. The token goes back to 0 because it
        // belonged to the previous poll.
        s->details.name = title;
        s->details.pollToken = 0;
        s->nameHash = StringHash(title);
        askForPoll(*s);
        return;
    }
    // A category row's value is the first entry of that category, so that entry's category becomes
    // the chosen one.
    s->chosenCategory = s->list[entry].category;
    refreshPoll(*s);
}

void onContentListRang(DialogItem* item, intptr_t)
{
    MenuDataPollMain* s = openScreenPoll();
    DialogList* list = AsDialogList(item);
    if (s && ChosenRow(list) == kHeaderRow)
        sortBy(*s, *list, false);
}

void onPagePrevPoll(DialogItem*, intptr_t)
{
    MenuDataPollMain* s = openScreenPoll();
    if (!s)
        return;
    // Back goes up one level, from poll to category and from category to the category list; at the
    // top it does nothing and skips the redraw.
    if (!s->shownTitle.empty())
        s->shownTitle.clear();
    else if (!s->chosenCategory.empty())
        s->chosenCategory.clear();
    else
        return;
    refreshPoll(*s);
}

void onVote(DialogItem*, intptr_t)
{
    MenuDataPollMain* s = openScreenPoll();
    DialogList* list = s ? AsDialogList(s->items.contentList) : nullptr;
    const int32_t row = ChosenRow(list);
    // Row 0 is the header, so a vote needs a variant row, row > 0, of a shown poll.
    if (!s || s->shownTitle.empty() || row <= kHeaderRow)
        return;
    const auto index = static_cast<size_t>(rowValue(*list, row));
    if (index >= s->details.variants.size())
        return;
    const PollVariant& variant = s->details.variants[index];
    const bool flag = s->manager->GetKeyRepeat().IsHeld(kPollKeyAlt);
    // Mode 1 votes by the variant's text and other modes by its id; the poll is asked for again at
    // once so the new counts show.
    if (s->details.mode == kFirstCountMode)
        SendPollOp3(s->nameHash, variant.text, flag);
    else
        SendPollOp2(s->nameHash, variant.id, flag);
    askForPoll(*s);
    list->ClearSelection();
}

void onAddAnswer(DialogItem*, intptr_t)
{
    MenuDataPollMain* s = openScreenPoll();
    DialogTextField* field = s && s->items.addAnswerText ? s->items.addAnswerText->AsTextField() : nullptr;
    if (!field)
        return;
    const std::string answer = field->GetText();
    // An empty answer is not sent; the focus moves to the field instead.
    if (answer.empty()) {
        s->manager->SetFocus(field->id);
        return;
    }
    SendPollOp3(s->nameHash, answer, false);
    askForPoll(*s);
    // The focus is dropped only when the field still holds it.
    if (s->manager->focusedId == field->id)
        s->manager->SetFocus(0);
    field->ClearText();
}

void findItemsPoll(MenuDataPollMain& s, DialogItem* root)
{
    MenuDataPollMain::Items& it = s.items;
    it.contentList = FindNamedChild(root, "ContentList");
    it.contentListRang = FindNamedChild(root, "ContentListRang");
    it.content = FindNamedChild(root, "Content");
    it.caption = FindNamedChild(root, "Caption");
    it.pagePrev = FindNamedChild(root, "PagePrev");
    it.addAnswer = FindNamedChild(root, "AddAnswer");
    it.poll = FindNamedChild(root, "Poll");
    it.addAnswerText = FindNamedChild(root, "AddAnswerText");
    it.sliderAnswer = FindNamedChild(root, "SliderAnswer");
}

void openPoll(MenuDataPollMain& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    findItemsPoll(s, root);
    const std::pair<DialogItem*, DialogHook> hooks[] = {{s.items.pagePrev, onPagePrevPoll},
                                                        {s.items.addAnswer, onAddAnswer},
                                                        {s.items.poll, onVote}};
    for (const auto& [button, hook] : hooks) {
        if (button)
            button->SetHook(DialogButton::kHookClicked, hook);
    }
    if (s.items.contentList)
        s.items.contentList->SetHook(DialogList::kHookChanged, onContentList);
    if (s.items.contentListRang)
        s.items.contentListRang->SetHook(DialogList::kHookChanged, onContentListRang);
    // Every opening starts at the category list, sorted by text, with both tokens at 0.
    s.listToken = 0;
    s.details.pollToken = 0;
    s.sortByText = true;
    s.chosenCategory.clear();
    s.shownTitle.clear();
    // The "Poll" button of "Game" stays checked while this screen is open, and closePoll unchecks
    // it.
    SetDialogButtonChecked(*s.manager, "Game", "Poll", true);
    SendPollOp0(s.listToken);
    // The list of an earlier opening shows until the answer replaces it.
    refreshPoll(s);
}

void closePoll(MenuDataPollMain& s)
{
    if (s.manager)
        SetDialogButtonChecked(*s.manager, "Game", "Poll", false);
    // Only the item pointers and the root are dropped; the list, the details and the tokens stay
    // for the next opening.
    s.items = {};
    s.root = nullptr;
}

// The first tick only stamps the time. After that, a request goes out once more than kResendMs
// have passed since the stamp: with a stamp at 1000, it goes out at gameClock 11001.
void resend(MenuDataPollMain& s)
{
    if (!GlobalClient)
        return;
    const int32_t now = GlobalClient->gameClock;
    if (!s.stamped) {
        s.stamped = true;
        s.stamp = now;
    }
    if (now - s.stamp <= kResendMs)
        return;
    // Repeats the request for what the screen shows: the poll when one is shown, otherwise the
    // list.
    if (!s.shownTitle.empty())
        askForPoll(s);
    else
        SendPollOp0(s.listToken);
    s.stamp = now;
}

// Sets the slider from the variants list's wheel position; the event counts as handled even
// without a list or a slider.
int32_t wheelPoll(MenuDataPollMain& s, uint32_t event)
{
    DialogList* list = AsDialogList(s.items.contentList);
    if (DialogSlider* slider = list ? asSlider(s.items.sliderAnswer) : nullptr)
        slider->SetPosition(list->GetWheelPosition(event));
    return kHandled;
}

void scrollToSlider(MenuDataPollMain& s)
{
    DialogSlider* slider = asSlider(s.items.sliderAnswer);
    if (!slider)
        return;
    const float position = slider->GetPosition();
    // Both columns take the same scroll, so variants and counts stay aligned.
    for (DialogItem* item : {s.items.contentList, s.items.contentListRang}) {
        if (DialogList* list = AsDialogList(item))
            list->SetScroll(position);
    }
}

} // namespace

void ReadPolls(netkit::BitStream& stream, DialogManager& manager)
{
    // Without even the kind nothing was read.
    constexpr uint32_t kKindBits = 8;
    if (stream.GetNumberOfUnreadBits() < kKindBits)
        return;
    PollsMessage message;
    // complete is false when the stream ended early, and what was read is used anyway.
    const bool complete = message.Read(stream);
    MenuDataPollMain* s = DlgWrk::MenuDataPollMainInstance;
    // Without screen state, the message is read and then discarded.
    if (!s)
        return;
    if (message.kind == 0) {
        // A cut list still replaces the old one but keeps the old token.
        s->list = std::move(message.list);
        if (complete)
            s->listToken = message.listToken;
    } else if (message.kind == 1) {
        const uint32_t token = s->details.pollToken;
        s->details = std::move(message.details);
        // The token and the title are the last fields: a cut leaves them.
        if (complete) {
            s->shownTitle = s->details.name;
            s->nameHash = StringHash(s->details.name);
        } else {
            s->details.pollToken = token;
        }
    }
    // Redraws only when the dialog is open with a live root; otherwise the data waits for the next
    // opening's refresh.
    if (manager.IsOpen("Poll") && openScreenPoll())
        refreshPoll(*s);
}

// Any opened item becomes the root; the other events act only for the current root. Escape goes to
// the default worker, every other key goes to the game, and tooltip queries answer 0.
int32_t Menu_Poll(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataPollMain* s = DlgWrk::MenuDataPollMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        openPoll(*s, item);
        break;
    case kEventRefresh:
        if (current)
            refreshPoll(*s);
        break;
    case kEventClosing:
        if (current)
            closePoll(*s);
        break;
    case kEventTick:
        if (current)
            resend(*s);
        break;
    case kEventWheelBack:
    case kEventWheelForward:
        if (current)
            return wheelPoll(*s, event);
        break;
    case kEventKeyDown:
        if (a != kDialogKeyEscape)
            return PassKeyToGame(*item->manager, a, p);
        break;
    case kEventReport:
        // Only the slider's own value changes scroll the lists.
        if (current && a == kReportValueChanged && s->items.sliderAnswer && p == s->items.sliderAnswer->id)
            scrollToSlider(*s);
        break;
    case kEventTooltipQuery:
        return 0;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
