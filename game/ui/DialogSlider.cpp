/*
 * Slider knob moving along a line. Load reads the orientation, then a named rectangle preset
 * giving the line's origin and its start and end along the axis, then the starting position.
 * SetPosition places the knob at its fraction of the line and reports to the parent. A drag runs
 * BeginDrag, which captures the pointer and records the grab offset, then DragTo on each move,
 * then EndDrag.
 */
#include "game/ui/DialogSlider.h"

#include "game/ui/DialogManager.h"
#include "game/ui/UnitValue.h"
#include "game/ui/XmlAttributes.h"

#include <tinyxml2.h>

#include <cmath>

DialogSlider::DialogSlider(DialogManager& owner)
    : DialogButton(owner)
{
    worker = DialogSliderWorker;
}

DialogSlider::~DialogSlider() = default;

uint32_t DialogSlider::GetType() const
{
    return kKindSlider;
}

void DialogSlider::Load(const tinyxml2::XMLElement* element)
{
    DialogButton::Load(element);
    // Reset before reading, so a loaded slider without Vertical is horizontal despite the field's
    // default of 1.
    vertical = 0;
    ReadIntAttribute(element, "Vertical", vertical);
    if (const char* rectName = element->Attribute("LineRect")) {
        // An unknown preset name leaves the line fields as they were.
        if (const RectPreset* line = manager->FindRectPreset(rectName)) {
            lineX = line->x;
            lineY = line->y;
            lineStart = vertical != 0 ? line->y : line->x;
            lineEnd = vertical != 0 ? line->y + line->h : line->x + line->w;
        }
    }
    float loaded = 0.0f;
    ReadFloatAttribute(element, "SliderPos", loaded);
    SetPosition(loaded);
}

void DialogSlider::MoveBy(int32_t dx, int32_t dy, bool moveViewport)
{
    DialogButton::MoveBy(dx, dy, moveViewport);
    lineX += dx;
    lineY += dy;
}

void DialogSlider::SetPosition(float newPosition)
{
    position = ClampUnit(newPosition);
    // Example: lineStart 100, lineEnd 300, position 0.25 gives along 50, so x = GetLineX() + 50.
    // The offset is truncated toward zero.
    const auto along = static_cast<int32_t>(static_cast<float>(lineEnd - lineStart) * position);
    if (vertical != 0)
        y = GetLineY() + along;
    else
        x = GetLineX() + along;
    // Reports on every call, including ones that leave the position unchanged.
    manager->CallItem(parentId, kEventReport, kReportValueChanged, id);
    DialogButton::Invalidate();
}

float DialogSlider::PositionFromPoint(float pointX, float pointY) const
{
    const int32_t span = lineEnd - lineStart;
    // A line of no length gives 0.
    if (span == 0)
        return 0.0f;
    const float offset =
        vertical != 0 ? pointY - static_cast<float>(GetLineY()) : pointX - static_cast<float>(GetLineX());
    return offset / static_cast<float>(span);
}

void DialogSlider::BeginDrag()
{
    dragging = true;
    savedCapture = manager->capturedId;
    manager->capturedId = id;
    manager->axisMode |= AxisBit();
    const engine::Vec2& pointer = manager->pointerUiPosition;
    grabOffset = vertical != 0 ? static_cast<int32_t>(pointer.y) - y : static_cast<int32_t>(pointer.x) - x;
}

void DialogSlider::DragTo()
{
    const engine::Vec2& pointer = manager->pointerUiPosition;
    const auto grab = static_cast<float>(grabOffset);
    // The grab offset is subtracted from both coordinates; PositionFromPoint reads only the axis
    // one.
    SetPosition(PositionFromPoint(pointer.x - grab, pointer.y - grab));
    // The pointer stays on the knob along the axis, so that dragging past
    // the line's end does not leave it behind.
    const DialogRect knob = manager->UiToScreen(static_cast<float>(x + (vertical != 0 ? 0 : grabOffset)),
                                                static_cast<float>(y + (vertical != 0 ? grabOffset : 0)), 0.0f, 0.0f);
    // Puts the pointer's axis coordinate on the knob plus the grab offset. Once SetPosition clamps
    // at an end, the pointer stops there with the knob.
    engine::Vec2& window = manager->pointerWindowPosition;
    if (vertical != 0)
        window.y = knob.y;
    else
        window.x = knob.x;
    // The UI position is recomputed from the moved window position, so both stay consistent.
    manager->pointerUiPosition = manager->ScreenToUi(window.x, window.y);
}

void DialogSlider::EndDrag()
{
    dragging = false;
    manager->capturedId = savedCapture;
    grabOffset = 0;
    manager->axisMode &= ~AxisBit();
}

int32_t DialogSliderWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (item->GetType() != DialogItem::kKindSlider)
        return DialogButtonWorker(item, event, a, p);
    auto* slider = static_cast<DialogSlider*>(item);
    switch (event) {
    case kEventLeftDown:
        slider->BeginDrag();
        // Just after BeginDrag, pointer minus grab equals the knob's own coordinate, so this move
        // leaves the knob in place and reports its position once.
        item->Call(kEventPointerMoved, a, p);
        break;
    case kEventLeftUp:
        if (slider->IsDragging())
            slider->EndDrag();
        // Returns before the button worker, so a release never reaches it.
        return kHandled;
    case kEventPointerMoved:
        if (slider->IsDragging())
            slider->DragTo();
        break;
    default:
        break;
    }
    return DialogButtonWorker(item, event, a, p);
}
