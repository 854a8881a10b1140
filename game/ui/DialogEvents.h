#pragma once

#include "engine/base/EventKeyboard.h"

#include <cstdint>

// What dialog items and their workers say to each other: the event numbers,
// the codes a child reports to its parent with event 22, the answers, the
// pointer record and the four callback types.

class DialogItem;

enum DialogEvent : uint32_t {
    // a: Param1 (the opener's parameter on a dialog root), p: Param2.
    kEventOpened = 1,
    kEventRefresh = 2,
    kEventClosing = 3,
    // Every 40 ms update tick, to items without a loop worker.
    kEventTick = 4,
    // Pointer events carry a PointerEvent's address as a.
    kEventLeftDown = 5,
    kEventLeftHeld = 6,
    kEventLeftUp = 7,
    kEventRightDown = 8,
    kEventRightHeld = 9,
    kEventRightUp = 10,
    kEventPointerMoved = 13,
    // The wheel: 14 for a negative engine scroll value, 15 for a positive one.
    kEventWheelBack = 14,
    kEventWheelForward = 15,
    kEventPointerEntered = 16,
    kEventPointerLeft = 17,
    // a: the engine key code.
    kEventKeyDown = 19,
    kEventKeyUp = 20,
    kEventKeyRepeat = 21,
    // A child's report: a is the code, p usually the child's id.
    kEventReport = 22,
    kEventTooltipQuery = 32,
    kEventRobotTooltipQuery = 33,
    // a: a sub-code of the screens, p its value.
    kEventScreenQuery = 34,
    // a: the subject's event number, p: its arguments.
    kEventObservedChange = 35,
    // a: a C string.
    kEventChatText = 36,
    kEventPrivateText = 37,
    // a: the former holder's id (0 none).
    kEventFocusGained = 38,
    // a: this item's id, p: the new holder's id (0 none).
    kEventFocusLost = 39,
};

// Codes of event 22 besides the numbers of the events the default worker
// reports (3, 5 to 12, 16, 17).
enum DialogReport : intptr_t {
    kReportEnter = 24,
    kReportEscape = 25,
    kReportTab = 26,
    kReportProgressDragged = 27,
    kReportButtonClicked = 28,
    kReportRowClicked = 30,
    kReportValueChanged = 31,
};

// Worker answers.
constexpr int32_t kNotHandled = -1;
constexpr int32_t kHandled = 1;
// In answer to event 4: the worker destroyed dialogs, stop the update pass.
constexpr int32_t kStopUpdatePass = 2;

// Passed by address with every pointer event; lives only during the call.
struct PointerEvent {
    // The pointer in window pixels, origin top left.
    float x = 0.0f;
    float y = 0.0f;
    // Event 13: the movement in window pixels; else 0.
    float first = 0.0f;
    float second = 0.0f;
    // Events 7 and 10: how long the button was held, in seconds.
    float held = 0.0f;
};

// (item, event, a, p) -> answer. a carries a number or, for the events that
// say so, the address of a record or a text.
using DialogWorker = int32_t (*)(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Once per update tick.
using DialogLoopWorker = void (*)(DialogItem* item);
// Once per drawn frame.
using DialogShowWorker = void (*)(DialogItem* item);
// Widget happenings that screens attach to.
using DialogHook = void (*)(DialogItem* item, intptr_t argument);

// The key that closes the dialog on top (the Escape list) and the screens
// that close themselves.
constexpr int32_t kDialogKeyEscape = static_cast<int32_t>(engine::EventKeyboard::KeyCode::KEY_ESCAPE);

// The interface's sounds by their number in the resources' sound list.
enum DialogSound : int32_t {
    kDialogSoundClick = 1,
    kDialogSoundOpen = 3,
    kDialogSoundClose = 4,
};
