/*
 * A progress bar the pointer sets. The worker, set by the constructor, takes the value from the
 * pointer on a left press. The press also begins a drag, which captures the manager's pointer for
 * this item and sets the axis bit. Pointer moves during the drag set the value again. The release
 * restores the earlier capture and clears the bit. Each press or drag move reports to the parent
 * and calls the hook, and every event then goes on to the image worker.
 */
#include "game/ui/DialogProgressControl.h"

#include "game/ui/DialogManager.h"

DialogProgressControl::DialogProgressControl(DialogManager& owner)
    : DialogProgress(owner)
{
    worker = DialogProgressControlWorker;
}

DialogProgressControl::~DialogProgressControl() = default;

uint32_t DialogProgressControl::GetType() const
{
    return kKindProgressControl;
}

float DialogProgressControl::ValueFromPointer() const
{
    const engine::Vec2& pointer = manager->pointerUiPosition;
    if (vertical != 0)
        return h == 0 ? 0.0f : 1.0f - (pointer.y - static_cast<float>(y)) / static_cast<float>(h);
    return w == 0 ? 0.0f : (pointer.x - static_cast<float>(x)) / static_cast<float>(w);
}

void DialogProgressControl::BeginDrag()
{
    dragging = true;
    // The previous capture is kept so EndDrag can hand it back.
    savedCapture = manager->capturedId;
    manager->capturedId = id;
    manager->axisMode |= AxisBit();
}

void DialogProgressControl::EndDrag()
{
    dragging = false;
    manager->capturedId = savedCapture;
    manager->axisMode &= ~AxisBit();
}

int32_t DialogProgressControlWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (item->GetType() != DialogItem::kKindProgressControl)
        return DialogImageWorker(item, event, a, p);
    auto* control = static_cast<DialogProgressControl*>(item);
    bool report = false;
    if (event == kEventLeftDown) {
        control->SetValue(control->ValueFromPointer());
        control->BeginDrag();
        report = true;
    } else if (event == kEventPointerMoved && control->IsDragging()) {
        control->SetValue(control->ValueFromPointer());
        report = true;
    } else if (event == kEventLeftUp && control->IsDragging()) {
        // A release does not report.
        control->EndDrag();
    }
    if (report) {
        item->manager->CallItem(item->parentId, kEventReport, kReportProgressDragged, item->id);
        item->CallHook(DialogProgressControl::kHookDragged, 0);
    }
    return DialogImageWorker(item, event, a, p);
}
