/*
 * Runs the help screen. On opening, it finds the screen's parts, hooks the page buttons and the
 * question list, makes a Browser and requests the first page. Each tick reacts to a change in the
 * browser's state by showing a loading or failure text, or by parsing the loaded page as XML into
 * its text and a list of question rows. A question with a link opens that page through the
 * browser, and the page buttons step through the pages the browser holds. All of this uses one
 * program-wide HelpState, which the hooks find usable only while its root is live and a browser
 * exists.
 */
#include "game/screens/HelpScreen.h"

#include "game/screens/Browser.h"
#include "game/client/Client.h"
#include "game/model/PlayerContext.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"

#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kFirstPage = "begin.xml";
// A question with a link is a check row of prototype 1, one without a plain
// row of prototype 0.
constexpr int32_t kLinkPrototype = 1;
constexpr int32_t kPlainPrototype = 0;

// One record for the program; openScreenHelp accepts it only while its root is live and a browser
// exists.
struct HelpState {
    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    DialogItem* contentList = nullptr;
    DialogItem* content = nullptr;
    DialogItem* pageNext = nullptr;
    DialogItem* pagePrev = nullptr;
    std::unique_ptr<Browser> browser;
    // The links of the page on display, in the order of their rows.
    std::vector<std::string> links;
};

HelpState& help()
{
    static HelpState s_state;
    return s_state;
}

// Every hook goes through this, so a click after closing finds no state and does nothing.
HelpState* openScreenHelp()
{
    HelpState& s = help();
    return s.root && s.root->IsLive() && s.browser ? &s : nullptr;
}

void showTextHelp(HelpState& s, std::string_view text)
{
    if (DialogText* content = s.content ? s.content->AsText() : nullptr) {
        content->SetReadyText(text);
        content->Relayout();
    }
}

// With kPageCount slots, the last index never has a next page, and neither does one whose
// following slot is empty.
bool hasNextPage(const Browser& browser)
{
    return browser.pageIndex < Browser::kPageCount - 1 && !browser.pages[browser.pageIndex + 1].empty();
}

void setPageButtons(HelpState& s)
{
    SetItemShown(s.pageNext, hasNextPage(*s.browser));
    SetItemShown(s.pagePrev, s.browser->pageIndex >= 1);
}

void showPage(HelpState& s)
{
    setPageButtons(s);
    const Browser& browser = *s.browser;
    // A negative index gives an empty text, which tinyxml2 does not parse, so the bad-data text is
    // shown.
    const std::string text = browser.pageIndex >= 0 ? browser.pages[browser.pageIndex] : std::string();

    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* page = nullptr;
    if (document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS)
        page = document.RootElement();
    const tinyxml2::XMLElement* content = nullptr;
    const tinyxml2::XMLElement* questions = nullptr;
    // The root must be a KorvantPage with both Content and Questions; anything else shows the
    // bad-data text.
    if (page && std::string_view(page->Name()) == "KorvantPage") {
        content = page->FirstChildElement("Content");
        questions = page->FirstChildElement("Questions");
    }

    DialogList* list = AsDialogList(s.contentList);
    if (list)
        list->Clear();
    // Links are cleared along with the rows, so row values always index this page's links.
    s.links.clear();
    if (!content || !questions) {
        if (list)
            list->Relayout();
        showTextHelp(s, GetLocalizedText("help_bad_data"));
        return;
    }

    const char* pageText = content->Attribute("Text");
    showTextHelp(s, pageText ? pageText : "");
    for (const tinyxml2::XMLElement* question = questions->FirstChildElement("Question"); question;
         question = question->NextSiblingElement("Question")) {
        const char* questionText = question->Attribute("Text");
        const std::string_view shown = questionText ? questionText : "";
        const char* link = question->Attribute("Link");
        if (link && *link) {
            s.links.emplace_back(link);
            if (list)
                list->AddRow(shown, static_cast<int32_t>(s.links.size() - 1), true, kLinkPrototype);
        } else if (list) {
            list->AddRow(shown, 0, false, kPlainPrototype);
        }
    }
    if (list)
        list->Relayout();
}

// Opens the page named by the chosen row's link when the name passes IsHelpPageName. The selection
// is cleared so that the same question can be chosen again.
void onQuestion(DialogItem* item, intptr_t)
{
    HelpState* s = openScreenHelp();
    DialogList* list = AsDialogList(item);
    const int32_t row = ChosenRow(list);
    if (!s || row < 0)
        return;
    const int32_t link = list->rows[static_cast<size_t>(row)].value;
    if (link >= 0 && static_cast<size_t>(link) < s->links.size() && IsHelpPageName(s->links[link]))
        s->browser->Open(GetHelpPageAddress(s->links[link]));
    list->ClearSelection();
}

void onPageNext(DialogItem*, intptr_t)
{
    HelpState* s = openScreenHelp();
    if (!s || !hasNextPage(*s->browser))
        return;
    // The index moves first, then showPage also updates both buttons.
    ++s->browser->pageIndex;
    showPage(*s);
}

void onPagePrevHelp(DialogItem*, intptr_t)
{
    HelpState* s = openScreenHelp();
    if (!s || s->browser->pageIndex < 1)
        return;
    --s->browser->pageIndex;
    showPage(*s);
}

// Sets the hooks on each open and makes a new browser, which drops any earlier one and its
// request. It then requests the first page and checks the Game panel's Help button.
void openHelp(HelpState& s, DialogItem* root)
{
    s.manager = root->manager;
    s.root = root;
    s.contentList = FindNamedChild(root, "ContentList");
    s.content = FindNamedChild(root, "Content");
    s.pageNext = FindNamedChild(root, "PageNext");
    s.pagePrev = FindNamedChild(root, "PagePrev");
    if (s.pageNext)
        s.pageNext->SetHook(DialogButton::kHookClicked, onPageNext);
    if (s.pagePrev)
        s.pagePrev->SetHook(DialogButton::kHookClicked, onPagePrevHelp);
    if (s.contentList)
        s.contentList->SetHook(DialogList::kHookChanged, onQuestion);
    s.links.clear();
    s.browser = std::make_unique<Browser>();
    s.browser->Open(GetHelpPageAddress(kFirstPage));
    SetDialogButtonChecked(*s.manager, "Game", "Help", true);
}

// Clearing the root and the browser makes openScreenHelp fail, so late hooks and GetHelpBrowser
// find nothing.
void closeHelp(HelpState& s)
{
    // A pending request is dropped with its browser.
    s.browser.reset();
    if (s.manager)
        SetDialogButtonChecked(*s.manager, "Game", "Help", false);
    s.links.clear();
    s.root = nullptr;
    s.contentList = nullptr;
    s.content = nullptr;
    s.pageNext = nullptr;
    s.pagePrev = nullptr;
}

// Acts only when the state changed since the last tick, so each state's text is shown once: going
// from loading to loaded parses the page a single time.
void tickHelp(HelpState& s)
{
    Browser& browser = *s.browser;
    if (browser.state == browser.seenState)
        return;
    browser.seenState = browser.state;
    switch (browser.state) {
    case Browser::kLoading:
        showTextHelp(s, GetLocalizedText("help_loading"));
        break;
    case Browser::kLoaded:
        showPage(s);
        break;
    case Browser::kFailed:
        showTextHelp(s, GetLocalizedText("help_failed"));
        break;
    default:
        break;
    }
}

bool isPlainNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == '.' || c == '/';
}

} // namespace

// Accepts relative names made of letters, digits, '_', '-', '.' and '/'. "quests/intro.xml"
// passes, while an empty name, "/x", "../x", "a//b" and "a b.xml" fail.
bool IsHelpPageName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find("..") != std::string_view::npos || name.find("//") != std::string_view::npos)
        return false;
    for (char c : name) {
        if (!isPlainNameCharacter(c))
            return false;
    }
    return true;
}

// Joins the configured help address and the page with one slash: "help" and "begin.xml" give
// "help/begin.xml". An empty address gives "/begin.xml", and the default configuration is used
// without a client.
std::string GetHelpPageAddress(std::string_view page)
{
    std::string address = GlobalClient ? GlobalClient->config.helpAddress : ClientConfig().helpAddress;
    if (address.empty() || address.back() != '/')
        address += '/';
    address += page;
    return address;
}

Browser* GetHelpBrowser()
{
    HelpState* s = openScreenHelp();
    return s ? s->browser.get() : nullptr;
}

int32_t Menu_Help(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    HelpState& s = help();
    // Closing and ticking act only when the event is for the item the state was opened with and a
    // browser exists.
    const bool current = s.root == item && s.browser;
    switch (event) {
    case kEventOpened:
        openHelp(s, item);
        break;
    case kEventClosing:
        if (current)
            closeHelp(s);
        break;
    case kEventTick:
        if (current)
            tickHelp(s);
        break;
    case kEventKeyDown:
        if (a != kDialogKeyEscape) {
            // Keys other than Escape go to both the game and the screen; the game's answer is
            // returned unless it is kNotHandled.
            const int32_t answer = PassKeyToGame(*item->manager, a, p);
            const int32_t own = DialogItemDefaultWorker(item, event, a, p);
            return answer != kNotHandled ? answer : own;
        }
        break;
    case kEventTooltipQuery:
        // Tooltip queries get 0 without reaching the default worker.
        return 0;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
