/*
 * Runs the insurance dialog. On opening it attaches an observer to the player's hero, closes the
 * installation inventory and checks the service button, then fills a three-row list with each
 * level's threshold and price. Prices come from the hero's current insurance value, level and
 * mark, and rows whose threshold is already reached get a false third AddRow argument. A buy click
 * sends the selected row's level index, and hero changes to insurance or level rebuild the list.
 * The state object sits in the root's userPointer from opening to closing.
 */
#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/client/ObserverDialog.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/LocationScreen.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <cstdint>
#include <memory>
#include <string>

// The city's insurance ("LocInsurance"): three levels, each up to a
// threshold of the server's settings, priced by the hero's level; the
// levels the hero has reached already cost nothing and cannot be bought.

namespace {

constexpr int32_t kLevels = 3;
// These are local ids under the dialog root for the buy button, the info text and the level list;
// they are added to the root's id when items are looked up and when clicks are matched.
constexpr int32_t kBuy = 5;
constexpr int32_t kInfo = 10;
constexpr int32_t kList = 3;

// The hero's level parameter and the base parameter that raises the price.
constexpr uint32_t kParamLevel = Hero::kLevel;
constexpr uint32_t kBaseParamMark = Hero::kMark;
// A hero change triggers a refresh only when its change mask holds one of these bits.
constexpr uint32_t kInsuranceShownChanges = Hero::kInsurance | Hero::kLevel;
// Any formatted row longer than this is cut to this many bytes.
constexpr size_t kMaxRowBytes = 2047;

struct InsuranceState {
    std::unique_ptr<ObserverDialog> heroObserver;
};

InsuranceState* stateOfInsurance(DialogItem* root)
{
    return static_cast<InsuranceState*>(root->userPointer);
}

Entity* playerHeroInsurance()
{
    return GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
}

DialogList* levelList(DialogItem* root)
{
    return dynamic_cast<DialogList*>(FindLocalItem(root, kList));
}

std::string formatRow(DialogManager& manager, const char* key, int32_t threshold, int32_t price)
{
    std::string row = FormatChecked(manager.GetLocalization().Get(key), threshold, price);
    if (row.size() > kMaxRowBytes)
        row.resize(kMaxRowBytes);
    return row;
}

void refreshInsurance(DialogItem* root)
{
    DialogList* list = levelList(root);
    Entity* hero = playerHeroInsurance();
    if (!list || !hero || !GlobalClient)
        return;
    const auto& thresholds = GlobalClient->worldManager.GetGameSettings().serverBytes;
    // The first server byte is a new hero's insurance; the levels follow.
    const int32_t t1 = thresholds[1];
    const int32_t t2 = thresholds[2];
    const int32_t t3 = thresholds[3];
    // The insurance parameter is narrowed to its low byte (0–255) before it is compared with the
    // thresholds.
    const int32_t current = static_cast<uint8_t>(Entity::ParamToInt(hero->GetParam(Hero::kInsurance)));
    double level = hero->GetParam(kParamLevel);
    if (hero->GetBaseParam(kBaseParamMark) > 0.0)
        level += 100.0;
    // The price multiplier grows by one half per hero level: level 1 gives 1 and level 5 gives 3.
    // With the mark, the level counts 100 higher, so level 5 gives 53.
    const double factor = (level - 1.0) * 0.5 + 1.0;

    // Each level adds its own step (10, 20, 30) only while its threshold is unreached, so reached
    // levels cost 0. With the current value below all three thresholds the base prices are 10, 30,
    // 60; with t1 reached but t2 not, they are 0, 20, 50.
    const int32_t minimum = current < t1 ? 10 : 0;
    const int32_t middle = minimum + (current < t2 ? 20 : 0);
    const int32_t maximum = middle + (current < t3 ? 30 : 0);
    const struct {
        const char* key;
        int32_t threshold;
        int32_t price;
    } rows[kLevels] = {
        {"insurance_min", t1, minimum},
        {"insurance_mid", t2, middle},
        {"insurance_max", t3, maximum},
    };

    DialogManager& manager = *root->manager;
    list->Clear();
    for (int32_t i = 0; i < kLevels; ++i) {
        // The cast truncates the scaled price, so 30 × 3.0 gives 90. Each row's value is its index
        // i, which buy later sends as the level.
        const int32_t price = static_cast<int32_t>(rows[i].price * factor);
        list->AddRow(formatRow(manager, rows[i].key, rows[i].threshold, price), i, current < rows[i].threshold);
    }
    list->Relayout();
    DialogItem* item = FindLocalItem(root, kInfo);
    if (DialogText* info = item ? item->AsText() : nullptr) {
        info->SetText(manager.GetLocalization().Get("insurance_info"), current);
        info->Relayout();
    }
}

// Deletes any state left from an earlier opening before making a new one. The hero observer is
// made only when a hero exists, and it is given the root id.
void openedInsurance(DialogItem* root)
{
    delete stateOfInsurance(root);
    auto* s = new InsuranceState;
    root->userPointer = s;
    DialogManager& manager = *root->manager;
    if (Entity* hero = playerHeroInsurance())
        s->heroObserver = std::make_unique<ObserverDialog>(hero, root->id);
    if (manager.IsOpen("InvInst"))
        manager.CloseDialog("InvInst");
    SetServiceButtonChecked(manager, "Insurance", true);
    refreshInsurance(root);
}

void closingInsurance(DialogItem* root)
{
    delete stateOfInsurance(root);
    root->userPointer = nullptr;
    SetServiceButtonChecked(*root->manager, "Insurance", false);
}

// When there is no list, row becomes -1 and the function returns before list is used. Rows outside
// the list and levels outside 0–2 send nothing.
void buy(DialogItem* root)
{
    DialogList* list = levelList(root);
    const int32_t row = list ? list->GetSelected() : -1;
    if (row < 0 || row >= list->GetRowCount())
        return;
    const int32_t level = list->rows[static_cast<size_t>(row)].value;
    if (level >= 0 && level < kLevels)
        SendInsure(static_cast<uint8_t>(level));
}

// Acts only on notices from its own hero observer. A destroyed hero drops the observer, so later
// notices are ignored; a change refreshes only when record->a has the insurance or level bit.
void observedInsurance(DialogItem* root, InsuranceState& s, int event, const ObserverRecord* record)
{
    if (!record || !s.heroObserver || record->observer != s.heroObserver.get())
        return;
    if (event == kSubjectDestroyed)
        s.heroObserver.reset();
    else if (event == kEntityChanged && (static_cast<uint32_t>(record->a) & kInsuranceShownChanges) != 0)
        refreshInsurance(root);
}

} // namespace

// Refresh and observed-change events are consumed here, while the other cases also fall through to
// the default worker. Buy runs on a left-button-up reported for the child at local id kBuy, and
// only while the state exists.
int32_t Menu_Insurance(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        openedInsurance(item);
        break;
    case kEventRefresh:
        if (stateOfInsurance(item))
            refreshInsurance(item);
        return kHandled;
    case kEventClosing:
        closingInsurance(item);
        break;
    case kEventReport:
        if (a == kEventLeftUp && p == item->id + kBuy && stateOfInsurance(item))
            buy(item);
        break;
    case kEventObservedChange:
        if (InsuranceState* s = stateOfInsurance(item))
            observedInsurance(item, *s, static_cast<int>(a), reinterpret_cast<const ObserverRecord*>(p));
        return kHandled;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
