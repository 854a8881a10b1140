#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

#include <string>

namespace engine {

// The engine's build facts and GPU capabilities: a dictionary of values by
// key plus cached flags and limits. The GPU part is filled by
// gatherGPUInfo once a GL context is current (the director does it when a
// view is attached); until then the flags are false and the limits 0.
// Main thread only.
class EventCustom;

class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override;

    // Stores the build keys.
    bool init();
    // Needs a current GL context. Calling it again refreshes every value.
    void gatherGPUInfo();

    // A copy of the stored value, or the default when the key is absent.
    Value getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // Stores or replaces a value (the cached flags and limits stay as they
    // are); for tools and tests that need other limits than the driver's.
    void setValue(const std::string& key, const Value& value);

    // Plain substring search in the driver's extension string; false when
    // the driver gave none.
    bool checkForGLExtension(const std::string& searchName) const;
    // The driver's extension string ("" when it gave none).
    const std::string& getGLExtensions() const { return _glExtensions; }

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsETC() const { return _supportsETC1; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    bool supportsGenerateMipmap() const { return _supportsGenerateMipmap; }
    int getMaxDirectionalLightsInShader() const { return _maxDirLightInShader; }
    int getMaxPointLightsInShader() const { return _maxPointLightInShader; }
    int getMaxSpotLightsInShader() const { return _maxSpotLightInShader; }

    // The mipmap rule: the leading number of the GL version text is at least 3.0.
    static bool versionSupportsGenerateMipmap(const std::string& glVersion);

private:
    Configuration();

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsGenerateMipmap = false;
    int _maxTextureUnits = 0;
    bool _hasGLExtensions = false;
    std::string _glExtensions;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
    // "config_file_loaded"; nothing in the system loads a configuration
    // file, so nothing dispatches it.
    EventCustom* _loadedEvent = nullptr;
};

} // namespace engine
