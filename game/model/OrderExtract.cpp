/*
 * Extends the base order with a counter and a spare word, and copies, reads and resets them after
 * the base state.
 */
#include "game/model/OrderExtract.h"

#include "game/model/FileFields.h"
#include "game/model/OrderXml.h"

void OrderExtract::CopyFrom(const Order& other)
{
    Order::CopyFrom(other);
    if (const auto* same = dynamic_cast<const OrderExtract*>(&other)) {
        _counter = same->_counter;
        _word = same->_word;
    }
}

void OrderExtract::ReadFromFile(FileBuffer& file)
{
    Order::ReadFromFile(file);
    // Only the counter follows the state in the file; _word is set only by copy and reset.
    ReadField(file, _counter);
}

void OrderExtract::LoadFromXml(const tinyxml2::XMLElement* element)
{
    Order::LoadFromXml(element);
    _counter = ReadOrderChildInt(element, "Counter", "Value");
}

void OrderExtract::Reset(int32_t kind)
{
    Order::Reset(kind);
    _counter = kDefaultCounter;
    _word = 0;
}
