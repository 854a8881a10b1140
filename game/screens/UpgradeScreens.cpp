/*
 * Implements the helpers shared by the upgrade screens: list rows cut to a byte limit, the
 * selected row's value, and a cost shown against the hero's holdings.
 */
#include "game/screens/UpgradeScreens.h"

#include "game/client/Client.h"
#include "game/model/Entity.h"
#include "game/screens/RequirementRows.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/ui/LocalizationTable.h"

namespace {

constexpr size_t kRowTextLimit = 2047;

} // namespace

void AddLocalizedListRowText(const char* key, int32_t value, DialogList& list, const std::string& suffix)
{
    std::string text = list.manager->GetLocalization().Get(key ? key : "") + suffix;
    if (text.size() > kRowTextLimit) {
        // Not inside a UTF-8 character.
        size_t end = kRowTextLimit;
        // Steps back over UTF-8 continuation bytes (10xxxxxx). If byte 2047 is the second byte of
        // a two-byte character, end becomes 2046 and that whole character is dropped.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }
    list.AddRow(text, value, true);
}

int32_t SelectedRowValue(const DialogList* list)
{
    if (!list || list->GetSelected() < 0 || list->GetSelected() >= list->GetRowCount())
        return -1;
    return list->rows[static_cast<size_t>(list->GetSelected())].value;
}

bool ShowHeroCost(DialogText* text, double cost, uint32_t heroParameter)
{
    const Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    const bool met = ShowRequirementText(text, static_cast<int64_t>(cost), hero ? hero->GetParam(heroParameter) : 0.0);
    if (text)
        text->flags |= DialogItem::kFlagEnabled;
    // With no hero, the comparison ran against 0.0, yet the cost still counts as unmet.
    return met && hero;
}
