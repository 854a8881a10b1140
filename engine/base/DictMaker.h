#pragma once

#include "engine/base/SAXDelegator.h"
#include "engine/base/Value.h"

#include <string>
#include <vector>

namespace engine {

enum class SAXResult { NONE = 0, DICT = 1, ARRAY = 2 };

enum class SAXState { NONE = 0, KEY = 1, DICT = 2, INT = 3, REAL = 4, STRING = 5, ARRAY = 6 };

// Builds the ValueMap or ValueVector of a property list from the parser's
// events. One DictMaker serves one read. Values and containers met while no
// container of the kind asked for is open have nowhere to go and are dropped.
class DictMaker : public SAXDelegator {
public:
    // The file is read through FileUtils; missing, unreadable or malformed
    // files give an empty or partial result.
    ValueMap readDictionaryFromFile(const std::string& fullPath);
    ValueMap readDictionaryFromData(const char* data, int size);
    ValueVector readArrayFromFile(const std::string& fullPath);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, size_t len) override;

private:
    void parseFile(const std::string& fullPath);
    void parse(const char* data, size_t size);
    // Stores a value in the innermost open container; its place there, or
    // null when no open container can hold it.
    Value* addValue(Value&& value);

    SAXResult _resultType = SAXResult::NONE;
    ValueMap _rootDict;
    ValueVector _rootArray;

    std::string _curKey;
    std::string _curValue;
    SAXState _state = SAXState::NONE;

    // Point into the tree being built; null while no container of that kind
    // can receive values. Nested containers live on the heap behind their
    // Value, so growing a parent never moves them.
    ValueMap* _curDict = nullptr;
    ValueVector* _curArray = nullptr;

    std::vector<ValueMap*> _dictStack;
    std::vector<ValueVector*> _arrayStack;
    std::vector<SAXState> _stateStack;
};

} // namespace engine
