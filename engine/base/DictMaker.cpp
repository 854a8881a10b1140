/*
 * Turns a property-list document into nested Value containers by acting as a SAXParser's delegate.
 * startElement opens containers and chooses what the following text means, textHandler gathers
 * that text, and endElement turns it into a value and closes containers. A stack of open-container
 * kinds is kept in step with one stack of dictionary pointers and one of array pointers, and
 * addValue uses them to decide where each value lands. The read methods set the root kind wanted,
 * run the parse and move the root out.
 */
#include "engine/base/DictMaker.h"

#include "engine/base/SAXParser.h"
#include "engine/base/Utils.h"
#include "engine/platform/FileUtils.h"

#include <cstdlib>
#include <cstring>

namespace engine {

ValueMap DictMaker::readDictionaryFromFile(const std::string& fullPath)
{
    _resultType = SAXResult::DICT;
    parseFile(fullPath);
    return std::move(_rootDict);
}

ValueMap DictMaker::readDictionaryFromData(const char* data, int size)
{
    _resultType = SAXResult::DICT;
    // A zero or negative size gives an empty map without parsing.
    if (size > 0)
        parse(data, static_cast<size_t>(size));
    return std::move(_rootDict);
}

ValueVector DictMaker::readArrayFromFile(const std::string& fullPath)
{
    _resultType = SAXResult::ARRAY;
    parseFile(fullPath);
    return std::move(_rootArray);
}

void DictMaker::parseFile(const std::string& fullPath)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return;
    Data data = files->getDataFromFile(fullPath);
    parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

void DictMaker::parse(const char* data, size_t size)
{
    // A file that could not be read arrives with null bytes or a zero size, and this gives an
    // empty result.
    if (!data || size == 0)
        return;
    SAXParser parser;
    parser.setDelegator(this);
    parser.parse(data, size);
}

void DictMaker::startElement(void*, const char* name, const char**)
{
    if (std::strcmp(name, "dict") == 0) {
        _state = SAXState::DICT;
        if (_stateStack.empty()) {
            // A root dictionary only where one is asked for; a second one at
            // the top adds to the first.
            _curDict = _resultType == SAXResult::DICT ? &_rootDict : nullptr;
        } else {
            // The nested dictionary is stored in its parent first and then filled in place through
            // the returned slot. When the parent has no place for it, the whole subtree is
            // dropped.
            Value* slot = addValue(Value(ValueMap()));
            _curDict = slot ? &slot->asValueMap() : nullptr;
        }
        _stateStack.push_back(SAXState::DICT);
        _dictStack.push_back(_curDict);
    } else if (std::strcmp(name, "key") == 0) {
        _state = SAXState::KEY;
    } else if (std::strcmp(name, "integer") == 0) {
        _state = SAXState::INT;
    } else if (std::strcmp(name, "real") == 0) {
        _state = SAXState::REAL;
    } else if (std::strcmp(name, "string") == 0) {
        _state = SAXState::STRING;
    } else if (std::strcmp(name, "array") == 0) {
        _state = SAXState::ARRAY;
        if (_stateStack.empty()) {
            _curArray = _resultType == SAXResult::ARRAY ? &_rootArray : nullptr;
        } else {
            Value* slot = addValue(Value(ValueVector()));
            _curArray = slot ? &slot->asValueVector() : nullptr;
        }
        _stateStack.push_back(SAXState::ARRAY);
        _arrayStack.push_back(_curArray);
    } else {
        _state = SAXState::NONE;
    }
}

void DictMaker::endElement(void*, const char* name)
{
    if (std::strcmp(name, "dict") == 0) {
        // The kind stack and the dictionary stack are popped together, and _curDict falls back to
        // the enclosing dictionary. _curArray stays as it is because the array stack did not
        // change.
        if (!_stateStack.empty())
            _stateStack.pop_back();
        if (!_dictStack.empty())
            _dictStack.pop_back();
        _curDict = _dictStack.empty() ? nullptr : _dictStack.back();
    } else if (std::strcmp(name, "array") == 0) {
        if (!_stateStack.empty())
            _stateStack.pop_back();
        if (!_arrayStack.empty())
            _arrayStack.pop_back();
        _curArray = _arrayStack.empty() ? nullptr : _arrayStack.back();
    } else if (std::strcmp(name, "true") == 0) {
        // true and false carry no text, so their value is made when the element closes.
        addValue(Value(true));
    } else if (std::strcmp(name, "false") == 0) {
        addValue(Value(false));
    } else if (std::strcmp(name, "string") == 0) {
        addValue(Value(_curValue));
        _curValue.clear();
    } else if (std::strcmp(name, "integer") == 0) {
        // atoi reads a leading decimal number and gives 0 when there is none; for example "12abc"
        // gives 12 and an empty text gives 0.
        addValue(Value(std::atoi(_curValue.c_str())));
        _curValue.clear();
    } else if (std::strcmp(name, "real") == 0) {
        addValue(Value(utils::atof(_curValue.c_str())));
        _curValue.clear();
    }
    // Resetting the state here means whitespace between elements reaches the default case in
    // textHandler and is ignored.
    _state = SAXState::NONE;
}

void DictMaker::textHandler(void*, const char* s, size_t len)
{
    switch (_state) {
    case SAXState::KEY:
        _curKey.assign(s, len);
        break;
    case SAXState::INT:
    case SAXState::REAL:
    case SAXState::STRING:
        _curValue.append(s, len);
        break;
    default:
        break;
    }
}

Value* DictMaker::addValue(Value&& value)
{
    if (_stateStack.empty())
        return nullptr;
    if (_stateStack.back() == SAXState::ARRAY) {
        if (!_curArray)
            return nullptr;
        _curArray->push_back(std::move(value));
        return &_curArray->back();
    }
    if (!_curDict)
        return nullptr;
    // The value goes under the last key read, so a repeated key keeps the later value: the key a
    // given 1 and then 2 ends as 2.
    Value& slot = (*_curDict)[_curKey];
    slot = std::move(value);
    return &slot;
}

} // namespace engine
