/*
 * Implements the settings store declared in the header. Every public accessor first calls
 * ensureLoaded, which fills the map from the back end on first use. Typed getters go through
 * getTyped and findOrRecord, which check the key and insert the default. Setters go through set.
 * Data values travel as Base64 text through the string accessors. A file-level pointer remembers
 * the installed instance, so that InstallUserDefaultData can skip a second install, and the
 * destructor clears that pointer.
 */
#include "game/app/UserDefaultData.h"

#include "game/app/DataStoreXml.h"

#include "engine/base/Base64.h"
#include "engine/base/Log.h"

#include <cstdlib>

namespace {

// The instance last handed to the engine; its destructor resets this, so a destroyed instance is
// never compared against the engine's.
engine::UserDefaultData* s_installed = nullptr;

} // namespace

namespace engine {

UserDefaultData::UserDefaultData(DataStoreDelegate* store)
    : _store(store)
{
}

UserDefaultData::~UserDefaultData()
{
    if (s_installed == this)
        s_installed = nullptr;
}

void UserDefaultData::ensureLoaded()
{
    if (_loaded)
        return;
    // Read once, whatever the result: a missing or broken file is not read again.
    if (_store)
        _store->load(_values);
    // Set after the load rather than before, but with no store the flag still becomes true and the
    // map simply starts empty.
    _loaded = true;
}

bool UserDefaultData::acceptsKey(const char* key) const
{
    if (isValidKey(key))
        return true;
    log("Settings: the key \"%s\" is not a name the settings file can hold", key ? key : "(null)");
    return false;
}

Value* UserDefaultData::findOrRecord(const char* key, const Value& defaultValue)
{
    ensureLoaded();
    if (!acceptsKey(key))
        return nullptr;
    // try_emplace inserts only when the key is missing, so an existing value is kept. For example,
    // getIntegerForKey("volume", 5) on an empty map stores 5 and returns it.
    return &_values.try_emplace(key, defaultValue).first->second;
}

template <typename T>
T UserDefaultData::getTyped(const char* key, T defaultValue, Value::Type type, T (Value::*convert)() const)
{
    Value* stored = findOrRecord(key, Value(defaultValue));
    if (!stored)
        return defaultValue;
    // A value of another type is overwritten by its conversion. For example, a stored string read
    // as an integer becomes an integer entry, which later reads and the next flush see.
    if (stored->getType() != type)
        *stored = Value((stored->*convert)());
    return (stored->*convert)();
}

bool UserDefaultData::getBoolForKey(const char* key, bool defaultValue)
{
    return getTyped(key, defaultValue, Value::Type::BOOLEAN, &Value::asBool);
}

int UserDefaultData::getIntegerForKey(const char* key, int defaultValue)
{
    return getTyped(key, defaultValue, Value::Type::INTEGER, &Value::asInt);
}

float UserDefaultData::getFloatForKey(const char* key, float defaultValue)
{
    return getTyped(key, defaultValue, Value::Type::FLOAT, &Value::asFloat);
}

double UserDefaultData::getDoubleForKey(const char* key, double defaultValue)
{
    return getTyped(key, defaultValue, Value::Type::DOUBLE, &Value::asDouble);
}

std::string UserDefaultData::getStringForKey(const char* key, const std::string& defaultValue)
{
    const Value* stored = findOrRecord(key, Value(defaultValue));
    return stored ? stored->asString() : defaultValue;
}

Data UserDefaultData::getDataForKey(const char* key, const Data& defaultValue)
{
    ensureLoaded();
    // Unlike the other getters, this one neither checks the key nor records anything; a null key
    // counts as missing.
    auto found = key ? _values.find(key) : _values.end();
    if (found == _values.end())
        return defaultValue;
    const std::string text = found->second.asString();
    Data data;
    unsigned char* bytes = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<unsigned int>(text.size()), &bytes);
    // The decoder allocates the buffer. On success the buffer is handed to data, otherwise it is
    // freed here.
    if (bytes && length > 0)
        data.fastSet(bytes, length);
    else
        std::free(bytes);
    return data;
}

void UserDefaultData::set(const char* key, Value value)
{
    ensureLoaded();
    if (!acceptsKey(key))
        return;
    _values[key] = std::move(value);
}

void UserDefaultData::setBoolForKey(const char* key, bool value)
{
    set(key, Value(value));
}

void UserDefaultData::setIntegerForKey(const char* key, int value)
{
    set(key, Value(value));
}

void UserDefaultData::setFloatForKey(const char* key, float value)
{
    set(key, Value(value));
}

void UserDefaultData::setDoubleForKey(const char* key, double value)
{
    set(key, Value(value));
}

void UserDefaultData::setStringForKey(const char* key, const std::string& value)
{
    set(key, Value(value));
}

void UserDefaultData::setDataForKey(const char* key, const Data& value)
{
    char* text = nullptr;
    // A negative size is clamped to zero before the unsigned cast, so it encodes as empty text.
    const ssize_t size = value.getSize() > 0 ? value.getSize() : 0;
    base64Encode(value.getBytes(), static_cast<unsigned int>(size), &text);
    setStringForKey(key, text ? std::string(text) : std::string());
    std::free(text);
}

bool UserDefaultData::flush()
{
    ensureLoaded();
    // Loading first keeps the file's existing keys in the saved map even when nothing was read
    // before the flush. Without a back end the flush reports failure.
    return _store && _store->save(_values);
}

void UserDefaultData::deleteValueForKey(const char* key)
{
    // Loading first matters here: a load that came after the erase would bring the key back from
    // the file.
    ensureLoaded();
    if (key)
        _values.erase(key);
}

} // namespace engine

void InstallUserDefaultData()
{
    // Installs again only when the engine no longer holds this instance.
    if (s_installed && engine::UserDefault::getInstance() == s_installed)
        return;
    s_installed = new engine::UserDefaultData(engine::DataStoreXml::getInstance());
    // The engine deletes the instance it held and, at exit, this one.
    engine::UserDefault::setInstance(s_installed);
}
