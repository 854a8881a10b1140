/*
 * Builds and keeps a scrolling list of button rows. AddRow makes a button through the item
 * factory, registers it with the manager under a free id and records it in rows by id. The Row
 * entries hold each row's value, whether it can be selected and its height. PlaceRows moves the
 * buttons by the scroll offset and shows only those in view, and Relayout and SetScroll call it.
 * Selection lives in selected, set from a clicked row's check state, and is cleared whenever the
 * rows move. Changes are reported to the parent item through the manager.
 */
#include "game/ui/DialogList.h"

#include "game/ui/DialogButton.h"
#include "game/ui/DialogItemClasses.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/UnitValue.h"
#include "game/ui/XmlAttributes.h"

#include <tinyxml2.h>

#include <algorithm>
#include <string>

namespace {

// Opaque mid grey, used as the text colour of a non-selectable row when its prototype is disabled.
const engine::Color4F kDisabledRowColor{128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
// Only the upper 16 bits of a child's type are compared with kKindSlider when deciding whether a
// value change came from a slider.
constexpr uint32_t kSliderKindMask = 0xFFFF0000u;

} // namespace

DialogList::DialogList(DialogManager& owner)
    : DialogText(owner)
{
    // Routes the list's events through DialogListWorker, which handles row clicks and slider moves
    // before the text worker.
    worker = DialogListWorker;
}

DialogList::~DialogList() = default;

uint32_t DialogList::GetType() const
{
    return kKindList;
}

// The text's own attributes load first. Then Gap overrides the default 0, and any Name attribute
// switches hooks on.
void DialogList::Load(const tinyxml2::XMLElement* element)
{
    DialogText::Load(element);
    ReadIntAttribute(element, "Gap", gap);
    if (element->Attribute("Name"))
        useHooks = 1;
}

DialogButton* DialogList::GetRowButton(int32_t index) const
{
    // Guards the vector index; GetRowCount casts the size to int32_t, so negative indices are
    // caught here.
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    DialogItem* item = manager->FindItem(rows[static_cast<size_t>(index)].buttonId);
    return item ? item->AsButton() : nullptr;
}

int32_t DialogList::FindRow(int32_t buttonId) const
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].buttonId == buttonId)
            return static_cast<int32_t>(i);
    }
    return -1;
}

DialogButton* DialogList::FindPrototype(int32_t prototypeNumber) const
{
    // Prototype number 0 skips the numbered lookup. A missing "Prototype_<n>" falls back to the
    // plain "Prototype", and a child outside the button family counts as none.
    DialogItem* prototype = nullptr;
    if (prototypeNumber != 0)
        prototype = FindChild("Prototype_" + std::to_string(prototypeNumber));
    if (!prototype)
        prototype = FindChild("Prototype");
    return prototype && prototype->IsButtonFamily() ? prototype->AsButton() : nullptr;
}

void DialogList::InitRow(DialogButton& row, bool selectable, int32_t prototypeNumber) const
{
    const DialogButton* prototype = FindPrototype(prototypeNumber);
    // Without a prototype the row copies the font, alignment, wrapping, replacement text, borders
    // and mouse shader from the list itself. Check mode, images and colours are then left at the
    // button's defaults.
    const DialogText& look = prototype ? static_cast<const DialogText&>(*prototype) : *this;
    row.SetFont(look.fontIndex, look.size);
    row.align = look.align;
    row.vAlign = look.vAlign;
    row.wordWrap = look.wordWrap;
    row.breakWords = look.breakWords;
    if (look.replaceEnabled && look.GetReplace().GetLength() > 0)
        row.SetReplace(look.GetReplace());
    row.innerBorderW = look.innerBorderW;
    row.innerBorderH = look.innerBorderH;
    row.mouseShader = look.mouseShader;
    if (!prototype)
        return;

    row.SetCheck(prototype->IsCheck());
    row.textureW = prototype->textureW;
    row.textureH = prototype->textureH;
    row.SetNormalImage(prototype->GetPictureEntry(DialogButton::kNormalPicture));
    row.SetActiveImage(prototype->GetPictureEntry(DialogButton::kActivePicture));
    row.SetCheckImage(prototype->GetPictureEntry(DialogButton::kCheckPicture));
    // Selectable rows take the prototype's text and active colours. Other rows take its text
    // colour, or grey when the prototype is disabled.
    if (selectable) {
        row.SetColor(prototype->GetTextColor());
        if (prototype->HasActiveColor())
            row.SetActiveColor(prototype->GetActiveColor());
    } else {
        row.SetColor(prototype->IsEnabled() ? prototype->GetTextColor() : kDisabledRowColor);
    }
}

int32_t DialogList::AddRow(std::string_view text, int32_t value, bool selectable, int32_t prototypeNumber,
                           int32_t height)
{
    DialogItem* made = CreateDialogItemOfClass("Button", *manager);
    DialogButton* row = made ? made->AsButton() : nullptr;
    // When the factory gives no button, any non-button item is freed and 0 is returned as the
    // height.
    if (!row) {
        delete made;
        return 0;
    }
    // Taken before push_back, so it is the new row's index.
    const auto index = static_cast<int32_t>(rows.size());
    // The id is taken before AddItem enters the row in the id map, so the next row gets a
    // different free id.
    row->id = manager->FindFreeId();
    row->parentId = id;
    row->x = x;
    row->w = w;
    if (viewport)
        row->SetViewport(viewport->ui);
    manager->AddItem(row);
    rows.push_back(Row{value, selectable, row->id, 0});
    // The opened event reaches the row before it is dressed and given its text.
    row->Call(kEventOpened, 0, 0);

    InitRow(*row, selectable, prototypeNumber);
    row->SetReadyText(text);
    row->Relayout();
    // Example: a text 18 units high with innerBorderH 4 gives a row height of 22.
    row->h = height != 0 ? height : static_cast<int32_t>(row->GetTextExtent().height) + row->innerBorderH;
    rows.back().height = row->h;
    // New rows stay hidden and disabled until PlaceRows shows those in view.
    row->flags &= ~(kFlagEnabled | kFlagVisible);
    // Stores the row's index in the button. RemoveRow renumbers it when earlier rows go.
    row->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(index));

    const DialogButton* previous = index > 0 ? GetRowButton(index - 1) : nullptr;
    // Stacks the row under the previous button with the gap above it; the first row sits at the
    // list's y plus the gap.
    row->y = (previous ? previous->y + previous->h : y) + gap;
    row->Invalidate();
    // Puts the row just before the list in the draw order, so the list draws over its rows.
    manager->PlaceBefore(row->id, id);
    row->PlaceRuns();
    contentHeight += row->h + gap;
    ClearSelection();
    return row->h;
}

int32_t DialogList::AddRowText(const char* text, int32_t value, bool selectable)
{
    return AddRow(text ? std::string_view(text) : std::string_view(), value, selectable);
}

void DialogList::Clear()
{
    // Destroyed rows are only marked by the manager and freed later. selected is reset directly
    // because no row is left to uncheck.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (DialogButton* row = GetRowButton(static_cast<int32_t>(i)))
            manager->DestroyItem(row);
    }
    rows.clear();
    contentHeight = 0;
    selected = -1;
}

void DialogList::RemoveRow(int32_t index)
{
    if (index < 0 || index >= GetRowCount())
        return;
    ClearSelection();
    if (DialogButton* row = GetRowButton(index))
        manager->DestroyItem(row);
    // Uses the stored height, so contentHeight stays right even when the button is already gone.
    contentHeight -= rows[static_cast<size_t>(index)].height + gap;
    rows.erase(rows.begin() + index);
    for (auto i = static_cast<size_t>(index); i < rows.size(); ++i) {
        if (DialogButton* row = GetRowButton(static_cast<int32_t>(i)))
            row->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(i));
    }
}

void DialogList::ClearSelection()
{
    if (DialogButton* row = GetRowButton(selected))
        row->ClearChecked();
    selected = -1;
}

int32_t DialogList::PlaceRows()
{
    // Example: contentHeight 500, h 200 and scroll 0.5 give an offset of 150. Content shorter than
    // the list gives a negative overflow and an offset of 0.
    const auto overflow = static_cast<float>(contentHeight - h) * scroll;
    const int32_t offset = overflow > 0.0f ? static_cast<int32_t>(overflow) : 0;
    // Rows of a list hidden with its panel stay hidden with it, so that
    // showing the panel shows them again.
    const bool listHidden = (flags & kFlagHidden) != 0;
    int32_t rowY = y;
    for (size_t i = 0; i < rows.size(); ++i) {
        DialogButton* row = GetRowButton(static_cast<int32_t>(i));
        // A row whose button is gone still takes up its recorded height, so the rows after it keep
        // their places.
        if (!row) {
            rowY += rows[i].height + gap;
            continue;
        }
        row->flags &= ~(kFlagEnabled | kFlagVisible | kFlagHidden);
        row->y = rowY - offset;
        const int32_t top = row->y;
        const int32_t bottom = top + row->h;
        // A row is shown when its top or bottom edge lies strictly inside the list's span, or when
        // it is the only row.
        const bool shown = (y < top && top < y + h) || (y < bottom && bottom < y + h) || rows.size() == 1;
        if (shown) {
            row->flags |= kFlagVisible;
            if (rows[i].selectable)
                row->flags |= kFlagEnabled;
            row->Invalidate();
            if (listHidden)
                row->Hide();
            // Only a row in view needs its text placed, and a row's text
            // only moved: a long list (the chat history) places a handful
            // of rows and lays out none.
            row->PlaceRuns();
        }
        rowY += row->h + gap;
    }
    // Returns y plus every row's height and gap, which Relayout turns into contentHeight.
    return rowY;
}

void DialogList::Relayout()
{
    DialogText::Relayout();
    ClearSelection();
    contentHeight = PlaceRows() - y;
    // Tells the parent that the selection changed, because it was just cleared.
    manager->CallItem(parentId, kEventReport, kReportRowClicked, id);
    CallHook(kHookChanged, 0);
}

void DialogList::SetScroll(float newScroll)
{
    // Clamped before anything else, so stored scroll values stay within 0..1.
    newScroll = ClampUnit(newScroll);
    ClearSelection();
    scroll = newScroll;
    PlaceRows();
    manager->CallItem(parentId, kEventReport, kReportValueChanged, id);
}

std::string DialogList::GetRowText(int32_t index) const
{
    const DialogButton* row = GetRowButton(index);
    return row ? row->GetSourceText() : std::string();
}

float DialogList::GetWheelPosition(uint32_t wheelEvent) const
{
    if (rows.empty())
        return scroll;
    // Each wheel step moves by one row's share. Example: with 4 rows and scroll 0.5, a back step
    // gives 0.25 and a forward step gives 0.75. The result is not capped at 1 here; SetScroll
    // clamps it.
    const float step = 1.0f / static_cast<float>(rows.size());
    const float moved = wheelEvent == kEventWheelBack ? scroll - step : scroll + step;
    return std::max(moved, 0.0f);
}

bool DialogList::OnRowClicked(int32_t rowId)
{
    const int32_t index = FindRow(rowId);
    if (index < 0)
        return false;
    // The old row is unchecked before the clicked row's state is read. The selection therefore
    // follows only the clicked row, and is -1 when it is not in the checked state.
    if (DialogButton* old = GetRowButton(selected))
        old->ClearChecked();
    const DialogButton* clicked = GetRowButton(index);
    selected = clicked && clicked->GetState() == DialogButton::kChecked ? index : -1;
    manager->CallItem(parentId, kEventReport, kReportRowClicked, id);
    CallHook(kHookChanged, 0);
    return true;
}

int32_t DialogListWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // The type check makes the static_cast to DialogList safe to rely on. Every event still goes
    // on to the text worker afterwards.
    if (item->GetType() == DialogItem::kKindList && event == kEventReport) {
        auto* list = static_cast<DialogList*>(item);
        if (a == kReportButtonClicked) {
            list->OnRowClicked(static_cast<int32_t>(p));
        } else if (a == kReportValueChanged) {
            DialogItem* child = item->manager->FindItem(static_cast<int32_t>(p));
            if (child && (child->GetType() & kSliderKindMask) == DialogItem::kKindSlider)
                list->SetScroll(static_cast<DialogSlider*>(child)->GetPosition());
        }
    }
    return DialogTextWorker(item, event, a, p);
}
