#pragma once

#include "game/ui/DialogProgress.h"

#include <cstdint>

// A progress bar the player sets by pressing and dragging on it (volumes,
// amounts); it reports 27 while dragged. A vertical one counts from the
// bottom.
class DialogProgressControl : public DialogProgress {
public:
    static constexpr uint32_t kHookDragged = 0x71110001;

    explicit DialogProgressControl(DialogManager& manager);
    ~DialogProgressControl() override;

    uint32_t GetType() const override;

    // The value under the manager's pointer: 0 for a control of no width
    // (height).
    float ValueFromPointer() const;
    void BeginDrag();
    void EndDrag();
    bool IsDragging() const { return dragging; }

    bool dragging = false;
    int32_t savedCapture = 0;

private:
    // The manager's drag-mode bit: 1 horizontal, 2 vertical.
    uint32_t AxisBit() const { return vertical != 0 ? 2u : 1u; }
};

// The progress control's default event worker: press, drag and release,
// reporting 27 and hook 0x71110001; then the image's worker.
int32_t DialogProgressControlWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
