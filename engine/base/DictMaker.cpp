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
    FileUtils* files = FileUtils::getInstance();
    if (files) {
        Data data = files->getDataFromFile(fullPath);
        parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    }
    return std::move(_rootDict);
}

ValueMap DictMaker::readDictionaryFromData(const char* data, int size)
{
    _resultType = SAXResult::DICT;
    if (size > 0)
        parse(data, static_cast<size_t>(size));
    return std::move(_rootDict);
}

ValueVector DictMaker::readArrayFromFile(const std::string& fullPath)
{
    _resultType = SAXResult::ARRAY;
    FileUtils* files = FileUtils::getInstance();
    if (files) {
        Data data = files->getDataFromFile(fullPath);
        parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    }
    return std::move(_rootArray);
}

void DictMaker::parse(const char* data, size_t size)
{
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
        } else if (_stateStack.back() == SAXState::ARRAY) {
            ValueVector* parent = _arrayStack.back();
            if (parent) {
                parent->push_back(Value(ValueMap()));
                _curDict = &parent->back().asValueMap();
            } else {
                _curDict = nullptr;
            }
        } else {
            ValueMap* parent = _dictStack.back();
            if (parent) {
                Value& slot = (*parent)[_curKey];
                slot = Value(ValueMap());
                _curDict = &slot.asValueMap();
            } else {
                _curDict = nullptr;
            }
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
        } else if (_stateStack.back() == SAXState::DICT) {
            ValueMap* parent = _dictStack.back();
            if (parent) {
                Value& slot = (*parent)[_curKey];
                slot = Value(ValueVector());
                _curArray = &slot.asValueVector();
            } else {
                _curArray = nullptr;
            }
        } else {
            ValueVector* parent = _arrayStack.back();
            if (parent) {
                parent->push_back(Value(ValueVector()));
                _curArray = &parent->back().asValueVector();
            } else {
                _curArray = nullptr;
            }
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
        addValue(Value(true));
    } else if (std::strcmp(name, "false") == 0) {
        addValue(Value(false));
    } else if (std::strcmp(name, "string") == 0) {
        addValue(Value(_curValue));
        _curValue.clear();
    } else if (std::strcmp(name, "integer") == 0) {
        addValue(Value(std::atoi(_curValue.c_str())));
        _curValue.clear();
    } else if (std::strcmp(name, "real") == 0) {
        addValue(Value(utils::atof(_curValue.c_str())));
        _curValue.clear();
    }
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

void DictMaker::addValue(Value&& value)
{
    if (_stateStack.empty())
        return;
    if (_stateStack.back() == SAXState::ARRAY) {
        if (_curArray)
            _curArray->push_back(std::move(value));
    } else if (_curDict) {
        (*_curDict)[_curKey] = std::move(value);
    }
}

} // namespace engine
