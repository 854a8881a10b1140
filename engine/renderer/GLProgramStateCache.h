#pragma once

#include <unordered_map>

namespace engine {

class GLProgram;
class GLProgramState;

// One program state per program, process-wide. Holds one reference on each
// state. Main thread only.
class GLProgramStateCache {
public:
    // Created on first use.
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    ~GLProgramStateCache();

    // The state stored for the program, or a new one stored now. Null for a
    // null program.
    GLProgramState* getGLProgramState(GLProgram* program);
    void removeAllGLProgramState();

private:
    GLProgramStateCache() = default;

    std::unordered_map<GLProgram*, GLProgramState*> _glProgramStates;
};

} // namespace engine
