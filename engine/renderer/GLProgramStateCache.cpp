#include "engine/renderer/GLProgramStateCache.h"

#include "engine/renderer/GLProgramState.h"

namespace engine {

namespace {
GLProgramStateCache* s_sharedStateCache = nullptr;
} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (!s_sharedStateCache)
        s_sharedStateCache = new GLProgramStateCache;
    return s_sharedStateCache;
}

void GLProgramStateCache::destroyInstance()
{
    GLProgramStateCache* cache = s_sharedStateCache;
    s_sharedStateCache = nullptr;
    delete cache;
}

GLProgramStateCache::~GLProgramStateCache()
{
    removeAllGLProgramState();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    auto it = _glProgramStates.find(program);
    if (it != _glProgramStates.end())
        return it->second;

    auto* state = new GLProgramState;
    if (!state->init(program)) {
        // Nothing else holds it: hand out nothing rather than a freed state.
        state->release();
        return nullptr;
    }
    state->retain();
    _glProgramStates[program] = state;
    state->release();
    return state;
}

void GLProgramStateCache::removeAllGLProgramState()
{
    // Moved out first: a state's destructor may release the last reference to
    // something that asks this cache again.
    std::unordered_map<GLProgram*, GLProgramState*> states;
    states.swap(_glProgramStates);
    for (auto& entry : states)
        entry.second->release();
}

} // namespace engine
