/*
 * Runs the city screen "Location" through Menu_Location, which keeps its state in the global
 * MenuDataLocationMain and acts only for the root it opened. On opening it finds the named items,
 * hooks each service button, closes some other dialogs, watches the entity holding the player's
 * robot through an ObserverDialog and shows or hides each service button by the city's services
 * mask. Observer events refresh the texts and the hero list or, when the robot leaves, close the
 * screen. Service buttons act as one exclusive choice: a click closes every service dialog and
 * opens the clicked one when its button ended up checked. The exported helpers give the service
 * dialogs the same table and input handling.
 */
#include "game/screens/LocationScreen.h"
#include "game/screens/ScreenLinks.h"

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/model/Location.h"
#include "game/model/LocationPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataLocationMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/client/Container.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <iterator>

using DlgWrk::MenuDataLocationMain;

namespace {

// The city's change bits that make the screen show it again: 0x1 and 0x400
// of its values, and the greeting.
constexpr uint32_t kLocationShownChanges = 0x1 | 0x400 | Location::kChangedCityText;

// Order matches the button slots of MenuDataLocationMain, and the count is checked against
// kLocationServices. A service is offered when any of its bits is in the city's mask, so Research
// shows with either 0x10 or 0x1000; bits 0 means always offered.
const LocationService kServices[] = {
    {"GetQuests", "LocGetQuests", 0x1},
    {"Shop", "LocShop", 0x2},
    {"ShopRobot", "LocShopBody", 0x4},
    {"Insurance", "LocInsurance", 0x8},
    {"Research", "LocResearch", 0x10 | 0x1000},
    {"StoreHouse", "LocStoreHouse", 0x20},
    {"StoreRobots", "LocRobotStoreHouse", 0x40},
    {"Teleport", "LocTeleportBeforeLocation", 0x80},
    {"Craft", "LocCraft", 0x200},
    {"Color", "Color", 0x4000},
    {"ChangeMoney1", "ConvertMoney1", 0},
};
constexpr int kServiceCount = static_cast<int>(std::size(kServices));
static_assert(kServiceCount == DlgWrk::kLocationServices);
// The money conversion: the last entry, not one of the exclusive services.
constexpr int kChangeMoney = kServiceCount - 1;

Interface* gameInterfaceLocation()
{
    return GlobalClient ? &GlobalClient->interface : nullptr;
}

Entity* playerHeroLocation()
{
    Interface* view = gameInterfaceLocation();
    return view ? view->GetHero() : nullptr;
}

Entity* playerRobotLocation()
{
    Interface* view = gameInterfaceLocation();
    return view ? view->GetRobot() : nullptr;
}

// The live entity that holds the player's robot; null without one.
Entity* robotContainer()
{
    Entity* robot = playerRobotLocation();
    if (!robot || !robot->IsA(Kind::kActive))
        return nullptr;
    // Handles 0 and 0xFFFFFFFF are both taken as no container.
    const uint32_t handle = static_cast<uint32_t>(static_cast<const Active*>(robot)->GetPlace().container);
    if (handle == 0 || handle == 0xFFFFFFFFu)
        return nullptr;
    Entity* container = GetEntityByHandle(handle);
    // A handle whose entity was released gives null as well.
    return container && !container->IsReleased() ? container : nullptr;
}

MenuDataLocationMain* openScreenLocation()
{
    MenuDataLocationMain* s = DlgWrk::MenuDataLocationMainInstance;
    // Null once the root is gone, so hooks that fire after closing do nothing.
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

DialogButton* asButtonLocation(DialogItem* item)
{
    return item ? item->AsButton() : nullptr;
}

void setOffered(DialogItem* item, bool offered)
{
    if (!item)
        return;
    // Visibility and enabling go together: a service not offered is hidden and cannot be clicked.
    constexpr uint32_t kShown = DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
    item->flags = offered ? item->flags | kShown : item->flags & ~kShown;
}

// Server texts: shown as they stand, never as a format.
void showReadyLocation(DialogItem* item, const std::string& text)
{
    if (DialogText* shown = item ? item->AsText() : nullptr) {
        shown->SetReadyText(text);
        shown->Relayout();
    }
}

void showMoneyLocation(MenuDataLocationMain& s)
{
    DialogText* money = s.items.money ? s.items.money->AsText() : nullptr;
    Entity* hero = playerHeroLocation();
    if (!money || !hero)
        return;
    // The money goes through a "%d" format, unlike the server texts.
    money->SetText("%d", Entity::ParamToInt(hero->GetParam(Hero::kMoney)));
    money->Relayout();
}

void showHeroes(MenuDataLocationMain& s, Location& city)
{
    auto* list = dynamic_cast<DialogList*>(s.items.heroList);
    if (!list)
        return;
    list->Clear();
    // Only live hero entities among the city's contents get a row, each with row value 0.
    if (const std::vector<uint32_t>* contents = city.GetContents(0, 0)) {
        for (uint32_t handle : *contents) {
            const Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
            if (entity && !entity->IsReleased() && entity->IsA(Kind::kHero))
                list->AddRow(entity->GetDisplayName(), 0, false);
        }
    }
    list->Relayout();
}

void refreshLocation(MenuDataLocationMain& s)
{
    // The money shows even when the robot is in no city; the greeting and heroes need a holder
    // that is a Location.
    showMoneyLocation(s);
    Entity* container = robotContainer();
    if (!container || !container->IsLocation())
        return;
    auto& city = static_cast<Location&>(*container);
    showReadyLocation(s.items.salutation, city.GetText());
    showHeroes(s, city);
}

void uncheckServices(MenuDataLocationMain& s)
{
    // Stops before the money conversion, whose button is never checked here.
    for (int i = 0; i < kChangeMoney; ++i) {
        if (DialogButton* button = asButtonLocation(s.items.services[i]))
            button->ClearChecked();
    }
}

void onServiceButton(DialogItem* item, intptr_t)
{
    MenuDataLocationMain* s = openScreenLocation();
    DialogButton* clicked = asButtonLocation(item);
    if (!s || !clicked)
        return;
    DialogManager& manager = *s->manager;
    int index = 0;
    // The clicked item's slot gives its index into kServices; an item in no slot is ignored.
    while (index < kServiceCount && s->items.services[index] != item)
        ++index;
    if (index == kServiceCount)
        return;
    // The money conversion only opens its dialog: it neither closes the others nor toggles.
    if (index == kChangeMoney) {
        if (!manager.IsOpen(kServices[index].dialog))
            manager.OpenDialog(kServices[index].dialog);
        return;
    }
    // Read first, since the closing and unchecking below clear this button too. Example: Craft
    // open and Shop clicked into checked: Craft closes, Shop opens and is checked; the next click
    // leaves Shop unchecked, so it only closes.
    const bool chosen = clicked->GetState() == DialogButton::kChecked;
    CloseLocationServiceDialogs(manager);
    uncheckServices(*s);
    // The button shows its service open even when that dialog does not
    // check it, so that the next click closes it again.
    if (chosen && manager.OpenDialog(kServices[index].dialog) && clicked->IsLive())
        clicked->SetChecked();
}

void findItemsLocation(MenuDataLocationMain& s, DialogItem* root)
{
    MenuDataLocationMain::Items& it = s.items;
    it.toolTips = FindNamedChild(root, "ToolTips");
    it.nameCity = FindNamedChild(root, "NameCity");
    it.salutation = FindNamedChild(root, "Salutation");
    it.money = FindNamedChild(root, "Money");
    it.heroList = FindNamedChild(root, "HeroList");
    for (int i = 0; i < kServiceCount; ++i)
        it.services[i] = FindNamedChild(root, kServices[i].button);
}

void openLocation(MenuDataLocationMain& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    DialogManager& manager = *s.manager;
    findItemsLocation(s, root);
    s.data.Init(manager);
    for (DialogItem* button : s.items.services) {
        if (button)
            button->SetHook(DialogButton::kHookClicked, onServiceButton);
    }
    // These dialogs are closed whenever the city screen opens.
    for (const char* other : {"InvInst", "Quests", "InGame"}) {
        if (manager.IsOpen(other))
            manager.CloseDialog(other);
    }

    // An earlier observer is dropped before the new holder is watched.
    s.cityObserver.reset();
    Entity* city = robotContainer();
    uint32_t services = 0;
    if (city) {
        // Tied to the root's id; its notices arrive as kEventObservedChange and observedLocation
        // accepts only records of this observer.
        s.cityObserver = std::make_unique<ObserverDialog>(city, root->id);
        showReadyLocation(s.items.nameCity, city->GetDisplayName());
        if (city->IsLocation())
            services = static_cast<uint32_t>(static_cast<const Location*>(city)->GetViewValue());
    }
    for (int i = 0; i < kServiceCount; ++i)
        setOffered(s.items.services[i], LocationOffersService(services, kServices[i]));

    refreshLocation(s);
    // Remembers whether this screen opened InvCargo, so closeLocation closes it only in that case.
    s.openedInvCargo = false;
    if (!manager.IsOpen("InvCargo"))
        s.openedInvCargo = manager.OpenDialog("InvCargo");
}

void closeLocation(MenuDataLocationMain& s)
{
    s.cityObserver.reset();
    // The root's children are gone already.
    s.items = {};
    s.root = nullptr;
    // An InvCargo the player had open before the screen stays open.
    if (s.openedInvCargo && s.manager && s.manager->IsOpen("InvCargo"))
        s.manager->CloseDialog("InvCargo");
    s.openedInvCargo = false;
}

// The player's robot left the city: the screen gives way to the world.
void leaveCity(MenuDataLocationMain& s)
{
    DialogManager& manager = *s.manager;
    // Service dialogs close first, then the screen itself, then the view switches to the world.
    CloseLocationServiceDialogs(manager);
    manager.CloseDialog("Location");
    if (Interface* view = gameInterfaceLocation())
        view->viewMode = Interface::kViewWorld;
}

void observedLocation(MenuDataLocationMain& s, int event, const ObserverRecord* record)
{
    // Records of other observers, or ones arriving after the city observer was dropped, are
    // ignored.
    if (!record || !s.cityObserver || record->observer != s.cityObserver.get())
        return;
    switch (event) {
    case kSubjectDestroyed:
        s.cityObserver.reset();
        break;
    case kEntityChanged:
        // Here record->a carries the change bits; a change with 0x400 set, for example, refreshes
        // the screen.
        if ((static_cast<uint32_t>(record->a) & kLocationShownChanges) != 0)
            refreshLocation(s);
        break;
    case kActiveContentLeft: {
        const Entity* robot = playerRobotLocation();
        // Here record->a is the entity that left: the player's robot leaving closes the screen,
        // anyone else only refreshes it.
        if (robot && reinterpret_cast<const Entity*>(record->a) == robot)
            leaveCity(s);
        else
            refreshLocation(s);
        break;
    }
    case kActiveContentEntered:
        refreshLocation(s);
        break;
    default:
        break;
    }
}

int32_t passKeyToGame(DialogManager& manager, intptr_t key, intptr_t p)
{
    DialogInfo* game = manager.GetDialogInfo("Game");
    DialogItem* root = game ? game->openRoot : nullptr;
    // kNotHandled when "Game" has no live open root.
    return root && root->IsLive() ? root->Call(kEventKeyDown, key, p) : kNotHandled;
}

} // namespace

const LocationService* GetLocationServices()
{
    return kServices;
}

int LocationServiceCount()
{
    return kServiceCount;
}

// Example: a mask of 0x1000 offers Research (0x10 | 0x1000 shares a bit) and the money conversion,
// nothing else.
bool LocationOffersService(uint32_t services, const LocationService& service)
{
    return service.bits == 0 || (services & service.bits) != 0;
}

void CloseLocationServiceDialogs(DialogManager& manager)
{
    // The bound kChangeMoney leaves the money conversion's dialog open.
    for (int i = 0; i < kChangeMoney; ++i) {
        if (manager.IsOpen(kServices[i].dialog))
            manager.CloseDialog(kServices[i].dialog);
    }
}

int32_t Menu_Location(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataLocationMain* s = DlgWrk::MenuDataLocationMainInstance;
    // Without state the item gets only default handling.
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    // Events for a root other than the one opened skip the screen's own handling.
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        openLocation(*s, item);
        break;
    case kEventRefresh:
        if (current)
            refreshLocation(*s);
        break;
    case kEventClosing:
        if (current)
            closeLocation(*s);
        break;
    case kEventTick:
        if (current)
            showMoneyLocation(*s);
        break;
    case kEventKeyDown:
        // Escape goes on to the default worker; other keys go to the in-game panel's root and its
        // answer is returned.
        if (a != kDialogKeyEscape)
            return passKeyToGame(*item->manager, a, p);
        break;
    case kEventReport:
        // Pointer enter and leave reports go to the tooltip item's worker; other reports get
        // default handling.
        if (a == kEventPointerEntered || a == kEventPointerLeft) {
            DialogItem* tips = current ? s->items.toolTips : nullptr;
            return tips && tips->worker ? tips->worker(tips, kEventReport, a, p) : kNotHandled;
        }
        break;
    case kEventTooltipQuery:
        // Answering 0 keeps the screen from showing a tooltip of its own.
        return 0;
    case kEventObservedChange:
        if (current)
            observedLocation(*s, static_cast<int>(a), reinterpret_cast<const ObserverRecord*>(p));
        // Always kHandled, even for another root, so observed changes never reach the default
        // worker.
        return kHandled;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

Entity* GetPlayerRobotHolder()
{
    return robotContainer();
}

Entity* FindLocationOfType(Entity* holder, int32_t type)
{
    if (!holder || !holder->IsA(Kind::kActive))
        return nullptr;
    const std::vector<uint32_t>* contents = static_cast<Active*>(holder)->GetContents(0, 0);
    if (!contents)
        return nullptr;
    for (const uint32_t handle : *contents) {
        Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
        // Only the upper 16 bits of the kind code are compared, so the lower half does not matter.
        if (!entity || entity->IsReleased() || (entity->KindCode() & 0xFFFF0000u) != Kind::kLocation)
            continue;
        const auto* prototype = dynamic_cast<const LocationPrototype*>(entity->GetPrototype());
        // The first match in contents order wins.
        if (prototype && prototype->GetLocationType() == type)
            return entity;
    }
    return nullptr;
}

void SetServiceButtonChecked(DialogManager& manager, const char* button, bool checked)
{
    SetDialogButtonChecked(manager, "Location", button, checked);
}

void DetachPlayerContainer(int32_t argument)
{
    Interface* view = gameInterfaceLocation();
    // Only an attached container is asked to detach; the argument is passed through.
    if (view && view->GetContainer().GetState() == Container::kAttached)
        view->GetContainer().RequestDetach(argument);
}

bool HandleServiceDialogInput(DialogItem* root, uint32_t event, intptr_t a, intptr_t p, int32_t& answer)
{
    // Offset from the root's id to its tooltip item.
    constexpr int32_t kToolTips = 700;
    switch (event) {
    case kEventKeyDown:
        // Escape answers false so the caller's own worker handles it.
        if (a == kDialogKeyEscape)
            return false;
        PassKeyToGame(*root->manager, a);
        answer = kHandled;
        return true;
    case kEventReport:
        if (a != kEventPointerEntered && a != kEventPointerLeft)
            return false;
        // The tooltip item is found by id: a root of id 1200 reports to item 1900.
        answer = ReportToToolTips(FindLiveItem(*root->manager, root->id + kToolTips), a, p);
        return true;
    case kEventTooltipQuery:
        answer = 0;
        return true;
    default:
        return false;
    }
}
