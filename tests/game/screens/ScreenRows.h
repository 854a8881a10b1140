#pragma once

#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace game::testing {

// The list's row texts, each ended by ";"; "(none)" without a list.
inline std::string RowTexts(const DialogList* list)
{
    if (!list)
        return "(none)";
    std::string rows;
    for (int32_t i = 0; i < list->GetRowCount(); ++i)
        rows += list->GetRowText(i) + ";";
    return rows;
}

// A click of the left button, released over the button.
inline void PressButton(DialogButton* button)
{
    ASSERT_NE(button, nullptr);
    PointerEvent pointer;
    button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
}

// A click on a row: it is chosen, or no longer when it was.
inline void PressRow(DialogList* list, int32_t row)
{
    ASSERT_NE(list, nullptr);
    PressButton(list->GetRowButton(row));
}

} // namespace game::testing
