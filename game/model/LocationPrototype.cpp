/*
 * Reads a location template's type name after the active template and makes Location instances.
 */
#include "game/model/LocationPrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Location.h"

#include <iterator>
#include <string>

namespace {

// By type number; compared exactly, case included.
const char* const kTypeNames[] = {"none", "City", "Shop", "Empty", "Government", "ShopBody", "Teleport", "OutOfGame"};

} // namespace

bool LocationPrototype::ReadFromFile(FileBuffer& file)
{
    if (!ActivePrototype::ReadFromFile(file))
        return false;
    std::string type;
    if (ReadFileText(file, type)) {
        // The table position is the type number, so "Teleport" gives 6; any other text gives
        // kTypeOther, and unreadable text leaves the type unchanged.
        const int index = FindNameIndex(kTypeNames, static_cast<int>(std::size(kTypeNames)), type);
        _locationType = index >= 0 ? index : kTypeOther;
    }
    return true;
}

std::unique_ptr<Entity> LocationPrototype::CreateInstance() const
{
    return std::make_unique<Location>();
}
