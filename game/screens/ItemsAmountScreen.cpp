/*
 * Keeps a copy of the caller's request and the chosen amount in the root's user pointer, from the
 * opened event to the closing event. Three inputs change the amount and go through
 * refreshItemsAmount: the field, the slider and the minus/plus keys and buttons. On OK, send turns
 * the field's amount into a drop or a replace request.
 */
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Item.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotPages.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/DialogTextField.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <charconv>
#include <string>

// The amount chooser ("ItemsAmount"): how many of a stack to move or drop.
// Its layout's buttons close it; the worker never does.

namespace {

// Local ids of the layout.
constexpr int32_t kItemsAmountOk = 4;
constexpr int32_t kItemsAmountCancel = 5;
constexpr int32_t kImage = 6;
constexpr int32_t kSlider = 9;
constexpr int32_t kMinus = 10;
constexpr int32_t kPlus = 11;
constexpr int32_t kItemsAmountField = 12;

constexpr int32_t kKeyShift = 12;
constexpr int32_t kItemsAmountKeyCtrl = 14;
constexpr int32_t kKeyLeft = 26;
constexpr int32_t kKeyRight = 27;
// With Shift held, one arrow press moves the amount by this many steps.
constexpr int kShiftSteps = 5;

struct AmountState {
    ItemsAmountRequest request;
    // A programmatic move of the slider reports back; this tells it apart
    // from the player's.
    bool sliderFollows = true;
};

AmountState* stateOfItemsAmount(DialogItem* root)
{
    return static_cast<AmountState*>(root->userPointer);
}

DialogItem* localItemsAmount(DialogItem* root, int32_t localId)
{
    DialogItem* item = root->manager->FindItem(root->id + localId);
    return item && item->IsLive() ? item : nullptr;
}

// The field's leading decimal number; no number, or one beyond int, is 0.
int32_t readAmount(DialogItem* root)
{
    DialogItem* item = localItemsAmount(root, kItemsAmountField);
    DialogTextField* field = item ? item->AsTextField() : nullptr;
    if (!field)
        return 0;
    const std::string text = field->GetText();
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // Leading spaces, tabs and one plus sign are skipped first, since from_chars takes none of
    // them. " +12" reads 12, "abc" reads 0, and a number out of range reads 0.
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    int32_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    (void)stop;
    return error == std::errc() ? value : 0;
}

void refreshItemsAmount(DialogItem* root, AmountState& s)
{
    if (DialogItem* item = localItemsAmount(root, kItemsAmountField)) {
        if (DialogTextField* field = item->AsTextField())
            field->SetText(std::to_string(s.request.amount));
    }
    if (!s.sliderFollows)
        return;
    DialogItem* item = localItemsAmount(root, kSlider);
    auto* slider = item ? dynamic_cast<DialogSlider*>(item) : nullptr;
    if (!slider)
        return;
    // The slider maps amount 1..maximum onto 0..1. With maximum 11, amount 6 gives 5/10 = 0.5; a
    // stack of 1 gives span 0 and position 0.
    const int32_t span = s.request.maximum - 1;
    slider->SetPosition(span > 0 ? static_cast<float>(s.request.amount - 1) / static_cast<float>(span) : 0.0f);
}

void openedItemsAmount(DialogItem* root, intptr_t parameter)
{
    // Frees any state left from an earlier opening of this root.
    delete stateOfItemsAmount(root);
    auto* s = new AmountState;
    root->userPointer = s;
    // The opening parameter points to a request, which is copied; a null parameter keeps the
    // defaults.
    if (const auto* request = reinterpret_cast<const ItemsAmountRequest*>(parameter))
        s->request = *request;
    if (const Entity* item = GetEntityByHandle(s->request.item)) {
        // The amount and the maximum both start at the item's stack size, so the chooser begins at
        // the whole stack.
        const int32_t stack = static_cast<int32_t>(item->GetParam(Item::kParamStack));
        s->request.amount = stack;
        s->request.maximum = stack;
        DialogItem* image = localItemsAmount(root, kImage);
        if (DialogImage* picture = image ? image->AsImage() : nullptr)
            picture->SetShader(GetItemImageIndex(s->request.item),
                               GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr);
    }
    s->sliderFollows = true;
    refreshItemsAmount(root, *s);
}

void send(AmountState& s, int32_t amount)
{
    const Entity* item = GetEntityByHandle(s.request.item);
    // An amount of 0 or below sends nothing, so OK with an empty or negative field does nothing.
    if (!item || amount <= 0)
        return;
    s.request.amount = amount;
    if (s.request.drop != 0)
        SendDropItem(s.request.item, static_cast<uint32_t>(amount));
    else
        SendReplaceItem(s.request.item, static_cast<uint32_t>(amount), s.request.source, s.request.target);
}

void minus(DialogItem* root, AmountState& s)
{
    // minus keeps the amount at 1 or more, and plus keeps it at the maximum or less.
    if (s.request.amount >= 2)
        --s.request.amount;
    s.sliderFollows = true;
    refreshItemsAmount(root, s);
}

void plus(DialogItem* root, AmountState& s)
{
    if (s.request.amount < s.request.maximum)
        ++s.request.amount;
    s.sliderFollows = true;
    refreshItemsAmount(root, s);
}

void clickedItemsAmount(DialogItem* root, AmountState& s, int32_t localId)
{
    switch (localId) {
    case kItemsAmountOk:
        // The field's text is sent, not the stored amount, clamped to 0..maximum; a field of 50
        // with a maximum of 20 sends 20.
        send(s, std::clamp(readAmount(root), 0, s.request.maximum));
        break;
    case kItemsAmountCancel:
        // Cancel only refreshes the inventory dialogs; the layout's button closes the chooser.
        if (GlobalClient)
            GlobalClient->interface.RefreshInventoryDialogs();
        break;
    case kMinus:
        minus(root, s);
        break;
    case kPlus:
        plus(root, s);
        break;
    default:
        break;
    }
}

void keyDownItemsAmount(DialogItem* root, AmountState& s, intptr_t key)
{
    if (key != kKeyLeft && key != kKeyRight)
        return;
    const KeyRepeat& keys = root->manager->GetKeyRepeat();
    // Ctrl jumps to the ends, 0 for left and the maximum for right, without going through minus or
    // plus.
    if (keys.IsHeld(kItemsAmountKeyCtrl)) {
        s.request.amount = key == kKeyLeft ? 0 : s.request.maximum;
        s.sliderFollows = true;
        refreshItemsAmount(root, s);
        return;
    }
    const int steps = keys.IsHeld(kKeyShift) ? kShiftSteps : 1;
    for (int i = 0; i < steps; ++i) {
        if (key == kKeyLeft)
            minus(root, s);
        else
            plus(root, s);
    }
}

void reportItemsAmount(DialogItem* root, AmountState& s, intptr_t code, intptr_t id)
{
    // Report ids are absolute and are made local by subtracting the root's id.
    const int32_t localId = static_cast<int32_t>(id) - root->id;
    switch (code) {
    case kReportButtonClicked:
        clickedItemsAmount(root, s, localId);
        break;
    case kReportEnter:
        if (localId == kItemsAmountField) {
            s.request.amount = std::clamp(readAmount(root), 0, s.request.maximum);
            s.sliderFollows = true;
            refreshItemsAmount(root, s);
            // Gives focus back to the root once the typed amount is taken.
            root->manager->SetFocus(root->id);
        }
        break;
    case kReportEscape:
        if (localId == kItemsAmountField)
            refreshItemsAmount(root, s);
        break;
    case kReportValueChanged:
        if (localId == kSlider) {
            if (!s.sliderFollows) {
                DialogItem* item = localItemsAmount(root, kSlider);
                if (auto* slider = item ? dynamic_cast<DialogSlider*>(item) : nullptr) {
                    // The inverse of the slider mapping, truncated: with maximum 11 and position
                    // 0.55, 10 × 0.55 + 1 = 6.5 gives 6.
                    s.request.amount = static_cast<int32_t>(
                        static_cast<float>(s.request.maximum - 1) * slider->GetPosition() + 1.0f);
                    refreshItemsAmount(root, s);
                }
            }
            // The report after a programmatic move is skipped above; clearing the flag lets the
            // player's next drags set the amount and leaves the slider where they put it.
            s.sliderFollows = false;
        }
        break;
    default:
        break;
    }
}

} // namespace

int32_t Menu_ItemsAmount(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        openedItemsAmount(item, a);
        break;
    case kEventRefresh:
        if (AmountState* s = stateOfItemsAmount(item))
            refreshItemsAmount(item, *s);
        return kHandled;
    case kEventClosing:
        // The state is freed and the pointer cleared, so later events here see no state.
        delete stateOfItemsAmount(item);
        item->userPointer = nullptr;
        break;
    case kEventReport:
        if (AmountState* s = stateOfItemsAmount(item)) {
            reportItemsAmount(item, *s, a, p);
            // Other reports, such as escape, still reach the default worker.
            if (a == kReportButtonClicked || a == kReportValueChanged || a == kReportEnter)
                return kHandled;
        }
        break;
    case kEventKeyDown:
        if (AmountState* s = stateOfItemsAmount(item))
            keyDownItemsAmount(item, *s, a);
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
