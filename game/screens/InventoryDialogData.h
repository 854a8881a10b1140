#pragma once

#include "game/screens/DialogData.h"

#include <cstdint>

namespace DlgWrk {

// The data of an inventory screen: its layout's element is cached and the
// saved page starts at 0.
class InventoryDialogData : public DialogData {
public:
    explicit InventoryDialogData(const char* dialogName)
        : _dialogName(dialogName)
    {
    }

    bool Init(DialogManager& manager) override;

    int32_t savedPage = 0;

private:
    const char* _dialogName;
};

} // namespace DlgWrk
