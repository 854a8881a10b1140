/*
 * Fills and places the dialogs' tooltips. A plain tooltip has an image background and a text
 * child. On a pointer-entered report, it fills the text from the entered item's info text or by
 * asking that item, sizes the pair to the text, raises it and places it above the pointer inside
 * the visible area. A pointer-left report hides the pair. describedId remembers the described
 * item, so re-entering it skips refilling. The robot tooltip worker instead asks the entered item
 * for an entity handle, fills named children through FillRobotTooltip, and turns the model on each
 * tick.
 */
#include "game/ui/DialogToolTips.h"

#include "game/model/Entity.h"
#include "game/model/RobotPrototype.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogText.h"
#include "game/ui/WidgetWorkers.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Room given to the pair while a new text is laid out, so the width does not limit it before the
// pair shrinks to the text's extent.
constexpr int32_t kTextRoom = 1000;
// Padding between the background and the text on each side, also added to a fitted text's width.
constexpr int32_t kTextMargin = 4;
constexpr int32_t kPointerGap = 10;
// Only these bits of a child's type are compared with the image and text kinds when a pointer
// enters.
constexpr uint32_t kFamilyMask = 0xFF000000u;
constexpr uint32_t kHiddenNameFlag = 0x400;
constexpr float kTurnHalfAngle = 0.0045692613f;

constexpr int32_t kParamSpeed = 2;
constexpr int32_t kParamArmour = 21;
constexpr int32_t kParamShield = 22;
constexpr int32_t kParamCapacity = 23;
constexpr int32_t kParamExtraCapacity = 24;
constexpr int32_t kParamPower = 26;
constexpr int32_t kParamEnergy = 27;
constexpr int32_t kParamHealth = 28;
constexpr int kEventModifierText = 20;

const engine::Color4F kModifierColor{50.0f / 255.0f, 200.0f / 255.0f, 1.0f, 1.0f};
const engine::Color4F kTotalColor{100.0f / 255.0f, 250.0f / 255.0f, 100.0f / 255.0f, 1.0f};

void showPair(DialogItem& background, DialogItem& text, bool shown)
{
    // Showing sets only the visible flag, while hiding clears both visible and enabled, so a pair
    // that was hidden stays disabled when shown again.
    for (DialogItem* child : {&background, &text}) {
        if (shown)
            child->flags |= DialogItem::kFlagVisible;
        else
            child->flags &= ~(DialogItem::kFlagVisible | DialogItem::kFlagEnabled);
    }
}

// A named text child, or null.
DialogText* namedText(DialogItem& tooltip, const char* childName)
{
    DialogItem* child = tooltip.FindChild(childName);
    return child ? child->AsText() : nullptr;
}

// The text's width follows what it shows.
void fitWidth(DialogText& text)
{
    // Laid out once to measure, then given that width plus kTextMargin and laid out again: an
    // extent of 96 gives a width of 100.
    text.Relayout();
    text.w = static_cast<int32_t>(text.GetTextExtent().width) + kTextMargin;
    text.Relayout();
}

int32_t paramOf(const Entity& robot, int32_t parameter, int flag)
{
    // fillParameter passes flag 0 for the value before modifiers and 1 for the total.
    return Entity::ParamToInt(robot.ApplyModifiers(parameter, 0.0, flag));
}

// "<base> <modifiers> = <total>" under a modifier, else " <total>".
void fillParameter(DialogItem& tooltip, Entity& robot, const char* childName, int32_t parameter)
{
    DialogText* text = namedText(tooltip, childName);
    if (!text)
        return;
    text->ClearText();
    std::string modifiers;
    // The entity writes its modifier text for this parameter into the string; when it stays empty,
    // only the total is shown.
    robot.HandleEvent(kEventModifierText, reinterpret_cast<intptr_t>(&modifiers), parameter);
    if (!modifiers.empty()) {
        // Example: base 100, modifiers "+20" and total 120 show "100", then "+20" in the modifier
        // colour, then " =" after \b pops that colour, then " 120" in the total colour.
        text->AppendText("%d", paramOf(robot, parameter, 0));
        text->AppendColor(kModifierColor);
        text->AppendText("%s\\b =", modifiers);
        text->SetReplace(TextReplace("^", "%"));
        text->AppendColor(kTotalColor);
    }
    text->AppendText(" %d", paramOf(robot, parameter, 1));
    // Capacity adds the extra capacity's total after a slash when it is not zero, as in " 50/10".
    if (parameter == kParamCapacity) {
        if (const int32_t extra = paramOf(robot, kParamExtraCapacity, 1); extra != 0)
            text->AppendText("/%d", extra);
    }
    text->Relayout();
}

void turnModel(DialogItem& tooltip)
{
    DialogItem* child = tooltip.FindChild("Model");
    if (child && child->GetType() == DialogItem::kKindModel)
        static_cast<DialogModel&>(*child).Turn(kTurnHalfAngle);
}

} // namespace

DialogToolTips::DialogToolTips(DialogManager& owner)
    : DialogItem(owner)
{
    worker = DialogToolTipsWorker;
}

DialogToolTips::~DialogToolTips() = default;

uint32_t DialogToolTips::GetType() const
{
    return kKindToolTips;
}

int32_t DialogToolTips::OnItemEntered(int32_t itemId)
{
    std::vector<DialogItem*> children;
    manager->GetChildren(id, children);
    // Only a tooltip with exactly two children, an image then a text, is handled; otherwise the
    // report goes unhandled.
    if (children.size() != 2 || (children[0]->GetType() & kFamilyMask) != kKindImage
        || (children[1]->GetType() & kFamilyMask) != kKindText)
        return kNotHandled;
    DialogItem& background = *children[0];
    DialogText& text = *children[1]->AsText();
    DialogItem* item = manager->FindItem(itemId);
    if (!item)
        return kNotHandled;

    const engine::Vec2& pointer = manager->pointerUiPosition;
    // Both children start at the pointer with zero size before being sized to the text.
    for (DialogItem* child : {&background, static_cast<DialogItem*>(&text)}) {
        child->x = static_cast<int32_t>(pointer.x);
        child->y = static_cast<int32_t>(pointer.y);
        child->w = 0;
        child->h = 0;
    }
    // Re-entering the described item keeps its text; another item gets the full room and a new
    // text.
    if (item->id != describedId) {
        for (DialogItem* child : {&background, static_cast<DialogItem*>(&text)}) {
            child->w = kTextRoom;
            child->h = kTextRoom;
        }
        if (!item->infoText.empty()) {
            showPair(background, text, true);
            describedId = item->id;
            text.SetText(item->infoText);
        } else {
            text.ClearText();
            // The entered item is asked to write into the text itself, through a pointer to it.
            manager->CallItem(item->id, kEventTooltipQuery, reinterpret_cast<intptr_t>(&text), item->id);
            // When nothing was written, the pair is hidden, no item counts as described, and the
            // report is handled.
            if (text.GetCharCount(false) == 0) {
                describedId = 0;
                showPair(background, text, false);
                return kHandled;
            }
            showPair(background, text, true);
            describedId = item->id;
        }
        text.Relayout();
    }

    const engine::Size extent = text.GetTextExtent();
    text.w = static_cast<int32_t>(extent.width);
    text.h = static_cast<int32_t>(extent.height);
    // Example: a 120 by 30 text gives a 128 by 38 background.
    background.w = text.w + 2 * kTextMargin;
    background.h = text.h + 2 * kTextMargin;
    // On top, the text over its background: the pair keeps its order, which
    // the next showing finds them by.
    manager->BringToFront(id);
    manager->BringToFront(background.id);
    manager->BringToFront(text.id);

    const DialogRect area = manager->GetVisibleArea();
    const auto left = static_cast<int32_t>(area.x);
    const auto top = static_cast<int32_t>(area.y);
    const auto right = static_cast<int32_t>(area.x + area.w);
    const auto bottom = static_cast<int32_t>(area.y + area.h);
    background.x = static_cast<int32_t>(pointer.x);
    // Above the pointer by kPointerGap, then pushed inside the visible area, left and top first,
    // then right and bottom. With a right edge of 800, pointer x 750 and width 128, x becomes 671.
    background.y = static_cast<int32_t>(pointer.y) - background.h - kPointerGap;
    background.x = std::max(background.x, left);
    background.y = std::max(background.y, top);
    if (background.x + background.w >= right)
        background.x = right - background.w - 1;
    if (background.y + background.h >= bottom)
        background.y = bottom - background.h - 1;
    text.x = background.x + kTextMargin;
    text.y = background.y + kTextMargin;
    text.Relayout();
    background.Invalidate();
    text.Invalidate();
    return kNotHandled;
}

void DialogToolTips::OnItemLeft()
{
    std::vector<DialogItem*> children;
    manager->GetChildren(id, children);
    // Unlike OnItemEntered, the types are compared whole here.
    if (children.size() != 2 || children[0]->GetType() != kKindImage || children[1]->GetType() != kKindText)
        return;
    describedId = 0;
    showPair(*children[0], *children[1], false);
}

int32_t DialogToolTipsWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DialogToolTips* tooltip = item->AsToolTips();
    if (tooltip && event == kEventReport) {
        // In a report, a names the pointer event and p is the entered item's id.
        if (a == kEventPointerEntered)
            return tooltip->OnItemEntered(static_cast<int32_t>(p));
        if (a == kEventPointerLeft) {
            tooltip->OnItemLeft();
            return kNotHandled;
        }
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

void FillRobotTooltip(DialogItem& tooltip, Entity& robot)
{
    const EntityPrototype* base = robot.GetPrototype();
    const auto* prototype =
        base && base->IsA(RobotPrototype::kCode) ? static_cast<const RobotPrototype*>(base) : nullptr;
    DialogManager& manager = *tooltip.manager;
    if (DialogText* text = namedText(tooltip, "Name")) {
        // The name is blank without a robot prototype or when the prototype has kHiddenNameFlag.
        const bool hidden = !prototype || prototype->HasFlags(kHiddenNameFlag);
        text->SetReadyText(hidden ? std::string() : prototype->GetName());
        fitWidth(*text);
    }
    if (DialogText* text = namedText(tooltip, "Type")) {
        static const char* const kCases[] = {"robot_case_fighter", "robot_case_scout", "robot_case_trader",
                                             "robot_case_miner"};
        const int32_t robotCase = prototype ? prototype->GetRobotCase() : -1;
        // Cases 0 to 3 pick a localization key; any other case, or no prototype, uses "empty".
        const char* key = robotCase >= 0 && robotCase < 4 ? kCases[robotCase] : "empty";
        text->SetText(manager.GetLocalization().Get(key));
        fitWidth(*text);
    }
    if (DialogText* text = namedText(tooltip, "Lvl")) {
        text->SetText("%d", prototype ? prototype->GetShownNumber() : 0);
        text->Relayout();
    }
    fillParameter(tooltip, robot, "Health", kParamHealth);
    fillParameter(tooltip, robot, "Capacity", kParamCapacity);
    fillParameter(tooltip, robot, "Speed", kParamSpeed);
    fillParameter(tooltip, robot, "Armour", kParamArmour);
    fillParameter(tooltip, robot, "Shield", kParamShield);
    // Power and energy show only their totals, without modifiers.
    for (const auto& [childName, parameter] : {std::pair{"Power", kParamPower}, std::pair{"Energy", kParamEnergy}}) {
        if (DialogText* text = namedText(tooltip, childName)) {
            text->SetText("%d", paramOf(robot, parameter, 1));
            text->Relayout();
        }
    }

    DialogItem* child = tooltip.FindChild("Model");
    if (!child || child->GetType() != DialogItem::kKindModel)
        return;
    static_cast<DialogModel&>(*child).ShowRobot(&robot);
}

int32_t ToolTipsRobotFunction(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DialogToolTips* tooltip = item->AsToolTips();
    if (!tooltip)
        return DialogItemDefaultWorker(item, event, a, p);
    DialogManager& manager = *item->manager;
    // Each tick turns the model by a fixed angle.
    if (event == kEventTick) {
        turnModel(*item);
        return kNotHandled;
    }
    if (event == kEventReport && a == kEventPointerEntered) {
        const auto enteredId = static_cast<int32_t>(p);
        // Entering the described item again changes nothing.
        if (enteredId == tooltip->describedId)
            return kNotHandled;
        uint32_t handle = 0;
        // The entered item writes an entity handle. An unhandled query leaves the tooltip as it
        // is, and a zero handle hides it.
        if (manager.CallItem(enteredId, kEventRobotTooltipQuery, reinterpret_cast<intptr_t>(&handle), enteredId)
            != kHandled)
            return kNotHandled;
        if (handle == 0) {
            item->Hide();
            return kNotHandled;
        }
        Entity* robot = GetEntityByHandle(handle);
        // A missing entity, or one that is not a robot, leaves the tooltip as it was.
        if (!robot || !robot->IsRobot())
            return kNotHandled;
        FillRobotTooltip(*item, *robot);
        item->Show();
        tooltip->describedId = enteredId;
        const engine::Vec2& pointer = manager.pointerUiPosition;
        const int32_t targetX = static_cast<int32_t>(pointer.x) + kPointerGap;
        // Placed right of the pointer by kPointerGap, with its middle kPointerGap above the
        // pointer: pointer (300, 200) and height 80 give (310, 150).
        const int32_t targetY = static_cast<int32_t>(pointer.y) - item->h / 2 - kPointerGap;
        item->MoveBy(targetX - item->x, targetY - item->y, false);
        manager.BringToFront(item->id);
        return kNotHandled;
    }
    if (event == kEventReport && a == kEventPointerLeft) {
        // Leaving forgets the described item, so entering it again refills the tooltip.
        tooltip->describedId = 0;
        item->Hide();
        return kNotHandled;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
