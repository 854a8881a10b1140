#pragma once

#include "engine/base/UserDefault.h"
#include "engine/base/Value.h"

namespace engine {

class DataStoreDelegate;

// The game's settings store behind the engine's settings interface: every
// setting lives in one map in memory, read from the back end at the first
// access and written back whole on flush. A getter records its default when
// the key is missing, so the next flush writes every key ever read. Keys
// that are not XML element names are refused with a log line. Main thread
// only.
class UserDefaultData : public UserDefault {
public:
    explicit UserDefaultData(DataStoreDelegate* store);
    ~UserDefaultData() override;

    // A stored value of another type is converted and kept in the asked type.
    bool getBoolForKey(const char* key, bool defaultValue) override;
    int getIntegerForKey(const char* key, int defaultValue) override;
    float getFloatForKey(const char* key, float defaultValue) override;
    double getDoubleForKey(const char* key, double defaultValue) override;
    // The stored value as text; its type stays.
    std::string getStringForKey(const char* key, const std::string& defaultValue) override;
    // The stored text decoded from Base64, empty when it does not decode; a
    // missing key gives the default and records nothing.
    Data getDataForKey(const char* key, const Data& defaultValue) override;

    // The value takes exactly the setter's type. Nothing is written before flush.
    void setBoolForKey(const char* key, bool value) override;
    void setIntegerForKey(const char* key, int value) override;
    void setFloatForKey(const char* key, float value) override;
    void setDoubleForKey(const char* key, double value) override;
    void setStringForKey(const char* key, const std::string& value) override;
    // Kept as Base64 text.
    void setDataForKey(const char* key, const Data& value) override;

    // Writes the whole map; false when the back end could not.
    bool flush() override;
    // Forgets the key; the next flush leaves it out.
    void deleteValueForKey(const char* key) override;

private:
    void ensureLoaded();
    // False (with a log line) for a key the file could not hold.
    bool acceptsKey(const char* key) const;
    // The stored value of the key, the default recorded first when it is
    // missing; null for a refused key.
    Value* findOrRecord(const char* key, const Value& defaultValue);
    // The stored value of the key in the asked type, the default recorded
    // when it is missing.
    template <typename T>
    T getTyped(const char* key, T defaultValue, Value::Type type, T (Value::*convert)() const);
    void set(const char* key, Value value);

    DataStoreDelegate* _store;
    ValueMap _values;
    bool _loaded = false;
};

} // namespace engine

// Installs the game's settings store (on "UserDefault.xml") as the engine's
// settings instance, once: from then on every reader and writer of settings
// reaches it. Nothing is read until the first access.
void InstallUserDefaultData();
