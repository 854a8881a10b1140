/*
 * Drives the start menu dialog through Menu_Main's open, tick and close events, which share one
 * static MainMenuState. Opening stores the menu's named items, wires the two site buttons, writes
 * the version, starts the music and begins fetching the site's version file. Each tick reacts once
 * to a change in the fetch. A loaded page is shown as text or built into a dynamic menu, and
 * "NeedUpdate" is revealed when the versions differ. Closing stops the music and drops the fetcher
 * and the item pointers. Every event then also reaches the default worker, except tooltip queries,
 * which return 0.
 */
#include "game/screens/MainMenu.h"

#include "game/client/QuitApplication.h"
#include "game/screens/Browser.h"
#include "game/screens/LoadingSplash.h"
#include "game/client/Client.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"

#include "engine/platform/Application.h"

#include <tinyxml2.h>

#include <cstdio>
#include <memory>

namespace {

// The menu music: entry 5 of the Sounds list.
constexpr int32_t kMenuMusic = 5;
constexpr intptr_t kNoMusic = -1;

// The item pointers are null until MainMenuOnOpen and are cleared on closing; manager keeps its
// last value after closing.
struct MainMenuState {
    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    DialogItem* version = nullptr;
    DialogItem* info = nullptr;
    DialogItem* openUrl = nullptr;
    DialogItem* needUpdate = nullptr;
    std::unique_ptr<Browser> browser;
};

MainMenuState& menu()
{
    static MainMenuState s_state;
    return s_state;
}

UrlOpener& opener()
{
    static UrlOpener s_opener;
    return s_opener;
}

// An installed opener is used in place of the application's. The program is asked to quit in every
// case, even when neither exists.
void openAndQuit(const std::string& address)
{
    if (opener())
        opener()(address);
    else if (engine::Application* application = engine::Application::getInstance())
        application->openURL(address);
    QuitApplication();
}

void MainMenuOpenSite(DialogItem*, intptr_t)
{
    openAndQuit(GetSiteAddress());
}

void MainMenuOpenNewClient(DialogItem*, intptr_t)
{
    openAndQuit(GetSiteAddress() + kNewClientPage);
}

void showMainMenu(DialogItem* item, bool shown)
{
    if (!item)
        return;
    if (shown)
        item->flags |= DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
    else
        item->flags &= ~(DialogItem::kFlagVisible | DialogItem::kFlagEnabled);
}

// The dynamic menu and then each of its descendants, depth first, go just
// before "Info" in the draw order.
void placeBeforeInfo(DialogManager& manager, DialogItem* item, int32_t infoId)
{
    // Each item in turn goes just before "Info", so the order is kept: a parent, then its first
    // child and that child's descendants, then the next child, all ahead of "Info".
    manager.PlaceBefore(item->id, infoId);
    std::vector<DialogItem*> children;
    manager.GetChildren(item->id, children);
    for (DialogItem* child : children)
        placeBeforeInfo(manager, child, infoId);
}

void MainMenuOnOpen(DialogItem* root)
{
    MainMenuState& state = menu();
    state.manager = root->manager;
    state.root = root;
    state.version = root->FindChild("Version");
    state.info = root->FindChild("Info");
    state.openUrl = root->FindChild("OpenUrl");
    state.needUpdate = root->FindChild("NeedUpdate");
    if (state.openUrl)
        state.openUrl->SetHook(DialogButton::kHookClicked, MainMenuOpenSite);
    if (state.needUpdate)
        state.needUpdate->SetHook(DialogButton::kHookClicked, MainMenuOpenNewClient);

    // For the version {1, 74, 0}, the number reads 1.074.00, because %.3d pads the minor part to
    // three digits and %.2d pads the build to two.
    if (DialogText* text = state.version ? state.version->AsText() : nullptr) {
        char number[64];
        std::snprintf(number, sizeof number, " \\c<200 200 200><%d.%.3d.%.2d>\\b", kClientVersion[0],
                      kClientVersion[1], kClientVersion[2]);
        // The localised word is text, not a format.
        text->SetReadyText(state.manager->GetLocalization().Get("version") + number);
        text->Relayout();
    }

    // The music handle is stored in the root's userPointer so that MainMenuOnClose can tell
    // whether there is music to stop.
    root->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(state.manager->PlayMusic(kMenuMusic)));

    state.browser = std::make_unique<Browser>();
    state.browser->Open(GetSiteAddress() + kVersionFile);
    showMainMenu(state.needUpdate, false);

    ReleaseLoadingSplashHold();
}

void MainMenuOnTick()
{
    MainMenuState& state = menu();
    Browser* browser = state.browser.get();
    // Only a change in the fetcher's state since the last tick is handled, so a loaded page is
    // processed once.
    if (!browser || browser->state == browser->seenState)
        return;
    browser->seenState = browser->state;
    if (browser->state != Browser::kLoaded)
        return;
    const std::string text = browser->pageIndex >= 0 ? browser->pages[browser->pageIndex] : std::string();

    if (DialogText* info = state.info ? state.info->AsText() : nullptr) {
        // Text counts as a menu only if it has at least kMenuTextMinimum characters and begins
        // with an XML declaration; any other text is shown as it is.
        const bool isMenu = text.size() >= DialogText::kMenuTextMinimum && text.rfind("<?xml", 0) == 0;
        if (isMenu)
            state.manager->BuildDynamicMenu(info, text, DialogManager::MenuSource::Fetched);
        else
            info->SetReadyText(text);
        info->Relayout();
        if (DialogItem* dynamicMenu = state.root->FindChild("DynamicMenu"))
            placeBeforeInfo(*state.manager, dynamicMenu, info->id);
    }
    if (VersionFileNeedsUpdate(text))
        showMainMenu(state.needUpdate, true);
}

void MainMenuOnClose(DialogItem* root)
{
    MainMenuState& state = menu();
    // The engine numbers audio from 0.
    if (reinterpret_cast<intptr_t>(root->userPointer) >= 0) {
        // Setting kNoMusic afterwards makes a second closing skip StopMusic.
        StopMusic();
        root->userPointer = reinterpret_cast<void*>(kNoMusic);
    }
    state.browser.reset();
    state.root = nullptr;
    state.version = nullptr;
    state.info = nullptr;
    state.openUrl = nullptr;
    state.needUpdate = nullptr;
}

} // namespace

int32_t Menu_Main(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        MainMenuOnOpen(item);
        break;
    case kEventClosing:
        MainMenuOnClose(item);
        break;
    case kEventTick:
        MainMenuOnTick();
        break;
    case kEventTooltipQuery:
        return 0;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

void SetMainMenuUrlOpener(UrlOpener newOpener)
{
    opener() = std::move(newOpener);
}

std::string GetSiteAddress()
{
    // Without a client, the default configuration's address is used. A missing final slash is
    // added, so an empty address becomes a single slash.
    std::string site = GlobalClient ? GlobalClient->config.siteAddress : ClientConfig().siteAddress;
    if (site.empty() || site.back() != '/')
        site += '/';
    return site;
}

DialogItem* GetMainMenuRoot()
{
    return menu().root;
}

Browser* GetMainMenuBrowser()
{
    return menu().browser.get();
}

bool VersionFileNeedsUpdate(const std::string& text)
{
    tinyxml2::XMLDocument document;
    // Text that is not well-formed XML, or that has no top-level "Version" element, never asks for
    // an update.
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* version = document.FirstChildElement("Version");
    if (!version)
        return false;
    // Missing attributes read as 0. So v1="1" v2="74" with no v3 matches {1, 74, 0}, while v2="75"
    // asks for an update.
    return version->IntAttribute("v1", 0) != kClientVersion[0] || version->IntAttribute("v2", 0) != kClientVersion[1]
        || version->IntAttribute("v3", 0) != kClientVersion[2];
}
