#pragma once

#include "engine/base/Data.h"

#include <string>

namespace engine {

// The engine's settings interface: typed getters with a default, typed
// setters, flush and delete, all virtual, reached through one instance. The
// base class keeps the settings in "UserDefault.xml" in the writable folder
// (root "userDefaultRoot", one element per key holding the value as text) and
// rewrites that file on every change. An application may install its own
// store with setInstance; getInstance then returns it. Main thread only.
class UserDefault {
public:
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    // Keys must be XML names (a letter, '_' or ':' first; then also digits,
    // '-' and '.'); other keys are refused with a log line.
    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // Every set has already written the file; false when the last write
    // failed.
    virtual bool flush();

    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    // The installed instance, or a file-backed one created now (null when
    // its file cannot be created).
    static UserDefault* getInstance();
    // Deletes the instance without flushing it.
    static void destroyInstance();
    // What the XML library reads back as an element name, so that a written
    // key reads back: a letter, '_', ':' or a byte of a multi-byte
    // character first, then also digits, '-' and '.'.
    static bool isValidKey(const char* key);

    // Installs the application's own store, deleting the previous instance
    // (nothing happens when it is already installed).
    static void setInstance(UserDefault* instance);

protected:
    UserDefault() = default;

private:
    static void initFilePath();
    static bool createXMLFile();
    void setValueForKey(const char* key, const char* value);

    bool _lastSaveFailed = false;
};

} // namespace engine
