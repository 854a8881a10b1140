#pragma once

#include "game/ui/DialogButton.h"

#include <cstdint>

// A knob the player drags along a line; its position, 0 to 1, scrolls lists
// and chat panes, which hear it through report 31. The item itself is the
// knob: its X (horizontal) or Y (vertical) is the position on the line.
class DialogSlider : public DialogButton {
public:
    explicit DialogSlider(DialogManager& manager);
    ~DialogSlider() override;

    uint32_t GetType() const override;
    void Load(const tinyxml2::XMLElement* element) override;
    // The line moves with the knob.
    void MoveBy(int32_t dx, int32_t dy, bool moveViewport) override;

    // Clamps to 0..1 (NaN gives 0), puts the knob there and reports 31 to
    // the parent, also when nothing changed.
    void SetPosition(float newPosition);
    float GetPosition() const { return position; }
    // The position of a UI point along the line; 0 for a line of no length.
    float PositionFromPoint(float pointX, float pointY) const;
    // The line's origin as placed on screen: its own plus the letterbox
    // shift the knob got at creation.
    int32_t GetLineX() const { return lineX + shiftX; }
    int32_t GetLineY() const { return lineY + shiftY; }

    // A press begins a drag, the pointer moves the knob, the release ends it.
    void BeginDrag();
    void DragTo();
    void EndDrag();
    bool IsDragging() const { return dragging; }

    int32_t savedCapture = 0;
    bool dragging = false;
    // Pointer minus the knob's X (or Y) at the press, UI units.
    int32_t grabOffset = 0;
    // 0 horizontal, 1 vertical.
    int32_t vertical = 1;
    float position = 0.0f;
    int32_t lineStart = 0;
    int32_t lineEnd = 0;
    int32_t lineX = 0;
    int32_t lineY = 0;

private:
    uint32_t AxisBit() const { return vertical != 0 ? 2u : 1u; }
};

// The slider's default event worker: the drag (events 5, 13, 7); a release
// never clicks a slider, its hot key still does. Then the button's worker.
int32_t DialogSliderWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
