/*
 * Runs the two money-offer boxes through one worker that differs only in which currency is sent
 * and which dialog is closed. Opening puts an OfferBox in the root's user pointer, the first tick
 * then focuses the amount field, and closing deletes the box; reports are handled only while it
 * exists. Confirming parses the field, sends the trade and closes the box, while cancelling, by
 * button or by Escape, closes it with nothing sent. Keys the box does not handle are passed on to
 * the game.
 */
#include "game/client/RequestSenders.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogTextField.h"

#include "engine/base/EventKeyboard.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

// The trade's money offers ("OfferMoney" for the first currency,
// "OfferMoney1" for the second): an amount typed and sent to the server.

namespace {

// Local ids of the layouts.
constexpr int32_t kOfferMoneyField = 4;
constexpr int32_t kOfferMoneyOk = 10;
constexpr int32_t kOfferMoneyCancel = 11;

// Longer texts are not offered at all.
constexpr size_t kMaxTextBytes = 11;

using OfferMoneyKeyCode = engine::EventKeyboard::KeyCode;

// Kept in the root's user pointer while the box is open.
struct OfferBox {
    // The field has had its focus, given at the first tick after opening.
    bool focusGiven = false;
};

DialogItem* localOfferMoney(DialogItem* root, int32_t localId)
{
    // Children are found by the root's id plus the local id, so the constants above must match the
    // layout.
    return FindLiveItem(*root->manager, root->id + localId);
}

// The text's leading decimal integer (0 when it starts with no digit);
// none when the text is too long or the number does not fit a signed
// 32-bit amount.
std::optional<int32_t> parseOffer(const std::string& text)
{
    // Examples: "  42abc" gives 42, "" gives 0, "-7" gives none, "2147483648" gives none, and any
    // text over 11 bytes gives none before a digit is read.
    if (text.size() > kMaxTextBytes)
        return std::nullopt;
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // At most 11 digits: no overflow in 64 bits.
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10 + (text[at] - '0');
    // Negating after the loop lets "-0" through as 0, while any other minus sign ends below zero
    // and is refused.
    if (negative)
        value = -value;
    if (value < 0 || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

void offer(DialogItem* root, bool secondCurrency)
{
    DialogItem* item = localOfferMoney(root, kOfferMoneyField);
    DialogTextField* field = item ? item->AsTextField() : nullptr;
    if (!field)
        return;
    const std::optional<int32_t> amount = parseOffer(field->GetText());
    // An amount that cannot be parsed leaves the box open and sends nothing.
    if (!amount)
        return;
    SendMoneyTrade(static_cast<uint32_t>(*amount), secondCurrency);
    root->manager->CloseDialog(secondCurrency ? "OfferMoney1" : "OfferMoney");
}

void pressCancelOfferMoney(DialogItem* root)
{
    DialogManager& manager = *root->manager;
    PointerEvent pointer{manager.pointerWindowPosition.x, manager.pointerWindowPosition.y};
    // The cancel button gets a left-up at the pointer's window position, so a key cancel reaches
    // the same button handling as a click.
    manager.CallItem(root->id + kOfferMoneyCancel, kEventLeftUp, reinterpret_cast<intptr_t>(&pointer), 0);
}

void reportOfferMoney(DialogItem* root, bool secondCurrency, intptr_t code, intptr_t childId)
{
    // The child's local id, undoing the root-id offset used by localOfferMoney.
    const int32_t localId = static_cast<int32_t>(childId) - root->id;
    switch (code) {
    case kReportEnter:
        // Enter in the field is fed back to this worker as a click of the OK button, so both ways
        // of confirming go through offer.
        if (localId == kOfferMoneyField)
            root->Call(kEventReport, kReportButtonClicked, root->id + kOfferMoneyOk);
        break;
    case kReportEscape:
        pressCancelOfferMoney(root);
        break;
    case kReportTab:
        if (localId == kOfferMoneyField)
            root->manager->SetFocus(root->id + kOfferMoneyField);
        break;
    case kReportButtonClicked:
        if (localId == kOfferMoneyOk)
            offer(root, secondCurrency);
        else if (localId == kOfferMoneyCancel)
            root->manager->CloseDialog(secondCurrency ? "OfferMoney1" : "OfferMoney");
        break;
    default:
        break;
    }
}

bool boxKey(intptr_t key)
{
    for (const OfferMoneyKeyCode own : {OfferMoneyKeyCode::KEY_ESCAPE, OfferMoneyKeyCode::KEY_TAB, OfferMoneyKeyCode::KEY_KP_ENTER, OfferMoneyKeyCode::KEY_ENTER}) {
        if (key == static_cast<intptr_t>(own))
            return true;
    }
    return false;
}

int32_t offerBoxWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p, bool secondCurrency)
{
    auto* box = static_cast<OfferBox*>(item->userPointer);
    switch (event) {
    case kEventOpened:
        // Deleting first keeps a repeated open from leaving an older box behind; deleting null
        // does nothing.
        delete box;
        item->userPointer = new OfferBox;
        break;
    case kEventClosing:
        delete box;
        item->userPointer = nullptr;
        break;
    case kEventTick:
        if (box && !box->focusGiven) {
            item->manager->SetFocus(item->id + kOfferMoneyField);
            box->focusGiven = true;
        }
        break;
    case kEventReport:
        // Without a box, before opening or after closing, reports fall through to the default
        // worker.
        if (box && (a == kReportEnter || a == kReportEscape || a == kReportTab || a == kReportButtonClicked)) {
            reportOfferMoney(item, secondCurrency, a, p);
            return kHandled;
        }
        break;
    case kEventKeyDown:
        // Any key but the four box keys goes to the game and counts as handled; Escape cancels
        // here, while Tab and the Enter keys fall through to the default worker.
        if (!boxKey(a)) {
            PassKeyToGame(*item->manager, a);
            return kHandled;
        }
        if (a == static_cast<intptr_t>(OfferMoneyKeyCode::KEY_ESCAPE)) {
            pressCancelOfferMoney(item);
            return kHandled;
        }
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

} // namespace

int32_t Menu_OfferMoney(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return offerBoxWorker(item, event, a, p, false);
}

int32_t Menu_OfferMoney1(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return offerBoxWorker(item, event, a, p, true);
}
