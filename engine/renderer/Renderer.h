#pragma once

#include "engine/math/Mat4.h"
#include "engine/math/Size.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

namespace engine {

class GroupCommandManager;
class QuadCommand;
class RenderCommand;
class TrianglesCommand;

// Collects the render commands of a frame in render queues, orders them by
// global order and draws them on render: quads and triangles are copied into
// fixed batch buffers, transformed on the CPU by their model-view, and drawn
// with one glDrawElements per run of equal material; every other command
// first draws what is pending and then runs. Owned by the director. Main
// thread only.
class Renderer {
public:
    // Batch capacity: vertices, indices and quads.
    static constexpr int VBO_SIZE = 16384;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE / 4 * 6;
    static constexpr int BATCH_QUAD_SIZE = VBO_SIZE / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;

    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Once a GL context exists: the fixed quad indices and the buffer objects.
    // Until then render draws nothing. Reads the debugger flag to pick how
    // batches are uploaded.
    void initGLView();

    // Files the command into the render queue on top of the group stack.
    void addCommand(RenderCommand* command);
    // An id that names no render queue is refused with a log line.
    void pushGroup(int32_t renderQueueID);
    // The base entry (queue 0) is never popped.
    void popGroup();
    // Appends an empty render queue and returns its id.
    int32_t createRenderQueue();

    // Sorts and draws every queued command, then drops them all. Not
    // re-entrant: a call from inside a render is logged and ignored.
    void render();
    // Drops every queued command and every pending batch.
    void clean();
    // Clears colour and depth with the clear colour; leaves depth writing off.
    void clear();

    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Only off exists for the 2D lists; asking for on is logged and ignored.
    void setDepthTest(bool enable);

    // Whether a node of the given transform and size can be on screen.
    bool checkVisibility(const Mat4& transform, const Size& size);

    void clearDrawStats()
    {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }
    void addDrawnBatches(int32_t number) { _drawnBatches += number; }
    void addDrawnVertices(int32_t number) { _drawnVertices += number; }
    // Draw calls and drawn indices (reported as vertices) since the last clearDrawStats.
    int32_t getDrawnBatches() const { return _drawnBatches; }
    int32_t getDrawnVertices() const { return _drawnVertices; }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

protected:
    // A share of a quad command in the pending quad batch: a command larger
    // than the batch is drawn in several shares.
    struct QueuedQuads {
        QuadCommand* command;
        int32_t quadCount;
    };

    void setupBuffer();
    void uploadBuffer(GLenum target, GLsizeiptr size, const void* data, GLenum usage);

    // By id: a command may add queues or commands while the walk runs.
    void visitRenderQueue(int32_t queueID);
    void setListState(int list);
    void processRenderCommand(RenderCommand* command);
    void processQuadCommand(QuadCommand* command);
    void processTrianglesCommand(TrianglesCommand* command);
    // Draws the pending quads, then the pending triangles.
    void flush();
    void flushQuads();
    void flushTriangles();

    void drawBatchedTriangles();
    void drawBatchedQuads();
    void fillVerticesAndIndices(const TrianglesCommand* command);
    // The pending triangles so far are quads in the quad index pattern; their
    // indices are written out when other triangles join them.
    void writePendingQuadIndices();
    void fillQuads(const QuadCommand* command, int32_t firstQuad, int32_t quadCount);
    void drawRun(int32_t start, int32_t count);

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<int32_t> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;

    uint32_t _lastMaterialID = 0;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;
    std::vector<QueuedQuads> _batchQuadCommands;

    V3F_C4B_T2F _verts[VBO_SIZE];
    GLushort _indices[INDEX_VBO_SIZE];
    GLuint _buffersVBO[2] = {0, 0};
    int32_t _filledVertex = 0;
    int32_t _filledIndex = 0;
    // Every pending triangles command is quads (four vertices each, the
    // indices 0, 1, 2, 3, 2, 1 of the first and so on): their indices are
    // those of the quad index buffer, which then serves in place of an upload
    // of _indices.
    bool _trianglesAreQuads = true;

    V3F_C4B_T2F _quadVerts[VBO_SIZE];
    GLushort _quadIndices[INDEX_VBO_SIZE];
    GLuint _quadbuffersVBO[2] = {0, 0};
    int32_t _numberQuads = 0;

    bool _glViewAssigned = false;
    // Sub-data into the storage made once, instead of fresh storage per batch.
    bool _useBufferSubData = false;
    bool _isRendering = false;

    int32_t _drawnBatches = 0;
    int32_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;

    GroupCommandManager* _groupCommandManager = nullptr;
};

} // namespace engine
