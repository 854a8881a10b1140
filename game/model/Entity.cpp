/*
 * Implements the entity base. Change bits collected by setters are announced by FlushChanges. The
 * name, flags and prototype come from the passive file or a network stream. Changes to the server
 * id and to the indexed facts go to the owning table.
 */
#include "game/model/Entity.h"
#include "game/model/EntityStorage.h"

#include "game/model/EntityPrototype.h"
#include "game/model/FileFields.h"
#include "game/model/PrototypesManager.h"
#include "game/base/BitStreamStrings.h"
#include "game/model/SubjectEvents.h"
#include "game/model/WorldContext.h"

#include <cstdio>

size_t Entity::ByteSize() const
{
    return Observers::ByteSize() + _name.size();
}

void Entity::FlushChanges()
{
    if (_changeMask == 0 && _changeMask2 == 0)
        return;
    // The masks are cleared before Notify, so bits that observers add while handling the event
    // start the next batch instead of being wiped.
    const uint32_t mask = _changeMask;
    const uint32_t mask2 = _changeMask2;
    _changeMask = 0;
    _changeMask2 = 0;
    Notify(kEntityChanged, static_cast<intptr_t>(mask), static_cast<intptr_t>(mask2));
}

void Entity::NotifyChanged(uint32_t mask)
{
    // Announces at once and leaves the collected masks untouched; a zero mask sends nothing.
    if (mask != 0)
        Notify(kEntityChanged, static_cast<intptr_t>(mask), 0);
}

void Entity::NotifyChanged2(uint32_t mask)
{
    if (mask != 0)
        Notify(kEntityChanged, 0, static_cast<intptr_t>(mask));
}

bool Entity::ReadFromFile(FileBuffer& file)
{
    ReadFileText(file, _name);
    // Flags, a skipped word and the prototype id.
    uint32_t words[3] = {0, 0, 0};
    // When the three words cannot be read in one block, each is read with ReadField instead; the
    // middle word is ignored.
    if (!file.ReadBytes(words, sizeof words)) {
        for (uint32_t& word : words)
            ReadField(file, word);
    }
    SetFlags(words[0] & ~kFlagsNotCopied);
    const uint32_t prototypeId = words[2];
    // The world is replaced only while a world context exists.
    if (HasWorldContext())
        _world = GetCurrentEntityWorld();
    SetPrototype(GetPrototypeOfKind(prototypeId, Kind::ToPrototype(KindCode())));
    return _prototype != nullptr;
}

void Entity::SetServerId(int32_t id)
{
    if (id == _serverId)
        return;
    const int32_t previous = _serverId;
    _serverId = id;
    // The table is told after the store, with both ids, so its index can move the entry.
    if (_table)
        _table->OnServerIdChanged(*this, previous, id);
}

void Entity::RefreshIndexedFacts()
{
    // There is no null check here, because OnIndexedFactChanged calls this only while a table is
    // set.
    _table->RefreshHolderFacts(*this);
}

bool Entity::ReadFromStream(netkit::BitStream& stream)
{
    const bool complete = BitStreamReadString(stream, _name);
    // The name is marked changed even when the stream ended early.
    _changeMask |= kChangedName;
    return complete;
}

void Entity::CopyTo(Entity& other) const
{
    // The copy goes through the setters, so the other entity's indexed facts follow.
    other.SetFlags(_flags & ~kFlagsNotCopied);
    other.SetServerId(_serverId);
    other.SetPrototype(_prototype);
    other._world = _world;
    other._name = _name;
}

const std::string& Entity::GetDisplayName() const
{
    if (_name.empty() && _prototype)
        return _prototype.Get()->GetName();
    return _name;
}

std::string Entity::DebugString() const
{
    char text[160];
    const EntityPrototype* prototype = _prototype;
    std::snprintf(text, sizeof text, "id%8d pr%4d %32s cl%5d index %8x", _serverId,
                  prototype ? prototype->GetId() : 0, prototype ? prototype->GetName().c_str() : "", _serverId,
                  GetHandle());
    return text;
}

