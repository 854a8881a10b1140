/*
 * Extends the active prototype's file record with a deposit value and creates Deposit instances.
 */
#include "game/model/DepositPrototype.h"

#include "game/model/Deposit.h"
#include "game/model/FileFields.h"

bool DepositPrototype::ReadFromFile(FileBuffer& file)
{
    if (!ActivePrototype::ReadFromFile(file))
        return false;
    ReadField(file, _depositValue);
    // Three words the client has no use for.
    uint32_t unused[3] = {};
    // These words are still read so that any later reads start at the right place in the file.
    ReadField(file, unused);
    return true;
}

std::unique_ptr<Entity> DepositPrototype::CreateInstance() const
{
    return std::make_unique<Deposit>();
}
