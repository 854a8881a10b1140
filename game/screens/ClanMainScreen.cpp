/*
 * Runs the "ClanMain" dialog from one static state that holds the found children, the observers,
 * the leader flag, a pending command, an icon-choosing flag and the member name behind each list
 * row. Opening finds the children and hooks the buttons and the list. Every refresh hides and
 * empties all controls, then builds either the clan view (sorted member rows, buttons for a leader
 * or a member, the icon) or the no-clan view (notes on the creation requirements). Destroy, leave,
 * expel and change leader only store a command in the confirm panel, and "AskYes" sends it as a
 * chat message on the clan channel. "SetIconClan" turns the list into the ".jpg" files of the
 * current folder, previews the chosen one and sends it.
 */
#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/model/Observer.h"
#include "game/model/SubjectEvents.h"
#include "game/world/Clan.h"
#include "game/screens/ClanScreenItems.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ClanScreenObservers.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/ChatMessage.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/client/Interface.h"
#include "game/ui/TextMarkup.h"
#include "game/render3d/RenderLayers.h"
#include "game/world/WorldManager.h"

#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every clan command goes out as a chat message on this channel.
constexpr uint8_t kClanChannel = 5;
// The pending command is cut to this many bytes.
constexpr size_t kMaxPendingBytes = 127;
// These bounds only fill the notes and the wrong-name message. The name check itself is done by
// ClanNameIsValid.
constexpr int kNameMinimum = 2;
constexpr int kNameMaximum = 20;
// The hero's and robot's changes that touch the screen: the clan, the
// level and the money among them.
constexpr uint32_t kWatchedChanges = 0x10000421;
// A preview is accepted only when the picture is exactly this many pixels on each side.
constexpr int kIconSide = 32;
// The texture key under which the previewed picture is set on the icon.
constexpr const char* kPreviewKey = "icons/clan/dynamic";

// The state of the open "ClanMain" screen.
struct ClanMainScreen {
    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    struct Items {
        DialogItem* clanName = nullptr;
        DialogItem* enterClanName = nullptr;
        DialogItem* clanIcon = nullptr;
        DialogItem* create = nullptr;
        DialogItem* destroy = nullptr;
        DialogItem* leave = nullptr;
        DialogItem* expel = nullptr;
        DialogItem* changeLeader = nullptr;
        DialogItem* setIcon = nullptr;
        DialogItem* list = nullptr;
        DialogItem* slider = nullptr;
        DialogItem* askConfirm = nullptr;
        DialogItem* askText = nullptr;
        DialogItem* askYes = nullptr;
        DialogItem* askNo = nullptr;
        DialogItem* setIconPanel = nullptr;
        DialogItem* iconCancel = nullptr;
        DialogItem* iconSet = nullptr;
    } items;
    ClanScreenObservers observers;
    bool leader = false;
    std::string pending;
    bool iconMode = false;
    // The member named by each row of the member list.
    std::vector<std::string> rowMembers;
};

ClanMainScreen& screen()
{
    // A single function-local state serves every opening and outlives each one, so closing must
    // reset it.
    static ClanMainScreen state;
    return state;
}

ClanMainScreen* openScreenClanMain()
{
    ClanMainScreen& s = screen();
    // Null once the root is gone or no longer live, so late hooks do nothing.
    return s.root && s.root->IsLive() ? &s : nullptr;
}

DialogList* asListClanMain(DialogItem* item)
{
    // The type is checked before the static cast, so an item of another kind yields null.
    return item && item->IsLive() && item->GetType() == DialogItem::kKindList ? static_cast<DialogList*>(item)
                                                                                : nullptr;
}

std::string localized(const ClanMainScreen& s, const char* key)
{
    return s.manager->GetLocalization().Get(key);
}

// Notes follow the list's plain prototype: they cannot be chosen.
constexpr int32_t kNotePrototype = 1;

void addNote(DialogList& list, const std::string& text)
{
    list.AddRow(text, 0, false, kNotePrototype);
}

void refreshClanMain(ClanMainScreen& s);

void showNoClan(ClanMainScreen& s, Entity& hero)
{
    DialogList* list = asListClanMain(s.items.list);
    const GameSettings& settings = GlobalClient->worldManager.GetGameSettings();
    const int64_t money = Entity::ParamToInt(hero.GetParam(Hero::kMoney));
    const int64_t level = Entity::ParamToInt(hero.GetParam(Hero::kLevel));
    const int64_t needMoney = settings.GetClanCreationMoney();
    const int64_t needLevel = settings.GetClanCreationLevel();
    // Example: money 500 against a required 1000 marks money short. The first note then shows 1000
    // in the bad colour, and the money note reports the 500 still missing.
    const bool moneyShort = money < needMoney;
    const bool levelShort = level < needLevel;
    const std::string good = localized(s, "clan_create_color_good");
    const std::string bad = localized(s, "clan_create_color_bad");
    if (list) {
        addNote(*list, FormatChecked(localized(s, "clan_enter_name"), moneyShort ? bad : good, needMoney,
                                     levelShort ? bad : good, needLevel));
    }
    // When a requirement is missing, only the "no clan" text is shown. The create button and the
    // name field stay hidden from the refresh.
    if (moneyShort || levelShort) {
        if (list) {
            addNote(*list, localized(s, "clan_create_cant"));
            if (levelShort)
                addNote(*list, localized(s, "clan_create_cant_no_lvl"));
            if (moneyShort)
                addNote(*list, FormatChecked(localized(s, "clan_create_cant_no_money"), needMoney - money));
        }
        ShowReadyText(s.items.clanName, localized(s, "no_clan"));
        ShowEnabled(s.items.clanName);
    } else {
        if (list) {
            addNote(*list, localized(s, "clan_create_can"));
            addNote(*list, FormatChecked(localized(s, "clan_create_name_info"), kNameMinimum, kNameMaximum));
        }
        ShowEnabled(s.items.create);
        ShowEnabled(s.items.enterClanName);
    }
    if (list)
        list->Relayout();
}

// Online members first, each group from the highest number down; equal
// numbers in the reverse of the clan's order.
std::vector<const ClanMember*> listedMembers(const Clan& clan)
{
    std::vector<const ClanMember*> members;
    // Reversing first and then sorting stably puts equal keys in reverse clan order. Example: clan
    // order A(online, 5), B(online, 5), C(offline, 9) lists as B, A, C.
    for (auto it = clan.members.rbegin(); it != clan.members.rend(); ++it)
        members.push_back(it->get());
    std::stable_sort(members.begin(), members.end(), [](const ClanMember* a, const ClanMember* b) {
        if ((a->online != 0) != (b->online != 0))
            return a->online != 0;
        return a->number > b->number;
    });
    return members;
}

std::string memberRow(const ClanMainScreen& s, const ClanMember& member)
{
    const char* stateKey = member.online != 0 ? "clan_member_online" : "clan_member_offline";
    // The leader format takes the name and the state text, which is formatted with an empty name.
    std::string row = member.leader != 0 ? FormatChecked(localized(s, "clan_member_leader"), member.name,
                                                         FormatChecked(localized(s, stateKey), ""))
                                         : FormatChecked(localized(s, stateKey), member.name);
    // The member's number always follows after a slash, e.g. "…/7".
    return row + "/" + std::to_string(member.number);
}

void showClan(ClanMainScreen& s, Clan& clan, bool leader)
{
    // The clan is observed so that its member and icon events reach this screen.
    s.observers.ObserveClan(clan, *s.root);
    s.leader = leader;
    ShowReadyText(s.items.clanName, clan.name);
    ShowEnabled(s.items.clanName);
    if (leader) {
        ShowEnabled(s.items.destroy);
        ShowEnabled(s.items.setIcon);
        // Expel and change leader stay disabled until the leader picks a member row.
        ShowDisabled(s.items.expel);
        ShowDisabled(s.items.changeLeader);
    } else {
        ShowEnabled(s.items.leave);
    }
    // In icon mode the list holds file names and is left alone.
    if (DialogList* list = asListClanMain(s.items.list); list && !s.iconMode) {
        for (const ClanMember* member : listedMembers(clan)) {
            // Each row's value is its index in rowMembers, which maps the row back to a member
            // name.
            list->AddRow(memberRow(s, *member), static_cast<int32_t>(s.rowMembers.size()), true);
            s.rowMembers.push_back(member->name);
        }
        list->Relayout();
    }
    if (DialogImage* icon = s.items.clanIcon ? s.items.clanIcon->AsImage() : nullptr) {
        // The texture is made only when a render context exists. The sprite is set by name either
        // way.
        if (HasRenderContext())
            clan.GetIconTexture();
        icon->SetSprite(clan.GetIconName());
    }
}

void refreshClanMain(ClanMainScreen& s)
{
    s.observers.ObserveRobot(*s.root);
    // Every control is hidden and emptied before either view is built, so nothing from the
    // previous state lingers.
    for (DialogItem* button : {s.items.destroy, s.items.leave, s.items.expel, s.items.changeLeader, s.items.setIcon,
                               s.items.create})
        HideItem(button);
    HideItem(s.items.clanName);
    if (DialogText* name = s.items.clanName ? s.items.clanName->AsText() : nullptr)
        name->ClearText();
    HideItem(s.items.enterClanName);
    if (DialogTextField* field = s.items.enterClanName ? s.items.enterClanName->AsTextField() : nullptr)
        field->ClearText();
    // The picture files stay listed while they are being chosen from.
    if (DialogList* list = asListClanMain(s.items.list); list && !s.iconMode) {
        list->Clear();
        s.rowMembers.clear();
    }
    if (DialogImage* icon = s.items.clanIcon ? s.items.clanIcon->AsImage() : nullptr)
        icon->SetShader(1);

    const PlayerClan own = FindClanScreenClan();
    // A clan without a matching member entry is shown as no clan. Without a hero, everything stays
    // hidden.
    if (own.clan && own.member)
        showClan(s, *own.clan, own.member->leader != 0);
    else if (Entity* hero = ClanScreenHero())
        showNoClan(s, *hero);
}

// The member of the chosen row, while the clan still has one of that name.
const ClanMember* chosenMember(const ClanMainScreen& s, const Clan& clan)
{
    DialogList* list = asListClanMain(s.items.list);
    const int32_t selected = list ? list->GetSelected() : -1;
    // With no list, selected is -1 and this returns before the list is used.
    if (selected < 0 || selected >= list->GetRowCount())
        return nullptr;
    const int32_t row = list->rows[static_cast<size_t>(selected)].value;
    if (row < 0 || static_cast<size_t>(row) >= s.rowMembers.size())
        return nullptr;
    // The name is looked up again, so a member who left since the list was built gives null.
    return clan.FindMember(s.rowMembers[static_cast<size_t>(row)]);
}

void sendClanCommand(const std::string& command)
{
    // Without a client nothing is sent.
    if (GlobalClient)
        GlobalClient->SendChatMessage(command.c_str(), kClanChannel, 0);
}

void ask(ClanMainScreen& s, const std::string& question, const std::string& command)
{
    ShowReadyText(s.items.askText, question);
    // Only stored here. It is sent when "AskYes" is clicked.
    s.pending = std::string(CutUtf8(command, kMaxPendingBytes));
    ShowEnabled(s.items.askConfirm);
}

void onCreate(DialogItem*, intptr_t)
{
    ClanMainScreen* s = openScreenClanMain();
    // Creation needs the name field, which is shown only when the requirements are met.
    if (!s || !IsShown(s->items.enterClanName))
        return;
    DialogTextField* field = s->items.enterClanName->AsTextField();
    const std::string name = field ? field->GetText() : std::string();
    if (ClanNameIsValid(name)) {
        // Example: the name "Wolves" sends "/cc Wolves".
        sendClanCommand("/cc " + name);
        return;
    }
    ChatMessage line(ChatMessage::kLine, kClanChannel, 0);
    line.text = FormatChecked(localized(*s, "chat_clan_wrong_name"), kNameMinimum, kNameMaximum);
    if (GlobalClient)
        GlobalClient->interface.AddChatMessage(line);
    // The screen is checked again before focusing, so the name field can be fixed at once.
    if (openScreenClanMain() && IsShown(s->items.enterClanName))
        s->manager->SetFocus(s->items.enterClanName->id);
}

void onDestroy(DialogItem*, intptr_t)
{
    ClanMainScreen* s = openScreenClanMain();
    // Only a leader can destroy. Leave below is only for members who are not the leader.
    if (s && s->leader && FindClanScreenClan().clan)
        ask(*s, localized(*s, "clan_ask_destroy"), "/cd");
}

void onLeave(DialogItem*, intptr_t)
{
    ClanMainScreen* s = openScreenClanMain();
    if (s && !s->leader && FindClanScreenClan().clan)
        ask(*s, localized(*s, "clan_ask_leave"), "/ce");
}

void askAboutChosen(const char* questionKey, const char* command)
{
    ClanMainScreen* s = openScreenClanMain();
    const PlayerClan own = FindClanScreenClan();
    if (!s || !s->leader || !own.clan)
        return;
    if (const ClanMember* member = chosenMember(*s, *own.clan))
        ask(*s, FormatChecked(localized(*s, questionKey), member->name), std::string(command) + member->name);
}

void onExpel(DialogItem*, intptr_t)
{
    askAboutChosen("clan_ask_expel", "/cx ");
}

void onChangeLeader(DialogItem*, intptr_t)
{
    askAboutChosen("clan_ask_clan_ch_ld", "/ccl ");
}

void closeAsk(ClanMainScreen& s)
{
    // Cleared so a later "AskYes" without a new question sends nothing.
    s.pending.clear();
    HideItem(s.items.askConfirm);
}

void onAskYes(DialogItem*, intptr_t)
{
    ClanMainScreen* s = openScreenClanMain();
    if (!s)
        return;
    if (!s->pending.empty())
        sendClanCommand(s->pending);
    closeAsk(*s);
}

void onAskNo(DialogItem*, intptr_t)
{
    if (ClanMainScreen* s = openScreenClanMain())
        closeAsk(*s);
}

bool hasJpgSuffix(const std::string& name)
{
    constexpr std::string_view kSuffix = ".jpg";
    if (name.size() < kSuffix.size())
        return false;
    // Each character of the name is lower-cased and compared with the suffix, so "A.JPG" matches
    // too.
    return std::equal(kSuffix.begin(), kSuffix.end(), name.end() - static_cast<std::ptrdiff_t>(kSuffix.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The regular ".jpg" files (any case) of the current folder, by name.
std::vector<std::string> iconFiles()
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads stop the listing at the first failure instead of throwing.
    for (std::filesystem::directory_iterator it(std::filesystem::current_path(error), error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(error) && hasJpgSuffix(name))
            names.push_back(name);
    }
    // Sorted by raw byte order of the names.
    std::sort(names.begin(), names.end());
    return names;
}

std::string iconPath(const std::string& fileName)
{
    std::error_code error;
    // Uses the same folder that iconFiles lists.
    return (std::filesystem::current_path(error) / fileName).string();
}

void onSetIcon(DialogItem*, intptr_t)
{
    ClanMainScreen* s = openScreenClanMain();
    DialogList* list = s ? asListClanMain(s->items.list) : nullptr;
    // Only a leader may choose an icon.
    if (!s || !s->leader || !list)
        return;
    list->Clear();
    // The rows now name files, so the row-to-member map no longer applies.
    s->rowMembers.clear();
    s->iconMode = true;
    for (const std::string& name : iconFiles())
        list->AddRow(name, 0, true);
    list->Relayout();
    ShowEnabled(s->items.setIconPanel);
    // "IconSet" stays disabled until a chosen file passes previewIcon.
    EnableItem(s->items.iconSet, false);
}

// The chosen file's bytes when they are an icon the server takes: 1 to
// 2048 bytes of a 32 by 32 picture; the picture goes to the preview.
bool previewIcon(ClanMainScreen& s, const std::string& fileName)
{
    const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(iconPath(fileName));
    // An empty file or one over Clan::kMaxIconBytes is refused before decoding. A 3000-byte file
    // never reaches the image step.
    if (data.getSize() <= 0 || static_cast<size_t>(data.getSize()) > Clan::kMaxIconBytes)
        return false;
    auto* picture = new engine::Image();
    const bool fits = picture->initWithImageData(data.getBytes(), data.getSize())
                      && picture->getWidth() == kIconSide && picture->getHeight() == kIconSide;
    if (fits) {
        if (DialogImage* icon = s.items.clanIcon ? s.items.clanIcon->AsImage() : nullptr)
            icon->SetTexture(kPreviewKey, picture);
    }
    // This function's own reference is dropped whether or not the picture was used.
    picture->release();
    return fits;
}

std::string chosenFile(const ClanMainScreen& s)
{
    DialogList* list = asListClanMain(s.items.list);
    return list && list->GetSelected() >= 0 ? list->GetRowText(list->GetSelected()) : std::string();
}

void onRowChosenClanMain(DialogItem*, intptr_t)
{
    ClanMainScreen* s = openScreenClanMain();
    if (!s)
        return;
    if (s->iconMode) {
        // Disabled first, so a failed preview leaves "IconSet" off.
        EnableItem(s->items.iconSet, false);
        const std::string file = chosenFile(*s);
        if (!file.empty() && previewIcon(*s, file))
            EnableItem(s->items.iconSet, true);
        return;
    }
    const PlayerClan own = FindClanScreenClan();
    const ClanMember* member = own.clan && s->leader ? chosenMember(*s, *own.clan) : nullptr;
    // Only a leader choosing a member who is not the leader can expel or hand over leadership.
    // Otherwise both buttons stay shown but disabled.
    const bool other = member && member->leader == 0;
    for (DialogItem* button : {s->items.expel, s->items.changeLeader}) {
        if (other)
            ShowEnabled(button);
        else
            EnableItem(button, false);
    }
}

void leaveIconMode(ClanMainScreen& s)
{
    // The flag is cleared before the refresh, so the refresh empties the file list and rebuilds
    // the member rows.
    s.iconMode = false;
    HideItem(s.items.setIconPanel);
    refreshClanMain(s);
}

void onIconSet(DialogItem*, intptr_t)
{
    ClanMainScreen* s = openScreenClanMain();
    // Disabled while the chosen file is no icon the server takes.
    if (!s || !s->iconMode || !s->items.iconSet || !s->items.iconSet->IsEnabled())
        return;
    // The file name is read before leaving icon mode, because the refresh clears the list it comes
    // from.
    const std::string file = chosenFile(*s);
    if (file.empty())
        return;
    leaveIconMode(*s);
    SendSetClanIcon(iconPath(file));
}

void onIconCancel(DialogItem*, intptr_t)
{
    if (ClanMainScreen* s = openScreenClanMain())
        leaveIconMode(*s);
}

void findItemsClanMain(ClanMainScreen& s, DialogItem* root)
{
    ClanMainScreen::Items& it = s.items;
    // Reset first, so children missing from the layout stay null.
    it = {};
    DialogItem* panel = FindNamedChild(root, "MainPanel");
    it.clanName = FindNamedChild(panel, "ClanName");
    it.enterClanName = FindNamedChild(panel, "EnterClanName");
    it.clanIcon = FindNamedChild(panel, "ClanIcon");
    it.create = FindNamedChild(panel, "CreateClan");
    it.destroy = FindNamedChild(panel, "DestroyClan");
    it.leave = FindNamedChild(panel, "LeaveClan");
    it.expel = FindNamedChild(panel, "ExpelClan");
    it.changeLeader = FindNamedChild(panel, "ChangeLeaderClan");
    it.setIcon = FindNamedChild(panel, "SetIconClan");
    it.list = FindNamedChild(panel, "ClanList");
    it.slider = FindNamedChild(it.list, "Slider");
    it.askConfirm = FindNamedChild(panel, "AskConfirm");
    it.askText = FindNamedChild(it.askConfirm, "AskText");
    it.askYes = FindNamedChild(it.askConfirm, "AskYes");
    it.askNo = FindNamedChild(it.askConfirm, "AskNo");
    it.setIconPanel = FindNamedChild(panel, "DialogSetIcon");
    it.iconCancel = FindNamedChild(it.setIconPanel, "IconCancel");
    it.iconSet = FindNamedChild(it.setIconPanel, "IconSet");
}

void openClanMain(ClanMainScreen& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    findItemsClanMain(s, root);
    // Both panels start hidden and are shown only by their buttons.
    HideItem(s.items.askConfirm);
    HideItem(s.items.setIconPanel);
    s.pending.clear();
    s.iconMode = false;
    s.rowMembers.clear();
    s.observers.Open(*root);
    const std::pair<DialogItem*, DialogHook> hooks[] = {
        {s.items.create, onCreate},         {s.items.destroy, onDestroy},   {s.items.leave, onLeave},
        {s.items.expel, onExpel},           {s.items.changeLeader, onChangeLeader},
        {s.items.askYes, onAskYes},         {s.items.askNo, onAskNo},       {s.items.setIcon, onSetIcon},
        {s.items.iconSet, onIconSet},       {s.items.iconCancel, onIconCancel},
    };
    for (const auto& [button, hook] : hooks) {
        // Buttons missing from the layout are skipped.
        if (button)
            button->SetHook(DialogButton::kHookClicked, hook);
    }
    if (s.items.list)
        s.items.list->SetHook(DialogList::kHookChanged, onRowChosenClanMain);
}

void closeClanMain(ClanMainScreen& s)
{
    // With root cleared, openScreenClanMain returns null until the next opening.
    s.observers.Close();
    s.items = {};
    s.root = nullptr;
    s.pending.clear();
    s.rowMembers.clear();
    s.iconMode = false;
}

void observedClanMain(ClanMainScreen& s, int event, const ObserverRecord* record)
{
    const ClanScreenObservers::Source source = s.observers.SourceOf(record);
    const bool hero = source == ClanScreenObservers::kHero;
    if (event == kSubjectDestroyed) {
        // The destroyed subject's observer is released, and the screen is rebuilt without it.
        s.observers.Release(source, [&s] { refreshClanMain(s); });
        return;
    }
    if (event == kEntityChanged && (hero || source == ClanScreenObservers::kRobot)) {
        // Only changes that share a bit with kWatchedChanges cause a rebuild.
        if ((static_cast<uint32_t>(record->a) & kWatchedChanges) != 0)
            refreshClanMain(s);
        return;
    }
    // Events from kClanMemberAdded through kClanIconChanged rebuild the screen only when their
    // source is the hero.
    if (hero && event >= kClanMemberAdded && event <= kClanIconChanged)
        refreshClanMain(s);
}

} // namespace

int32_t Menu_ClanMain(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    ClanMainScreen& s = screen();
    // Events for a closed or different root leave the state alone. Opening is the exception: it
    // always takes over the state.
    const bool current = s.root == item && item->IsLive();
    switch (event) {
    case kEventOpened:
        openClanMain(s, item);
        refreshClanMain(s);
        break;
    case kEventRefresh:
        if (current)
            refreshClanMain(s);
        break;
    case kEventClosing:
        if (current)
            closeClanMain(s);
        break;
    case kEventWheelBack:
    case kEventWheelForward: {
        DialogList* list = current ? asListClanMain(s.items.list) : nullptr;
        auto* slider = s.items.slider && s.items.slider->GetType() == DialogItem::kKindSlider
                           ? static_cast<DialogSlider*>(s.items.slider)
                           : nullptr;
        if (list && slider)
            slider->SetPosition(list->GetWheelPosition(event));
        // Reported as handled even when there is no list or slider.
        return kHandled;
    }
    case kEventKeyDown:
        // Keys go to the game unless the name field is shown or the key is Escape. Those cases
        // fall to the default worker.
        if (current && !IsShown(s.items.enterClanName) && a != kDialogKeyEscape)
            return PassKeyToGame(*item->manager, a, p);
        break;
    case kEventObservedChange:
        if (current)
            observedClanMain(s, static_cast<int>(a), reinterpret_cast<const ObserverRecord*>(p));
        return kHandled;
    case kEventFocusGained:
        if (current && IsShown(s.items.enterClanName)) {
            // While the name field is shown, focus moves into it so typing lands there.
            item->manager->SetFocus(s.items.enterClanName->id);
            return kHandled;
        }
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
