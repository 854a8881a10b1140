/*
 * Builds the dictionary of build and GPU facts. init stores fixed build keys, and gatherGPUInfo
 * queries the current GL context. gatherGPUInfo caches each flag and limit in a field, mirrors it
 * under a "gl." key, and finally hands the texture-format flags to the image decoders. The shared
 * instance is created and initialized on the first getInstance and released by destroyInstance.
 */
#include "engine/base/Configuration.h"

#include "engine/base/EventCustom.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/Image.h"

namespace engine {

namespace {

Configuration* s_sharedConfiguration = nullptr;

// A driver may return null (no context, or a query it does not know).
std::string glString(GLenum name)
{
    // Null comes back as an empty string rather than a null char pointer handed to std::string.
    const GLubyte* text = glcall::getString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

constexpr GLenum kMaxCombinedTextureImageUnits = 0x8B4D;

} // namespace

// The event object is created with the instance and released in the destructor.
Configuration::Configuration()
    : _loadedEvent(new EventCustom("config_file_loaded"))
{
}

Configuration::~Configuration()
{
    safeRelease(_loadedEvent);
    // The image decoders read as if no GPU facts were known again.
    Image::setGpuSupport({});
}

Configuration* Configuration::getInstance()
{
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new Configuration;
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance()
{
    if (s_sharedConfiguration) {
        // The static is cleared before the release, so code run by the destructor that asks for
        // the instance gets a new one rather than the dying one.
        Configuration* configuration = s_sharedConfiguration;
        s_sharedConfiguration = nullptr;
        configuration->release();
    }
}

// Always succeeds; calling it again only rewrites the same four keys.
bool Configuration::init()
{
    _valueDict["engine.version"] = Value("engine-3.9");
    _valueDict["engine.compiled_with_profiler"] = Value(false);
    _valueDict["engine.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["engine.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo()
{
    _valueDict["gl.vendor"] = Value(glString(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(glString(GL_RENDERER));
    _valueDict["gl.version"] = Value(glString(GL_VERSION));

    const GLubyte* extensions = glcall::getString(GL_EXTENSIONS);
    // Records whether the driver gave a list at all; checkForGLExtension returns false without
    // one.
    _hasGLExtensions = extensions != nullptr;
    _glExtensions = extensions ? reinterpret_cast<const char*>(extensions) : "";

    // Reset before each query, so a query the driver leaves unanswered stores 0 rather than the
    // previous limit.
    GLint value = 0;
    glcall::getIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    _maxTextureSize = value;
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);

    value = 0;
    glcall::getIntegerv(kMaxCombinedTextureImageUnits, &value);
    _maxTextureUnits = value;
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);

    _supportsETC1 = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    _valueDict["gl.supports_ETC1"] = Value(_supportsETC1);
    _supportsS3TC = checkForGLExtension("GL_EXT_texture_compression_s3tc");
    _valueDict["gl.supports_S3TC"] = Value(_supportsS3TC);
    _supportsATITC = checkForGLExtension("GL_AMD_compressed_ATC_texture");
    _valueDict["gl.supports_ATITC"] = Value(_supportsATITC);
    _supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    _valueDict["gl.supports_PVRTC"] = Value(_supportsPVRTC);

    // Stored as true without any query.
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(true);

    _supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    _valueDict["gl.supports_BGRA8888"] = Value(_supportsBGRA8888);
    _supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    _valueDict["gl.supports_discard_framebuffer"] = Value(_supportsDiscardFramebuffer);
    // A substring, so any extension name containing it sets the flag.
    _supportsShareableVAO = checkForGLExtension("vertex_array_object");
    _valueDict["gl.supports_vertex_array_object"] = Value(_supportsShareableVAO);

    // Read back from the dictionary, so it parses the version text stored just above.
    _supportsGenerateMipmap = versionSupportsGenerateMipmap(_valueDict["gl.version"].asString());
    _valueDict["gl.supports_generate_mipmap"] = Value(_supportsGenerateMipmap);

    // The image decoders may run on other threads: they get a copy of what
    // decides between handing compressed levels to GL and decoding them.
    Image::GpuSupport support;
    support.pvrtc = _supportsPVRTC;
    support.s3tc = _supportsS3TC;
    support.atitc = _supportsATITC;
    support.npot = _supportsNPOT;
    support.bgra8888 = _supportsBGRA8888;
    Image::setGpuSupport(support);
}

void Configuration::setValue(const std::string& key, const Value& value)
{
    _valueDict[key] = value;
}

bool Configuration::versionSupportsGenerateMipmap(const std::string& glVersion)
{
    return !(3.0f > Value(glVersion).asFloat());
}

Value Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    auto it = _valueDict.find(key);
    // Returns a copy, so later setValue calls do not change a value already handed out.
    return it != _valueDict.end() ? it->second : defaultValue;
}

bool Configuration::checkForGLExtension(const std::string& searchName) const
{
    return _hasGLExtensions && _glExtensions.find(searchName) != std::string::npos;
}

} // namespace engine
