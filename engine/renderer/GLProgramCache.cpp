/*
 * Keeps the engine's shader programs in a process-wide map from key to program, which the first
 * getInstance creates and fills. init compiles each entry of kBuiltInPrograms by looking up its
 * type in kSources. It then subscribes to "config_file_loaded" so that the three lit programs are
 * rebuilt with new light counts. Lit sources get #define lines for those counts put in front
 * before compiling. The map owns one reference per program: the creation reference for built-ins,
 * or an added retain for programs stored through addGLProgram, and the destructor gives each one
 * back.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/Log.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/BuiltInShaders.h"
#include "engine/renderer/GLProgram.h"

#include <cstdio>

namespace engine {

namespace {

// Set only by getInstance and cleared by destroyInstance; null means the next getInstance builds
// and loads a new cache.
GLProgramCache* s_sharedCache = nullptr;

// Program types of the built-in programs.
enum ShaderType {
    kShaderTypePositionTextureColor = 0,
    kShaderTypePositionTextureColorNoMVP,
    kShaderTypePositionTextureColorAlphaTest,
    kShaderTypePositionTextureColorAlphaTestNoMV,
    kShaderTypePositionColor,
    kShaderTypePositionColorTexAsPointsize,
    kShaderTypePositionColorNoMVP,
    kShaderTypePositionTexture,
    kShaderTypePositionTextureUColor,
    kShaderTypePositionTextureA8Color,
    kShaderTypePositionUColor,
    kShaderTypePositionLengthTextureColor,
    kShaderTypeLabelDistanceFieldNormal,
    kShaderTypeLabelDistanceFieldGlow,
    kShaderTypeUIGrayScale,
    kShaderTypeLabelNormal,
    kShaderTypeLabelOutline,
    kShaderType3DPosition,
    kShaderType3DPositionTexture,
    kShaderType3DSkinPositionTexture,
    kShaderType3DPositionNormal,
    kShaderType3DPositionNormalTexture,
    kShaderType3DSkinPositionNormalTexture,
    kShaderType3DParticleTexture,
    kShaderType3DParticleColor,
    kShaderType3DSkyBox,
    kShaderType3DTerrain,
    kShaderTypeCameraClear,
    // Not a program but the count of types, used as the length of kSources and as the upper bound
    // loadDefaultGLProgram checks, so kSources rows must follow the order of the values above.
    kShaderTypeMax,
};

// The sources are assembled while the program starts, so the table keeps
// their addresses and reads them when a program is built.
struct BuiltInSources {
    const char* const* vertex;
    const char* const* fragment;
    bool lit; // the light-count macros go in front of both sources
};

// By type.
const BuiltInSources kSources[kShaderTypeMax] = {
    {&shaders::kPositionTextureColorVert, &shaders::kPositionTextureColorFrag, false},
    {&shaders::kPositionTextureColorNoMVPVert, &shaders::kPositionTextureColorFrag, false},
    {&shaders::kPositionTextureColorVert, &shaders::kPositionTextureColorAlphaTestFrag, false},
    {&shaders::kPositionTextureColorNoMVPVert, &shaders::kPositionTextureColorAlphaTestFrag, false},
    {&shaders::kPositionColorVert, &shaders::kPositionColorFrag, false},
    {&shaders::kPositionColorTexAsPointsizeVert, &shaders::kPositionColorFrag, false},
    {&shaders::kPositionTextureColorNoMVPVert, &shaders::kPositionColorFrag, false},
    {&shaders::kPositionTextureVert, &shaders::kPositionTextureFrag, false},
    {&shaders::kPositionTextureVert, &shaders::kPositionTextureUColorFrag, false},
    {&shaders::kPositionTextureColorVert, &shaders::kPositionTextureA8ColorFrag, false},
    {&shaders::kPositionUColorVert, &shaders::kPositionColorFrag, false},
    {&shaders::kPositionLengthTextureColorVert, &shaders::kPositionLengthTextureColorFrag, false},
    {&shaders::kPositionTextureColorVert, &shaders::kLabelDistanceFieldNormalFrag, false},
    {&shaders::kPositionTextureColorVert, &shaders::kLabelDistanceFieldGlowFrag, false},
    {&shaders::kPositionTextureColorNoMVPVert, &shaders::kUIGrayScaleFrag, false},
    {&shaders::kPositionTextureColorVert, &shaders::kLabelNormalFrag, false},
    {&shaders::kPositionTextureColorVert, &shaders::kLabelOutlineFrag, false},
    {&shaders::k3DPositionTextureVert, &shaders::k3DColorFrag, false},
    {&shaders::k3DPositionTextureVert, &shaders::k3DColorTextureFrag, false},
    {&shaders::k3DSkinPositionTextureVert, &shaders::k3DColorTextureFrag, false},
    {&shaders::k3DPositionNormalTextureVert, &shaders::k3DColorNormalFrag, true},
    {&shaders::k3DPositionNormalTextureVert, &shaders::k3DColorNormalTextureFrag, true},
    {&shaders::k3DSkinPositionNormalTextureVert, &shaders::k3DColorNormalTextureFrag, true},
    {&shaders::k3DParticleVert, &shaders::k3DParticleTextureFrag, false},
    {&shaders::k3DParticleVert, &shaders::k3DParticleColorFrag, false},
    {&shaders::k3DSkyboxVert, &shaders::k3DSkyboxFrag, false},
    {&shaders::k3DTerrainVert, &shaders::k3DTerrainFrag, false},
    {&shaders::kCameraClearVert, &shaders::kCameraClearFrag, false},
};

// Pairs the key a program is stored under with the type that selects its row in kSources.
struct BuiltInProgram {
    const char* key;
    ShaderType type;
};

// In the order they are built.
const BuiltInProgram kBuiltInPrograms[] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, kShaderTypePositionTextureColor},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, kShaderTypePositionTextureColorNoMVP},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, kShaderTypePositionTextureColorAlphaTest},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, kShaderTypePositionTextureColorAlphaTestNoMV},
    {GLProgram::SHADER_NAME_POSITION_COLOR, kShaderTypePositionColor},
    {GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, kShaderTypePositionColorTexAsPointsize},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, kShaderTypePositionColorNoMVP},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, kShaderTypePositionTexture},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, kShaderTypePositionTextureUColor},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, kShaderTypePositionTextureA8Color},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, kShaderTypePositionUColor},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, kShaderTypePositionLengthTextureColor},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, kShaderTypeLabelDistanceFieldNormal},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, kShaderTypeLabelDistanceFieldGlow},
    {GLProgram::SHADER_NAME_UI_GRAY_SCALE, kShaderTypeUIGrayScale},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, kShaderTypeLabelNormal},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, kShaderTypeLabelOutline},
    {GLProgram::SHADER_3D_POSITION, kShaderType3DPosition},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, kShaderType3DPositionTexture},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, kShaderType3DSkinPositionTexture},
    {GLProgram::SHADER_3D_POSITION_NORMAL, kShaderType3DPositionNormal},
    {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, kShaderType3DPositionNormalTexture},
    {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, kShaderType3DSkinPositionNormalTexture},
    {GLProgram::SHADER_3D_PARTICLE_COLOR, kShaderType3DParticleColor},
    {GLProgram::SHADER_3D_PARTICLE_TEXTURE, kShaderType3DParticleTexture},
    {GLProgram::SHADER_3D_SKYBOX, kShaderType3DSkyBox},
    {GLProgram::SHADER_3D_TERRAIN, kShaderType3DTerrain},
    {GLProgram::SHADER_CAMERA_CLEAR, kShaderTypeCameraClear},
};

// The keys whose types have lit set in kSources, the programs that need rebuilding when light
// counts change; a type added with lit set is rebuilt only if it is listed here too.
const BuiltInProgram kLightingPrograms[] = {
    {GLProgram::SHADER_3D_POSITION_NORMAL, kShaderType3DPositionNormal},
    {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, kShaderType3DPositionNormalTexture},
    {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, kShaderType3DSkinPositionNormalTexture},
};

// Primitive drawing feeds its points under this name.
constexpr const char* kPrimitiveVertexName = "aVertex";

} // namespace

// Builds on first call; if init fails the half-made cache is deleted and null is returned, so the
// next call tries again.
GLProgramCache* GLProgramCache::getInstance()
{
    if (!s_sharedCache) {
        s_sharedCache = new GLProgramCache;
        if (!s_sharedCache->init()) {
            delete s_sharedCache;
            s_sharedCache = nullptr;
        }
    }
    return s_sharedCache;
}

void GLProgramCache::destroyInstance()
{
    if (s_sharedCache) {
        // The pointer is cleared before the release, so a getInstance call made from then on
        // builds a new cache rather than returning the one going away.
        GLProgramCache* cache = s_sharedCache;
        s_sharedCache = nullptr;
        cache->release();
    }
}

GLProgramCache::~GLProgramCache()
{
    // No event may reach a destroyed cache.
    if (_configLoadedListener) {
        // The dispatcher is reached through the director, which may already be gone at shutdown;
        // the listener's own reference is given back either way.
        if (Director* director = Director::getInstanceIfExists())
            director->getEventDispatcher()->removeEventListener(_configLoadedListener);
        safeRelease(_configLoadedListener);
    }
    // Each entry holds one reference, taken in loadDefaultGLPrograms or addGLProgram, so each gets
    // one release.
    for (auto& entry : _programs)
        entry.second->release();
    _programs.clear();
}

bool GLProgramCache::init()
{
    // Programs are stored before the listener exists, so a config event cannot try to rebuild
    // lighting programs that are not there yet.
    loadDefaultGLPrograms();
    // Without a director there is no dispatcher that could announce a
    // loaded configuration.
    if (Director* director = Director::getInstanceIfExists()) {
        // The lambda captures this, which is why the destructor must take the listener off the
        // dispatcher.
        _configLoadedListener = EventListenerCustom::create(
            "config_file_loaded", [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
        _configLoadedListener->retain();
        director->getEventDispatcher()->addEventListenerWithFixedPriority(_configLoadedListener, -1);
    }
    return true;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    for (const BuiltInProgram& entry : kBuiltInPrograms) {
        // Compiled before the key check, so a key already stored still costs a full build whose
        // result is then released.
        auto* program = new GLProgram;
        loadDefaultGLProgram(program, entry.type);
        // An existing key keeps its program.
        if (_programs.emplace(entry.key, program).second)
            continue;
        program->release();
    }
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type)
{
    // A null program or an out-of-range type is ignored silently, leaving the program untouched.
    if (!program || type < 0 || type >= kShaderTypeMax)
        return;
    const BuiltInSources& sources = kSources[type];

    if (sources.lit) {
        // The same text goes in front of both sources; with counts 1, 2 and 0 each begins with
        // defines of MAX_DIRECTIONAL_LIGHT_NUM 1, MAX_POINT_LIGHT_NUM 2 and MAX_SPOT_LIGHT_NUM 0.
        const std::string macros = getShaderMacrosForLight();
        const std::string vertex = macros + *sources.vertex;
        const std::string fragment = macros + *sources.fragment;
        program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    } else {
        program->initWithByteArrays(*sources.vertex, *sources.fragment);
        // The binding is made between initWithByteArrays and link, because in GL an attribute
        // location binding only takes effect at the next link.
        if (type == kShaderTypePositionUColor)
            glcall::bindAttribLocation(program->getProgram(), GLProgram::VERTEX_ATTRIB_POSITION, kPrimitiveVertexName);
    }

    // A program that fails is kept and logged: its locations stay -1, so it
    // sets no uniforms.
    if (program->link())
        program->updateUniforms();
}

// Rebuilds into the stored objects rather than storing new ones, so anything holding these
// GLProgram pointers keeps valid pointers; a key missing from the map is skipped.
void GLProgramCache::reloadDefaultGLProgramsRelativeToLights()
{
    for (const BuiltInProgram& entry : kLightingPrograms) {
        GLProgram* program = getGLProgram(entry.key);
        if (!program)
            continue;
        program->reset();
        loadDefaultGLProgram(program, entry.type);
    }
}

std::string GLProgramCache::getShaderMacrosForLight() const
{
    const Configuration* configuration = Configuration::getInstance();
    // snprintf cuts longer text and always terminates it; with single-digit counts the text is 101
    // characters, well inside the buffer.
    char macros[255];
    std::snprintf(macros, sizeof(macros),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n"
                  "#define MAX_SPOT_LIGHT_NUM %d \n",
                  configuration->getMaxDirectionalLightsInShader(), configuration->getMaxPointLightsInShader(),
                  configuration->getMaxSpotLightsInShader());
    return macros;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        // Storing the program already under the key is a no-op, so it is not retained a second
        // time.
        if (it->second == program)
            return;
        GLProgram* old = it->second;
        _programs.erase(it);
        old->release();
    }
    // A null program only removes what the key held, leaving the key absent.
    if (program) {
        program->retain();
        _programs.emplace(key, program);
    }
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) const
{
    auto it = _programs.find(key);
    // Returns the stored pointer without retaining it; to outlive a later replacement or
    // destroyInstance the caller must retain it.
    return it == _programs.end() ? nullptr : it->second;
}

} // namespace engine
