#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/world/WorldManager.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// The money conversion box ("ConvertMoney1"), opened beside the Location
// screen: the rate, a field for the amount of the first currency, OK and
// cancel. Its user pointer says whether the field was given the focus.

namespace {

constexpr int32_t kRateText = 3;
constexpr int32_t kConvertMoneyField = 4;
constexpr int32_t kConvertMoneyOk = 10;
constexpr int32_t kConvertMoneyCancel = 11;

// The longest field text that is read at all.
constexpr size_t kMaxAmountBytes = 11;

constexpr intptr_t kKeyTab = 8;
constexpr intptr_t kKeyPadEnter = 35;
constexpr intptr_t kConvertMoneyKeyEnter = 164;

// The leading decimal number of the text (blanks and one sign may come
// first; no digits read as 0). False for a text too long to read, a
// negative number or one beyond the 32-bit range, which the server would
// take for another amount.
bool parseAmount(std::string_view text, uint32_t& amount)
{
    if (text.size() > kMaxAmountBytes)
        return false;
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return false;
    }
    if (negative && value != 0)
        return false;
    amount = static_cast<uint32_t>(value);
    return true;
}

bool focusGiven(const DialogItem* root)
{
    return root->userPointer != nullptr;
}

void refreshConvertMoney(DialogItem* root)
{
    DialogItem* item = FindLocalItem(root, kRateText);
    DialogText* text = item ? item->AsText() : nullptr;
    if (!text)
        return;
    const int32_t rate =
        GlobalClient ? static_cast<int32_t>(GlobalClient->worldManager.GetGameSettings().serverWordE) : 0;
    text->SetText(root->manager->GetLocalization().Get("location_text_convert_money1"), rate);
    text->Relayout();
}

void convert(DialogItem* root)
{
    DialogItem* item = FindLocalItem(root, kConvertMoneyField);
    DialogTextField* field = item ? item->AsTextField() : nullptr;
    uint32_t amount = 0;
    if (!field || !parseAmount(field->GetText(), amount))
        return;
    SendConvertJets(amount);
    root->manager->CloseDialog("ConvertMoney1");
}

void pressCancelConvertMoney(DialogItem* root)
{
    if (DialogItem* cancel = FindLocalItem(root, kConvertMoneyCancel)) {
        PointerEvent pointer;
        cancel->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
}

void reportConvertMoney(DialogItem* root, intptr_t code, intptr_t id)
{
    const int32_t localId = static_cast<int32_t>(id) - root->id;
    switch (code) {
    case kReportEnter:
        if (localId == kConvertMoneyField)
            convert(root);
        break;
    case kReportEscape:
        if (localId == kConvertMoneyField)
            pressCancelConvertMoney(root);
        break;
    case kReportTab:
        if (localId == kConvertMoneyField)
            root->manager->SetFocus(root->id + kConvertMoneyField);
        break;
    case kReportButtonClicked:
        if (localId == kConvertMoneyOk)
            convert(root);
        break;
    default:
        break;
    }
}

} // namespace

int32_t Menu_ConvertMoney1(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        item->userPointer = nullptr;
        refreshConvertMoney(item);
        break;
    case kEventRefresh:
        refreshConvertMoney(item);
        return kHandled;
    case kEventTick:
        if (!focusGiven(item) && FindLocalItem(item, kConvertMoneyField)) {
            item->manager->SetFocus(item->id + kConvertMoneyField);
            item->userPointer = reinterpret_cast<void*>(intptr_t{1});
        }
        break;
    case kEventReport:
        reportConvertMoney(item, a, p);
        if (a == kReportEnter || a == kReportEscape || a == kReportTab || a == kReportButtonClicked)
            return kHandled;
        break;
    case kEventKeyDown:
        if (a != kDialogKeyEscape && a != kKeyTab && a != kKeyPadEnter && a != kConvertMoneyKeyEnter) {
            PassKeyToGame(*item->manager, a);
            return kHandled;
        }
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
