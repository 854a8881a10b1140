#pragma once

#include "game/client/ObserverDialog.h"
#include "game/screens/InventoryPanel.h"

#include <array>
#include <cstdint>
#include <memory>

// What the "Trade" screen works on, made by the handler of the trade's
// opening message; the screen owns it once opened and frees it, with every
// observer, when it closes.
struct TradeState {
    // Money items come in pieces of these values; a side observes one item
    // of each.
    static constexpr std::array<int32_t, 3> kMoneyUnits = {1, 10000, 1000000};

    TradeState(int32_t kind, uint32_t first, uint32_t second)
        : tradeKind(kind)
        , firstContainer(first)
        , secondContainer(second)
    {
    }

    int32_t tradeKind = 1;
    // The player's container, then the partner's.
    uint32_t firstContainer = 0;
    uint32_t secondContainer = 0;
    // The partner hero's prototype for its picture; 0 stands for the
    // default prototype.
    int32_t partnerPrototype = 0;

    // The own side as an inventory panel: the drag source, the drop list,
    // the own goods slots and page. The dialog root's user pointer is this
    // panel, so the shared drag code finds it.
    InventoryPanel own;
    // The partner's goods slots and page.
    InventoryPanel partner;

    std::unique_ptr<ObserverDialog> ownObserver;
    std::unique_ptr<ObserverDialog> partnerObserver;
    std::unique_ptr<ObserverDialog> ownContractObserver;
    std::unique_ptr<ObserverDialog> partnerContractObserver;
    // By the index of the unit value in kMoneyUnits.
    std::array<std::unique_ptr<ObserverDialog>, 3> ownMoney;
    std::array<std::unique_ptr<ObserverDialog>, 3> partnerMoney;

    // "InvCargo" was opened with the trade and closes with it.
    bool openedCargo = false;
};
