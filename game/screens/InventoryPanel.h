#pragma once

#include <cstdint>
#include <vector>

class DialogItem;
class Observer;
class ObserverDialog;

// One page of a container's contents laid onto slot images, with the drag
// state of the inventory screens.
class InventoryPanel {
public:
    InventoryPanel() = default;
    // Release.
    ~InventoryPanel();

    InventoryPanel(const InventoryPanel&) = delete;
    InventoryPanel& operator=(const InventoryPanel&) = delete;

    // Both lists empty, then Reset.
    void Init();
    // Back to no drag, no observers (forgotten, not deleted), page 0.
    void Reset();
    // Deletes both observers, each leaving its subject, and empties the lists.
    void Release();
    // Deletes the observer when it is one of the panel's; true when it was
    // observerA, the one on what the page shows.
    bool ForgetObserver(const Observer* observer);
    // The page so many pages on (back when negative), never before the first.
    void Turn(int32_t pages);

    // The slot item a drag started from.
    int32_t dragSource = 0;
    // Roots of the open dialogs that take part in a drag started here.
    std::vector<int32_t> dropList;
    // The slot images of the page, in layout order.
    std::vector<DialogItem*> slots;
    ObserverDialog* observerA = nullptr;
    ObserverDialog* observerB = nullptr;
    // 0-based.
    int32_t page = 0;
    uint32_t autoUseItem = 0;
    int32_t autoUseTime = 0;
};
