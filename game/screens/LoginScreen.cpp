/*
 * Runs the login dialog: Menu_Login dispatches its events, the button hooks act on clicks, and
 * Menu_Login_Animation takes the callbacks of its three animations (the whole screen, the
 * registration panel and the authorisation panel). All state lives in the global MenuDataLogin;
 * items are kept as ids and looked up through find on each use, which gives null for unbound or
 * dead items, so each step goes on when the layout lacks an item. LoginOnOpen binds ids,
 * animations and hooks, reads saved accounts, picks an avatar and connects; LoginOnTick slides the
 * authorisation panel in once the intro is done and the connection stands, and moves on to the
 * game once a hero is ready. Server answers arrive through LoginApplyResponse and
 * LoginShowResponse as localised status lines.
 */
#include "game/screens/LoginScreen.h"

#include "game/base/FormatChecked.h"
#include "game/base/Md5.h"
#include "game/base/RandomRange.h"
#include "game/base/StringHelpers.h"
#include "game/client/Client.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/LoginRequests.h"
#include "game/client/RequestSenders.h"
#include "game/model/AbstractFactory.h"
#include "game/model/HeroPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/PrototypesManager.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuDataLogin.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/client/Interface.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/2d/TextFieldTTF.h"
#include "engine/platform/FileUtils.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

using DlgWrk::MenuDataLogin;

namespace {

// The status log and the hint line keep at most this many bytes of one text.
constexpr size_t kTextLimit = 2047;
// Login and password need at least this many bytes.
constexpr int kMinimumLength = 6;
// Read under the writable folder.
constexpr const char* kUserDataFile = "Data/UserData.xml";
// What the observers report (the world manager's, the subject's end).
constexpr intptr_t kObservedGone = 0;
constexpr intptr_t kObservedWorldLoading = 39;
constexpr intptr_t kObservedRunCommands = 40;
// The tick answer that ends the dialog manager's pass for this frame.
constexpr int32_t kEndTickPass = 2;

// The response keys by answer code.
constexpr const char* kResponseKeys[] = {
    "LGN_RSP_VERSION_WRONG",      "LGN_RSP_HERO_EXIST",         "LGN_RSP_HERO_NOT_EXIST",
    "LGN_RSP_HERO_NOT_EXIST_REG_BAN", "LGN_RSP_HERO_NAME_WRONG", "LGN_RSP_HERO_EMAIL_WRONG",
    "LGN_RSP_HERO_NAME_EXIST",    "LGN_RSP_HERO_LGN_NOT_EXIST", "LGN_RSP_HERO_LGN_EXIST",
    "LGN_RSP_HERO_BUSY",          "LGN_RSP_HERO_PWD_WRONG",     "LGN_RSP_HERO_CANT_CREATE",
    "LGN_RSP_PSWD_NOT_CHECKED",   "LGN_RSP_LOGIN_OK",           "LGN_RSP_LOGIN_OK_BAN",
    "LGN_RSP_LOGIN_WRONG_HERO",   "LGN_RSP_LOGIN_NO_MONEY",     "LGN_RSP_CALLBACK",
};

// The global state; null makes every handler below return early.
MenuDataLogin* state()
{
    return DlgWrk::MenuDataLoginInstance;
}

DialogItem* find(const MenuDataLogin& s, int32_t id)
{
    // Id 0 marks an item that was not found at opening.
    if (!s.manager || id == 0)
        return nullptr;
    DialogItem* item = s.manager->FindItem(id);
    return item && item->IsLive() ? item : nullptr;
}

DialogText* findTextLogin(const MenuDataLogin& s, int32_t id)
{
    DialogItem* item = find(s, id);
    return item ? item->AsText() : nullptr;
}

DialogButton* findButton(const MenuDataLogin& s, int32_t id)
{
    DialogItem* item = find(s, id);
    return item ? item->AsButton() : nullptr;
}

DialogTextField* findField(const MenuDataLogin& s, int32_t id)
{
    DialogItem* item = find(s, id);
    return item ? item->AsTextField() : nullptr;
}

DialogList* findList(const MenuDataLogin& s, int32_t id)
{
    DialogItem* item = find(s, id);
    // Lists are told apart by their type and then cast.
    return item && item->GetType() == DialogItem::kKindList ? static_cast<DialogList*>(item) : nullptr;
}

std::string fieldText(const MenuDataLogin& s, int32_t id)
{
    DialogTextField* field = findField(s, id);
    return field ? field->GetText() : std::string();
}

std::string localised(const MenuDataLogin& s, const char* key)
{
    // The screen's manager first, then the client's; with neither the key itself is returned.
    if (s.manager)
        return s.manager->GetLocalization().Get(key);
    return GlobalClient ? GlobalClient->dialogManager.GetLocalization().Get(key) : std::string(key);
}

void cut(std::string& text)
{
    // Texts longer than 2047 bytes are cut before showing.
    if (text.size() > kTextLimit)
        text.resize(kTextLimit);
}

void rememberKey(MenuDataLogin& s, const char* key)
{
    // Keeps at most kShownKeysKept keys, dropping the oldest first.
    if (s.shownKeys.size() >= MenuDataLogin::kShownKeysKept)
        s.shownKeys.pop_front();
    s.shownKeys.emplace_back(key);
}

// Appends a finished text as a new line of the status log: no formatting
// reads it again, so a '%' from the server shows as it stands.
// The bound status log; before the screen has bound its items (a layout
// whose root runs another worker), the open "Login"'s own.
DialogText* findConsole(const MenuDataLogin& s)
{
    if (DialogText* bound = findTextLogin(s, s.items.console))
        return bound;
    DialogInfo* login = GlobalClient ? GlobalClient->dialogManager.GetDialogInfo("Login") : nullptr;
    DialogItem* root = login ? login->openRoot : nullptr;
    if (!root || !root->IsLive())
        return nullptr;
    DialogItem* panel = root->FindChild("MainPanel");
    // Without a MainPanel the console is looked for directly under the root.
    DialogItem* console = panel ? panel->FindChild("ConsoleDisplay") : root->FindChild("ConsoleDisplay");
    return console ? console->AsText() : nullptr;
}

void appendLine(MenuDataLogin& s, std::string text)
{
    DialogText* console = findConsole(s);
    if (!console)
        return;
    cut(text);
    // A break only before a second line, so the log does not begin blank; DropLinesToFit follows
    // Relayout so it trims by the new layout.
    if (console->GetCharCount(true) > 0)
        console->AppendNewLine();
    console->AppendReadyText(text);
    console->Relayout();
    console->DropLinesToFit();
}

// The localised key used as a template for the values, checked against them.
template <typename... Values>
void showStatus(const char* key, const Values&... values)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    // The key is remembered even when no status log is found.
    rememberKey(*s, key);
    appendLine(*s, FormatChecked(localised(*s, key), values...));
}

template <typename... Values>
void showHint(const char* key, const Values&... values)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    // Stored before the lookup, so it holds the last hint asked for even without a status line.
    s->hintKey = key;
    DialogText* line = findTextLogin(*s, s->items.statusLine);
    if (!line)
        return;
    std::string text = FormatChecked(localised(*s, key), values...);
    cut(text);
    line->SetReadyText(text);
    line->Relayout();
}

std::string caption(const MenuDataLogin& s, int32_t id)
{
    DialogText* text = findTextLogin(s, id);
    return text ? text->GetSourceText() : std::string();
}

void focus(MenuDataLogin& s, int32_t id)
{
    if (s.manager && find(s, id))
        s.manager->SetFocus(id);
}

void setChecked(MenuDataLogin& s, int32_t id, bool checked)
{
    DialogButton* button = findButton(s, id);
    if (!button)
        return;
    if (checked)
        button->SetChecked();
    else
        button->ClearChecked();
    button->Relayout();
}

bool isChecked(const MenuDataLogin& s, int32_t id)
{
    DialogButton* button = findButton(s, id);
    return button && button->GetState() == DialogButton::kChecked;
}

void setEnabledLogin(MenuDataLogin& s, int32_t id, bool enabled)
{
    if (DialogItem* item = find(s, id)) {
        if (enabled)
            item->flags |= DialogItem::kFlagEnabled;
        else
            item->flags &= ~DialogItem::kFlagEnabled;
    }
}

const std::string& frameName(const DialogAnimation& animation)
{
    // The static empty name keeps the returned reference valid when no frame plays.
    static const std::string none;
    const DialogAnimationFrame* frame = animation.GetCurrentFrame();
    return frame ? frame->name : none;
}

// Open and not sliding out, or sliding in.
bool openOrOpening(const DialogAnimation& animation, bool open)
{
    // Example: an open panel playing "End" is closing, so false; a closed panel playing "Begin"
    // already counts as open.
    return (open && frameName(animation) != "End") || frameName(animation) == "Begin";
}

// The two panels, each with its animation, open flag and pending mark.
struct Panel {
    // References into the state, so a Panel must not outlive it.
    DialogAnimation& animation;
    bool& open;
    MenuDataLogin::Pending mark;
};

Panel registrationPanel(MenuDataLogin& s)
{
    return {s.data.registerPanel, s.regPanelOpen, MenuDataLogin::Pending::Registration};
}

Panel authorisationPanel(MenuDataLogin& s)
{
    return {s.data.authorisePanel, s.authPanelOpen, MenuDataLogin::Pending::Authorization};
}

// Slides the panel out when it is open, else in, first sliding the other
// one out when that is open.
void togglePanel(MenuDataLogin& s, Panel panel, Panel other)
{
    // Any queued slide is dropped; only the middle case queues a new one. Example: authorisation
    // open and Registration clicked: pending becomes Registration and authorisation slides out;
    // its "End" callback reaches onPanelEnd, which starts registration's "Begin".
    s.pending = MenuDataLogin::Pending::None;
    if (openOrOpening(panel.animation, panel.open)) {
        panel.animation.PlayFrame("End");
    } else if (openOrOpening(other.animation, other.open)) {
        s.pending = panel.mark;
        other.animation.PlayFrame("End");
    } else {
        panel.animation.PlayFrame("Begin");
    }
}

void showAvatar(MenuDataLogin& s, int32_t index)
{
    DialogItem* icon = find(s, s.items.iconHero);
    if (!icon || s.avatars.empty())
        return;
    if (DialogImage* image = icon->AsImage()) {
        ResourceList* shaders = GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr;
        // The index must lie within avatars; callers pass a random one or one stepAvatar has
        // wrapped.
        image->SetShader(static_cast<int32_t>(s.avatars[static_cast<size_t>(index)]->GetIcon()), shaders);
    }
    // The shown index is kept in the icon's userPointer; avatarIndex reads it back, 0 without an
    // icon.
    icon->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(index));
}

int32_t avatarIndex(const MenuDataLogin& s)
{
    DialogItem* icon = find(s, s.items.iconHero);
    return icon ? static_cast<int32_t>(reinterpret_cast<intptr_t>(icon->userPointer)) : 0;
}

void stepAvatar(int32_t step)
{
    MenuDataLogin* s = state();
    if (!s || s->avatars.empty())
        return;
    const auto count = static_cast<int32_t>(s->avatars.size());
    int32_t index = avatarIndex(*s) + step;
    // Wraps both ways: with 4 avatars, 3 + 1 gives 0 and 0 - 1 gives 3.
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    showAvatar(*s, index);
}

void buildAvatars(MenuDataLogin& s)
{
    std::vector<const EntityPrototype*> prototypes;
    AbstractFactory::GetInstance().GetPrototypesManager().CollectAll(prototypes);
    for (const EntityPrototype* prototype : prototypes) {
        if (!prototype || !prototype->IsA(HeroPrototype::kCode))
            continue;
        const auto* hero = static_cast<const HeroPrototype*>(prototype);
        // Heroes with value -1 are no avatars.
        if (hero->GetValue() == -1)
            continue;
        auto place = s.avatars.begin();
        // Inserted by value ascending, after any equal values: values read as 3, 1, 3 end as 1, 3,
        // 3 with the first-read 3 ahead.
        while (place != s.avatars.end() && (*place)->GetValue() <= hero->GetValue())
            ++place;
        s.avatars.insert(place, hero);
    }
}

// "Data/UserData.xml" of the writable folder; anything unreadable leaves
// the map empty.
void readSavedAccounts(MenuDataLogin& s)
{
    s.savedAccounts.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + kUserDataFile;
    if (!files->isFileExist(path))
        return;
    const engine::Data bytes = files->getDataFromFile(path);
    tinyxml2::XMLDocument document;
    if (bytes.getSize() <= 0
        || document.Parse(reinterpret_cast<const char*>(bytes.getBytes()), static_cast<size_t>(bytes.getSize()))
            != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = document.FirstChildElement("UserData");
    for (const tinyxml2::XMLElement* user = root ? root->FirstChildElement("User") : nullptr; user;
         user = user->NextSiblingElement("User")) {
        int lastTimeNew = 0;
        // Entries lacking LastTimeNew, or with it at 1, are skipped.
        if (user->QueryIntAttribute("LastTimeNew", &lastTimeNew) != tinyxml2::XML_SUCCESS || lastTimeNew == 1)
            continue;
        const char* name = user->Attribute("Name");
        const char* nick = user->Attribute("Nick");
        std::string key = nick ? nick : "";
        ToLowerInPlace(key);
        // Keyed by the nick in lower case, so nicks differing only in case leave the last one
        // read; missing attributes become empty strings.
        s.savedAccounts[key] = {name ? name : "", nick ? nick : ""};
    }
}

// A panel sliding in checks its own button and clears the other; sliding
// out it clears its own, and the other shows whether its panel follows.
void checkForFrame(MenuDataLogin& s, const std::string& frame, int32_t own, int32_t other, bool otherFollows)
{
    // Example: registration playing "End" while authorisation is pending unchecks Registration and
    // checks Authorization ahead of its slide-in.
    if (frame == "Begin") {
        setChecked(s, own, true);
        setChecked(s, other, false);
    } else if (frame == "End") {
        setChecked(s, own, false);
        setChecked(s, other, otherFollows);
    }
}

void onFrameStart(MenuDataLogin& s, const void* data)
{
    // Only frames of the two panels' animations change the buttons.
    const auto* start = static_cast<const DialogAnimationFrameStart*>(data);
    if (!start || !start->frameName)
        return;
    const std::string frame = start->frameName;
    if (start->animation == &s.data.registerPanel)
        checkForFrame(s, frame, s.items.registration, s.items.authorization,
                      s.pending == MenuDataLogin::Pending::Authorization);
    else if (start->animation == &s.data.authorisePanel)
        checkForFrame(s, frame, s.items.authorization, s.items.registration,
                      s.pending == MenuDataLogin::Pending::Registration);
}

void onPanelEnd(MenuDataLogin& s, Panel closed, int32_t button, Panel other)
{
    // The open flag set by the "Init" callback is cleared on "End".
    closed.open = false;
    if (s.items.root != 0)
        focus(s, s.items.root);
    setChecked(s, button, false);
    // A slide queued by togglePanel starts now that this panel is out.
    if (s.pending == other.mark)
        other.animation.PlayFrame("Begin");
    // A cancel that came while a panel was open slides the whole screen out after the panel.
    if (s.closeRequested)
        s.data.animation.PlayFrame("End");
}

void deleteObservers(MenuDataLogin& s)
{
    s.worldManagerObserver.reset();
    s.worldObserver.reset();
}

void LoginOnOpen(DialogItem* root)
{
    MenuDataLogin* found = state();
    if (!found)
        return;
    MenuDataLogin& s = *found;
    DialogManager& manager = *root->manager;
    s.manager = &manager;

    // 1. The items, each found among its parent's direct children.
    MenuDataLogin::Items& items = s.items;
    // Ids of an earlier opening are dropped before binding anew.
    items = {};
    items.root = root->id;
    // Only direct children count; a missing parent or child gives id 0.
    auto child = [](DialogItem* parent, const char* name) -> int32_t {
        DialogItem* item = parent ? parent->FindChild(name) : nullptr;
        return item ? item->id : 0;
    };
    DialogItem* mainPanel = root->FindChild("MainPanel");
    items.mainPanel = mainPanel ? mainPanel->id : 0;
    DialogItem* regPanel = mainPanel ? mainPanel->FindChild("RegPanel") : nullptr;
    DialogItem* authPanel = mainPanel ? mainPanel->FindChild("AuthPanel") : nullptr;
    DialogItem* heroesPanel = mainPanel ? mainPanel->FindChild("HeroesPanel") : nullptr;
    items.regPanel = regPanel ? regPanel->id : 0;
    items.authPanel = authPanel ? authPanel->id : 0;
    items.heroesPanel = heroesPanel ? heroesPanel->id : 0;
    items.toolTips = child(root, "ToolTips");
    items.console = child(mainPanel, "ConsoleDisplay");
    items.statusLine = child(mainPanel, "StatusLine");
    items.cancel = child(mainPanel, "Cancel");
    items.escape = child(mainPanel, "Escape");
    items.registration = child(mainPanel, "Registration");
    items.authorization = child(mainPanel, "Authorization");
    items.login = child(authPanel, "Login");
    items.password = child(authPanel, "Password");
    items.enter = child(authPanel, "Enter");
    items.showPassword = child(authPanel, "ShowPassword");
    items.userList = child(heroesPanel, "UserList");
    // find works here because s.manager was set above; the slider is a child of the list itself.
    items.slider = child(find(s, items.userList), "Slider");
    items.nameHero = child(regPanel, "NameHero");
    items.createHero = child(regPanel, "CreateHero");
    items.avatarNext = child(regPanel, "AvatarNext");
    items.avatarPrev = child(regPanel, "AvatarPrev");
    items.iconHero = child(regPanel ? regPanel->FindChild("Images") : nullptr, "IconHero");

    s.data.Init(manager);
    const std::pair<DialogAnimation*, DialogItem*> animated[] = {
        {&s.data.animation, mainPanel}, {&s.data.registerPanel, regPanel}, {&s.data.authorisePanel, authPanel}};
    for (const auto& [animation, panel] : animated) {
        animation->item = panel;
        // Stopped first so a slide from an earlier opening does not carry on.
        animation->Stop();
        // The frames bring a panel back without its viewports, so the start
        // leaves them where the file puts them: a list's rows clip to it.
        if (panel)
            panel->MoveBy(animation->deltaXPosInit, animation->deltaYPosInit, false);
    }

    // 2. Hooks and the saved accounts.
    const std::pair<int32_t, DialogHook> hooks[] = {
        {items.cancel, LoginOnCancel},           {items.escape, LoginOnEscape},
        {items.registration, LoginOnRegistration}, {items.authorization, LoginOnAuthorization},
        {items.enter, LoginOnEnter},             {items.showPassword, LoginOnShowPassword},
        {items.createHero, LoginOnCreateHero},   {items.avatarNext, LoginOnAvatarNext},
        {items.avatarPrev, LoginOnAvatarPrev},
    };
    // Buttons missing from the layout are skipped.
    for (const auto& [id, hook] : hooks) {
        if (DialogItem* button = find(s, id))
            button->SetHook(DialogButton::kHookClicked, hook);
    }
    if (DialogItem* list = find(s, items.userList)) {
        list->SetHook(DialogList::kHookChanged, LoginOnHeroSelected);
        // The list lies over its rows in the draw order: the pointer must
        // reach the rows beneath it.
        list->flags &= ~DialogItem::kFlagEnabled;
    }
    readSavedAccounts(s);

    // 3. Flags, the first status line, the world manager's news.
    s.connected = false;
    s.requestPending = false;
    s.enteringGame = false;
    s.introDone = false;
    s.heroReady = false;
    s.regPanelOpen = false;
    s.authPanelOpen = false;
    s.closeRequested = false;
    s.registrationOpen = false;
    s.pending = MenuDataLogin::Pending::None;
    // A null userPointer marks the authorisation panel as not yet slid in; LoginOnTick sets it
    // when it slides the panel in.
    if (authPanel)
        authPanel->userPointer = nullptr;
    LoginShowStatus("login_connecting");
    // Observers of an earlier opening go before the world manager's is made, tied to the root's
    // id.
    deleteObservers(s);
    if (GlobalClient)
        s.worldManagerObserver = std::make_unique<ObserverDialog>(&GlobalClient->worldManager, root->id);

    // 4. The panels wait for the connection.
    setEnabledLogin(s, items.registration, false);
    // LoginOnTick enables both once the intro has ended and the connection stands.
    setEnabledLogin(s, items.authorization, false);
    if (heroesPanel)
        heroesPanel->Hide();

    // 5. The last login used here.
    if (GlobalClient && !GlobalClient->settings.lastEmail.empty()) {
        // With the login filled in, the "Init" callback later focuses the password instead.
        if (DialogTextField* login = findField(s, items.login))
            login->SetText(GlobalClient->settings.lastEmail);
    }

    // 6, 7. The avatars, one of them at random.
    if (s.avatars.empty())
        buildAvatars(s);
    if (!s.avatars.empty())
        showAvatar(s, RandomRange(0, static_cast<int>(s.avatars.size()) - 1));

    // 8. The connection.
    if (ConnectClient()) {
        s.data.animation.PlayFrame("Begin");
        return;
    }
    const std::string text = localised(s, "CONNECT_ERROR_CANT_CONNECT");
    // The text stays alive until this function returns, and is also set on the notice's text item
    // directly.
    if (manager.OpenDialog("ConnectingError", reinterpret_cast<intptr_t>(text.c_str()))) {
        // The notice's own worker does not read its parameter: its text
        // item takes the text here.
        DialogInfo* notice = manager.GetDialogInfo("ConnectingError");
        DialogItem* item = notice && notice->openRoot ? notice->openRoot->FindChild("Text") : nullptr;
        if (DialogText* shown = item ? item->AsText() : nullptr) {
            shown->SetReadyText(text);
            shown->Relayout();
        }
    }
    // When the connection fails the login screen is removed, leaving the notice.
    manager.DestroyItem(root);
}

void LoginOnClose()
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    deleteObservers(*s);
    for (DialogAnimation* animation : {&s->data.animation, &s->data.registerPanel, &s->data.authorisePanel}) {
        // Each animation stops and forgets its panel, which goes with the dialog.
        animation->Stop();
        animation->item = nullptr;
    }
    s->items = {};
    // Focus returns to the main menu's root when that root is live.
    if (DialogItem* main = GetMainMenuRoot(); main && main->IsLive() && s->manager)
        s->manager->SetFocus(main->id);
}

int32_t LoginOnTick()
{
    MenuDataLogin* s = state();
    if (!s)
        return 0;
    DialogItem* authPanel = find(*s, s->items.authPanel);
    // Runs once: the userPointer mark set below keeps it from repeating.
    if (s->introDone && s->connected && authPanel && authPanel->userPointer == nullptr) {
        s->data.authorisePanel.PlayFrame("Begin");
        setEnabledLogin(*s, s->items.authorization, true);
        setEnabledLogin(*s, s->items.registration, true);
        authPanel->userPointer = reinterpret_cast<void*>(intptr_t{1});
    }
    // Checked before heroReady, so SendGameEnter comes at the earliest on the tick after
    // ResetGameView, and only once the world is ready.
    if (s->enteringGame && IsWorldReady()) {
        SendGameEnter();
        s->enteringGame = false;
    }
    if (s->heroReady && s->introDone) {
        s->heroReady = false;
        // 1 while registration is open, else 0.
        ResetGameView(s->registrationOpen ? 1 : 0);
        s->enteringGame = true;
        // kEndTickPass also skips this tick's animation updates.
        return kEndTickPass;
    }
    s->data.animation.Update();
    s->data.registerPanel.Update();
    s->data.authorisePanel.Update();
    return 0;
}

void LoginOnWheel(DialogItem* root, uint32_t event)
{
    MenuDataLogin* s = state();
    DialogList* list = s ? findList(*s, s->items.userList) : nullptr;
    DialogItem* slider = s ? find(*s, s->items.slider) : nullptr;
    if (!list || !slider)
        return;
    // The hovered item, or its parent when it is no list, must be the hero list, so the wheel over
    // a row scrolls too.
    DialogItem* under = root->manager->FindItem(root->manager->hoveredId);
    if (under && under->GetType() != DialogItem::kKindList)
        under = root->manager->FindItem(under->parentId);
    if (under != list)
        return;
    // The list turns the wheel event into a slider position.
    static_cast<DialogSlider*>(slider)->SetPosition(list->GetWheelPosition(event));
}

int32_t LoginOnObserved(intptr_t observedEvent, intptr_t recordAddress)
{
    MenuDataLogin* s = state();
    const auto* record = reinterpret_cast<const ObserverRecord*>(recordAddress);
    if (!s)
        return 0;
    switch (observedEvent) {
    case kObservedGone:
        // Only the slot whose observer ended is reset; 1 tells Menu_Login the event was handled.
        for (std::unique_ptr<ObserverDialog>* slot : {&s->worldManagerObserver, &s->worldObserver}) {
            if (record && slot->get() == record->observer)
                slot->reset();
        }
        return 1;
    case kObservedWorldLoading:
        // The entity store is no subject of its own here: the world that
        // holds it is watched instead.
        if (GlobalClient && s->items.root != 0) {
            if (World* world = GlobalClient->worldManager.GetCurrentWorld())
                s->worldObserver = std::make_unique<ObserverDialog>(world, s->items.root);
        }
        return 1;
    case kObservedRunCommands:
        ExecuteCommandBuffer();
        return 1;
    default:
        return 0;
    }
}

void LoginOnReport(DialogItem* root, intptr_t code, intptr_t childId)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    if (code == kEventPointerEntered || code == kEventPointerLeft) {
        if (DialogItem* tips = find(*s, s->items.toolTips); tips && tips->worker)
            tips->worker(tips, kEventReport, code, childId);
    } else if (code == kReportEnter && (childId == s->items.login || childId == s->items.password)) {
        LoginOnEnter(root, 0);
    } else if (code == kReportTab) {
        if (childId == s->items.login)
            focus(*s, s->items.password);
        else if (childId == s->items.password)
            focus(*s, s->items.login);
    }
}

void LoginOnFocus(DialogItem* root, uint32_t event, intptr_t newHolder)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    if (event == kEventFocusGained) {
        // The new holder is read from the manager, not from the event.
        const int32_t holder = root->manager->focusedId;
        if (holder == 0)
            return;
        // Example: focus entering the password field shows "login_auth_password_use" filled with
        // 6.
        if (holder == s->items.nameHero)
            showHint("login_reg_use_symbols");
        else if (holder == s->items.login)
            showHint("login_auth_login_use", kMinimumLength);
        else if (holder == s->items.password)
            showHint("login_auth_password_use", kMinimumLength);
        return;
    }
    if (newHolder == 0)
        return;
    // Focus leaving for an item of another root clears the hint and pulls focus back to this root;
    // moves within the root change nothing.
    if (root->manager->GetRootId(static_cast<int32_t>(newHolder)) != root->id) {
        showHint("empty");
        root->manager->SetFocus(root->id);
    }
}

} // namespace

int32_t Menu_Login(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        LoginOnOpen(item);
        break;
    case kEventClosing:
        // Children report their closing too; only the root's counts.
        if (MenuDataLogin* s = state(); s && item->id == s->items.root)
            LoginOnClose();
        break;
    case kEventTick:
        // Ticks answer directly and never reach the default worker.
        return LoginOnTick();
    case kEventWheelBack:
    case kEventWheelForward:
        LoginOnWheel(item, event);
        // Wheel events stop here.
        return kHandled;
    case kEventReport:
        LoginOnReport(item, a, p);
        break;
    case kEventTooltipQuery:
        return 0;
    case kEventObservedChange:
        // An answer of 0 leaves the event to the default worker.
        if (const int32_t result = LoginOnObserved(a, p))
            return result;
        break;
    case kEventFocusGained:
    case kEventFocusLost:
        LoginOnFocus(item, event, p);
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

void Menu_Login_Show(DialogItem*)
{
}

void Menu_Login_Animation(const char* first, const void* second)
{
    MenuDataLogin* s = state();
    if (!s || !first)
        return;
    const std::string name = first;
    // "StartFrame" carries a frame-start record; the other names carry a C string naming a panel
    // or holding commands.
    if (name == "StartFrame") {
        onFrameStart(*s, second);
        return;
    }
    const char* data = static_cast<const char*>(second);
    const std::string text = data ? data : "";
    if (name == "Execute") {
        // "Execute" queues its text as commands.
        if (!text.empty())
            AddCommandText(text.c_str());
    } else if (name == "Init") {
        if (text == "AuthPanel") {
            s->authPanelOpen = true;
            // The password gets focus when the login is already filled in.
            focus(*s, fieldText(*s, s->items.login).empty() ? s->items.login : s->items.password);
            setChecked(*s, s->items.authorization, true);
        } else if (text == "RegPanel") {
            s->regPanelOpen = true;
            focus(*s, s->items.nameHero);
            setChecked(*s, s->items.registration, true);
        } else {
            // Any other "Init" text is the screen's own, ending the intro LoginOnTick waits for.
            s->introDone = true;
        }
    } else if (name == "End") {
        if (text == "AuthPanel")
            onPanelEnd(*s, authorisationPanel(*s), s->items.authorization, registrationPanel(*s));
        else if (text == "RegPanel")
            onPanelEnd(*s, registrationPanel(*s), s->items.registration, authorisationPanel(*s));
    }
}

void LoginShowStatus(const char* key)
{
    // A null key is shown as the empty key.
    showStatus(key ? key : "");
}

void LoginShowConnectError(const char* key)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    // The reason key is localised first and then fills the "login_no_connect" template.
    showStatus("login_no_connect", localised(*s, key ? key : ""));
}

void LoginApplyResponse(const LoginResponse& response)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    const std::string login = GlobalClient ? GlobalClient->account.login : std::string();
    switch (response.kind) {
    case 0:
        // Kind 0 fills its template with two numbers from the response.
        showStatus(kResponseKeys[0], static_cast<int32_t>(response.secondByte), static_cast<int32_t>(response.value));
        break;
    case LoginResponse::kHeroList: {
        // The login typed is kept as the last one used once the server lists heroes.
        if (GlobalClient)
            GlobalClient->settings.lastEmail = fieldText(*s, s->items.login);
        showStatus(kResponseKeys[1], response.text);
        // The authorisation panel slides out so the hero list shows.
        if (openOrOpening(s->data.authorisePanel, s->authPanelOpen))
            s->data.authorisePanel.PlayFrame("End");
        DialogList* list = findList(*s, s->items.userList);
        if (list)
            list->Clear();
        // Kept so that a row's value, its entry index, picks the entry in LoginOnHeroSelected.
        s->lastResponse = response;
        DialogItem* heroes = find(*s, s->items.heroesPanel);
        if (s->lastResponse.entries.empty()) {
            if (heroes)
                heroes->Hide();
        } else {
            if (heroes)
                heroes->Show();
            if (list) {
                for (size_t i = 0; i < s->lastResponse.entries.size(); ++i) {
                    const LoginResponseEntry& entry = s->lastResponse.entries[i];
                    // An entry whose type carries an id but whose id is 0 is listed unselectable.
                    const bool selectable = !(LoginResponseEntry::HasId(entry.type) && entry.id == 0);
                    list->AddRow(entry.name, static_cast<int32_t>(i), selectable);
                }
            }
            if (DialogItem* slider = find(*s, s->items.slider); slider && slider->GetType() == DialogItem::kKindSlider)
                static_cast<DialogSlider*>(slider)->SetPosition(0.0f);
        }
        if (list)
            list->Relayout();
        s->registrationOpen = false;
        break;
    }
    case LoginResponse::kNoHero:
        showStatus(kResponseKeys[2], login);
        showHint("login_reg_help", caption(*s, s->items.registration));
        // Set before the button's hook is called, since LoginOnRegistration slides the panel in
        // only while registration is open.
        s->registrationOpen = true;
        if (DialogItem* registration = find(*s, s->items.registration))
            registration->CallHook(DialogButton::kHookClicked, 0);
        break;
    case 3:
        showStatus(kResponseKeys[2], login);
        showStatus(kResponseKeys[3]);
        break;
    case 5:
    case 10:
    case 16:
        // These kinds index their own key directly.
        showStatus(kResponseKeys[response.kind]);
        break;
    case LoginResponse::kBanned:
        // A number of -1 uses the plain ban key with the text; otherwise the minutes are split
        // into days, hours and minutes, 1530 giving 1, 1 and 30.
        if (response.number == -1) {
            showStatus(kResponseKeys[14], response.secondText);
        } else {
            const int32_t minutes = response.number;
            showStatus("LGN_RSP_LOGIN_OK_BAN_ON_HOURS", minutes / 1440, (minutes % 1440) / 60, minutes % 60,
                       response.secondText);
        }
        break;
    default:
        break;
    }
    // Any answer, even one of an unhandled kind, allows the next request.
    s->requestPending = false;
}

void LoginShowResponse(const LoginResponse& response)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    const uint8_t code = response.kind;
    if (code == 3) {
        // Unlike LoginApplyResponse, kind 3 names the login typed in the field.
        showStatus(kResponseKeys[2], fieldText(*s, s->items.login));
        showStatus(kResponseKeys[3]);
    } else if (code >= 4 && code <= 12) {
        // Kinds 4 to 12 show their own key.
        showStatus(kResponseKeys[code]);
    } else if (code == HeroResponse::kHeroReady) {
        // A world the client refused (cut short, or a name that is no
        // folder) is not entered.
        if (!GlobalClient || GlobalClient->connectionState != 3)
            return;
        // LoginOnTick then enters the game once the intro is done.
        s->heroReady = true;
        showStatus(kResponseKeys[13], response.text);
        if (GlobalClient)
            GlobalClient->settings.lastEmail = fieldText(*s, s->items.login);
    } else if (code == LoginResponse::kBanned) {
        showStatus(kResponseKeys[14], "-");
    }
}

void LoginOnCancel(DialogItem*, intptr_t)
{
    MenuDataLogin* s = state();
    // Ignored while entering the game or once the screen is already sliding out.
    if (!s || s->enteringGame || frameName(s->data.animation) == "End")
        return;
    if (GlobalClient)
        GlobalClient->Disconnect();
    // With a panel open, the panel slides out first and closeRequested lets onPanelEnd slide the
    // screen out after it.
    if (openOrOpening(s->data.authorisePanel, s->authPanelOpen)) {
        s->closeRequested = true;
        s->data.authorisePanel.PlayFrame("End");
    } else if (openOrOpening(s->data.registerPanel, s->regPanelOpen)) {
        s->closeRequested = true;
        s->data.registerPanel.PlayFrame("End");
    } else {
        s->data.animation.PlayFrame("End");
    }
}

void LoginOnEscape(DialogItem* item, intptr_t argument)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    // Escape closes the registration panel first, then the authorisation panel, and only then
    // cancels.
    if (openOrOpening(s->data.registerPanel, s->regPanelOpen))
        s->data.registerPanel.PlayFrame("End");
    else if (openOrOpening(s->data.authorisePanel, s->authPanelOpen))
        s->data.authorisePanel.PlayFrame("End");
    else if (!s->enteringGame)
        LoginOnCancel(item, argument);
}

void LoginOnRegistration(DialogItem*, intptr_t)
{
    MenuDataLogin* s = state();
    if (!s)
        return;
    // Until the server reports no hero, a click only explains how to register and takes back the
    // check it gave.
    if (!s->registrationOpen) {
        showHint("login_reg_help1", caption(*s, s->items.registration));
        if (isChecked(*s, s->items.registration))
            setChecked(*s, s->items.registration, false);
        return;
    }
    togglePanel(*s, registrationPanel(*s), authorisationPanel(*s));
}

void LoginOnAuthorization(DialogItem*, intptr_t)
{
    if (MenuDataLogin* s = state())
        togglePanel(*s, authorisationPanel(*s), registrationPanel(*s));
}

void LoginOnEnter(DialogItem*, intptr_t)
{
    MenuDataLogin* s = state();
    Client* client = GlobalClient;
    if (!s || !client)
        return;
    if (!s->connected) {
        showHint("login_auth_no_connect");
        return;
    }
    // An empty serverText also counts as not ready.
    if (s->requestPending || client->serverText.empty()) {
        showHint("login_auth_wait_response");
        return;
    }
    client->account.login = fieldText(*s, s->items.login);
    std::string password = fieldText(*s, s->items.password);
    // The length is taken before the text is wiped below.
    const size_t passwordLength = password.size();
    // The digest is lower-case MD5 hex; with an empty password none is computed and the length
    // check below ends the attempt.
    if (!password.empty()) {
        std::string digest = Md5Hex(password.c_str());
        ToLowerInPlace(digest);
        client->account.passwordDigest = digest;
    }
    // The password is not kept past this point.
    std::fill(password.begin(), password.end(), '\0');
    // Lengths count bytes: "abcde" (5) is refused with kMinimumLength 6.
    if (client->account.login.size() < static_cast<size_t>(kMinimumLength)) {
        focus(*s, s->items.login);
        showHint("login_auth_login_wrong", kMinimumLength);
        return;
    }
    if (passwordLength < static_cast<size_t>(kMinimumLength)) {
        focus(*s, s->items.password);
        showHint("login_auth_password_wrong", kMinimumLength);
        return;
    }
    LoginShowStatus("login_authorization");
    SendLoginRequest(client->account);
    // Set after sending, so a second Enter waits until LoginApplyResponse clears it.
    s->requestPending = true;
    showHint("empty");
}

void LoginOnShowPassword(DialogItem*, intptr_t)
{
    MenuDataLogin* s = state();
    DialogTextField* field = s ? findField(*s, s->items.password) : nullptr;
    if (!field)
        return;
    // The field's flag and its input's, when it has one, are toggled together.
    field->secure = !field->secure;
    if (field->GetInput())
        field->GetInput()->setSecureTextEntry(field->secure);
}

void LoginOnCreateHero(DialogItem*, intptr_t)
{
    MenuDataLogin* s = state();
    Client* client = GlobalClient;
    if (!s || !client)
        return;
    const std::string name = fieldText(*s, s->items.nameHero);
    const char* problem = nullptr;
    if (name.empty())
        problem = "login_reg_empty_name";
    else if (!IsValidName(name.c_str()))
        problem = "login_reg_wrong_symbols";
    if (problem) {
        // Focus is set only when the name field does not hold it already.
        if (s->manager && s->manager->focusedId != s->items.nameHero)
            focus(*s, s->items.nameHero);
        showHint(problem);
        return;
    }
    // The index is the avatar's position in the value-sorted list.
    client->account.heroChoice = s->avatars.empty() ? 0 : avatarIndex(*s);
    // The last argument is true when no saved account was read.
    SendCreateHero(client->account, name.c_str(), s->savedAccounts.empty());
}

void LoginOnAvatarNext(DialogItem*, intptr_t)
{
    stepAvatar(1);
}

void LoginOnAvatarPrev(DialogItem*, intptr_t)
{
    stepAvatar(-1);
}

void LoginOnHeroSelected(DialogItem* item, intptr_t)
{
    MenuDataLogin* s = state();
    if (!s || !item || item->GetType() != DialogItem::kKindList)
        return;
    auto* list = static_cast<DialogList*>(item);
    const int32_t selected = list->GetSelected();
    if (selected < 0 || selected >= list->GetRowCount())
        return;
    // The row's value is its entry's index in lastResponse.
    const int32_t index = list->rows[static_cast<size_t>(selected)].value;
    const std::string rowText = list->GetRowText(selected);
    // Cleared before the checks below, so even an ignored pick leaves no selection.
    list->ClearSelection();
    if (index < 0 || static_cast<size_t>(index) >= s->lastResponse.entries.size())
        return;
    // No hero is loaded while connectionState is 3.
    if (GlobalClient && GlobalClient->connectionState == 3)
        return;
    const LoginResponseEntry entry = s->lastResponse.entries[static_cast<size_t>(index)];
    // Only entries whose type has an id announce the loading; every entry that gets here is sent.
    if (LoginResponseEntry::HasId(entry.type))
        showStatus("LGN_RSP_HERO_LOAD", rowText);
    SendLoginHero(entry);
}
