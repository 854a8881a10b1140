#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <unordered_map>

namespace engine {

class EventListenerCustom;
class GLProgram;

// The process-wide table of shader programs by key. Its first getInstance
// compiles the engine's 28 built-in programs; the game stores programs of its
// own under keys of its own. Holds one reference on each stored program.
// Main thread only.
class GLProgramCache : public Ref {
public:
    static GLProgramCache* getInstance();
    // Releases the cache and with it every program it holds.
    static void destroyInstance();

    ~GLProgramCache() override;

    bool init();
    // Builds every built-in program; keys already stored keep their program.
    void loadDefaultGLPrograms();
    // Builds the built-in program of the given type into program.
    void loadDefaultGLProgram(GLProgram* program, int type);
    // Rebuilds the three lighting programs in place with the configured light
    // counts: same objects, new GL programs.
    void reloadDefaultGLProgramsRelativeToLights();
    // "#define" lines of the configured directional, point and spot light counts.
    std::string getShaderMacrosForLight() const;

    // Stores program under key (retained), releasing the one it replaces.
    void addGLProgram(GLProgram* program, const std::string& key);
    // Null when no program is stored under key.
    GLProgram* getGLProgram(const std::string& key) const;

private:
    GLProgramCache() = default;

    std::unordered_map<std::string, GLProgram*> _programs;
    // Rebuilds the lighting programs on "config_file_loaded"; retained.
    EventListenerCustom* _configLoadedListener = nullptr;
};

} // namespace engine
