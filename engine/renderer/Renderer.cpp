/*
 * Gathers render commands into numbered queues during a frame and draws them on render. Every
 * queue is sorted, queue 0 is walked list by list, and group commands recurse into the queue they
 * name. Triangles and quad commands are copied, positions already multiplied by their model-view,
 * into two separate CPU batches. A batch is drawn when the other kind arrives, when it is full,
 * for a command that skips batching, at the end of each list, and before a group, custom or batch
 * command runs. Each draw uploads the used part of the batch and issues one indexed draw per run
 * of equal material id. initGLView must run before render draws anything.
 */
#include "engine/renderer/Renderer.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"

#include "engine/base/DebuggerFlag.h"
#include "engine/base/Log.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/QuadLayout.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/TrianglesCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

namespace engine {

namespace {

constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;
// Two triangles over a quad's four vertices: 0, 1, 2 and 3, 2, 1.
constexpr GLushort kQuadIndexPattern[kIndicesPerQuad] = {0, 1, 2, 3, 2, 1};

// Triangles that are whole quads, quad after quad in the order of the quad
// index pattern, as sprites and label glyph pages draw themselves; quadIndices
// holds that pattern for at least the command's indices.
bool isQuadRun(const TrianglesCommand* command, const GLushort* quadIndices)
{
    const int32_t vertexCount = command->getVertexCount();
    const int32_t indexCount = command->getIndexCount();
    // A run of n quads has 4n vertices and 6n indices; 8 vertices with 12 indices pass this step,
    // 8 with 9 do not.
    if (vertexCount % kVerticesPerQuad != 0 || indexCount != vertexCount / kVerticesPerQuad * kIndicesPerQuad)
        return false;
    // One quad, as every sprite is, against the pattern at hand.
    if (indexCount == kIndicesPerQuad)
        return std::memcmp(command->getIndices(), kQuadIndexPattern, sizeof(kQuadIndexPattern)) == 0;
    // Several quads: the command's indices, counted from its own first vertex, must equal the
    // start of the shared quad index array exactly.
    return std::memcmp(command->getIndices(), quadIndices, sizeof(GLushort) * static_cast<size_t>(indexCount)) == 0;
}

// Copies vertices with their positions multiplied by a model-view (column-
// major): positions reach the GPU already placed. Each coordinate is the sum
// ((m0 x + m4 y) + m8 z) + m12 in this order, whichever way it is computed.
class VertexPlacement {
public:
    explicit VertexPlacement(const Mat4& matrix)
        : _columns{_mm_loadu_ps(matrix.m), _mm_loadu_ps(matrix.m + 4), _mm_loadu_ps(matrix.m + 8),
                   _mm_loadu_ps(matrix.m + 12)}
    {
    }

    void copy(const V3F_C4B_T2F& source, V3F_C4B_T2F* target) const
    {
        // The load takes the colour too, as a fourth lane nobody reads.
        const __m128 position = _mm_loadu_ps(&source.vertices.x);
        const __m128 x = _mm_shuffle_ps(position, position, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(position, position, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(position, position, _MM_SHUFFLE(2, 2, 2, 2));
        // Example: an identity matrix with m12 and m13 set to 10 and 5 turns the position (1, 2,
        // 0) into (11, 7, 0). The fourth lane holds m3 x + m7 y + m11 z + m15.
        const __m128 placed = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_columns[0], x), _mm_mul_ps(_columns[1], y)), _mm_mul_ps(_columns[2], z)),
            _columns[3]);
        // Read before the store: if source and target were the same vertex, the fourth stored lane
        // would overwrite the colour first.
        const Color4B colors = source.colors;
        const Tex2F texCoords = source.texCoords;
        // Four lanes out: the colour is written again after them.
        _mm_storeu_ps(&target->vertices.x, placed);
        target->colors = colors;
        target->texCoords = texCoords;
    }

    void copy(const V3F_C4B_T2F* source, int32_t count, V3F_C4B_T2F* target) const
    {
        for (int32_t i = 0; i < count; ++i)
            copy(source[i], target + i);
    }

private:
    __m128 _columns[4];
};

void setCapability(GLenum capability, bool enabled)
{
    if (enabled)
        glcall::enable(capability);
    else
        glcall::disable(capability);
}

} // namespace

Renderer::Renderer()
{
    std::memset(_indices, 0, sizeof(_indices));
    std::memset(_quadIndices, 0, sizeof(_quadIndices));

    // Queue 0 exists and heads the group stack from the start, so addCommand always has a queue to
    // file into.
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _groupCommandManager = new GroupCommandManager(this);
}

Renderer::~Renderer()
{
    _renderGroups.clear();
    safeRelease(_groupCommandManager);
    if (_glViewAssigned) {
        glcall::deleteBuffers(2, _buffersVBO);
        glcall::deleteBuffers(2, _quadbuffersVBO);
    }
}

void Renderer::initGLView()
{
    // Filled before setupBuffer, which uploads _quadIndices as static element data; the quad index
    // buffer is not written again.
    fillQuadIndices(_quadIndices, BATCH_QUAD_SIZE);

    glcall::genBuffers(2, _buffersVBO);
    glcall::genBuffers(2, _quadbuffersVBO);
    setupBuffer();

    // The flag is settled at start-up; reading it once keeps one upload path
    // for the buffers' whole life.
    _useBufferSubData = isDebuggerPresent();
    _glViewAssigned = true;
}

// Gives each of the four buffers storage for a full batch, so later sub-data uploads of a partial
// batch always fit; both targets are unbound afterwards.
void Renderer::setupBuffer()
{
    glcall::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glcall::bufferData(GL_ARRAY_BUFFER, sizeof(_verts), _verts, GL_DYNAMIC_DRAW);
    glcall::bindBuffer(GL_ARRAY_BUFFER, _quadbuffersVBO[0]);
    glcall::bufferData(GL_ARRAY_BUFFER, sizeof(_quadVerts), _quadVerts, GL_DYNAMIC_DRAW);
    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);

    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glcall::bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices), _indices, GL_STATIC_DRAW);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);
    glcall::bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_quadIndices), _quadIndices, GL_STATIC_DRAW);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::uploadBuffer(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    // Sub-data writes from offset 0 into the storage setupBuffer made; the other path allocates
    // fresh storage of exactly size bytes.
    if (_useBufferSubData)
        glcall::bufferSubData(target, 0, size, data);
    else
        glcall::bufferData(target, size, data, usage);
}

void Renderer::addCommand(RenderCommand* command)
{
    if (!command)
        return;
    _renderGroups[static_cast<size_t>(_commandGroupStack.back())].push_back(command);
}

void Renderer::pushGroup(int32_t renderQueueID)
{
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size()) {
        log("Renderer: no render queue %d to push", renderQueueID);
        return;
    }
    _commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup()
{
    if (_commandGroupStack.size() <= 1) {
        log("Renderer: popGroup without a matching pushGroup");
        return;
    }
    _commandGroupStack.pop_back();
}

int32_t Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    // Queues are emptied by clean but never removed, so a returned id stays valid for the
    // renderer's life.
    return static_cast<int32_t>(_renderGroups.size() - 1);
}

void Renderer::render()
{
    if (_isRendering) {
        // The walk in progress reads the queues this call would empty.
        log("Renderer: render called while rendering; ignored");
        return;
    }
    _isRendering = true;

    if (_glViewAssigned) {
        // Every queue is sorted, but only queue 0 is walked directly; commands in other queues are
        // drawn only when a group command reaches them.
        for (RenderQueue& queue : _renderGroups)
            queue.sort();
        visitRenderQueue(0);
    }
    // Runs even without a GL view, so commands never pile up across frames.
    clean();

    // An unmatched pushGroup would send every later command into a queue
    // that nothing draws.
    if (_commandGroupStack.size() > 1) {
        log("Renderer: %d render group(s) still pushed at the end of a render; back to the main queue",
            static_cast<int>(_commandGroupStack.size() - 1));
        _commandGroupStack.resize(1);
    }

    _isRendering = false;
}

void Renderer::clean()
{
    for (RenderQueue& queue : _renderGroups)
        queue.clear();
    _queuedTriangleCommands.clear();
    _batchQuadCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _trianglesAreQuads = true;
    _numberQuads = 0;
    _lastMaterialID = 0;
}

void Renderer::clear()
{
    // Depth writing must be on for the clear to reach the depth buffer. It is switched off again
    // and the default block is told, so its mirror matches GL.
    glcall::depthMask(GL_TRUE);
    glcall::clearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glcall::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glcall::depthMask(GL_FALSE);
    if (RenderState::StateBlock* defaultState = RenderState::StateBlock::defaultState)
        defaultState->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable)
{
    if (enable) {
        // Static, so the warning is logged once per process however many renderers ask.
        static bool warned = false;
        if (!warned) {
            warned = true;
            log("Renderer: depth testing of 2D commands is not supported; left off");
        }
        return;
    }
    glcall::disable(GL_DEPTH_TEST);
    if (RenderState::StateBlock* defaultState = RenderState::StateBlock::defaultState)
        defaultState->setDepthTest(false);
    _isDepthTestFor2D = false;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    // Only the default camera's view is known to be the window; other
    // cameras and nodes drawn by hand are never culled.
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    Camera* camera = Camera::visitingCamera;
    if (!scene || !camera || scene->getDefaultCamera() != camera)
        return true;

    const Rect visible(director->getVisibleOrigin(), director->getVisibleSize());
    const float hx = size.width / 2.0f;
    const float hy = size.height / 2.0f;
    // The node's centre, (hx, hy) in its own space, is taken to world space and projected to the
    // screen.
    Vec3 centre;
    transform.transformPoint(Vec3(hx, hy, 0.0f), &centre);
    const Vec2 p = camera->project(centre);

    const float* m = transform.m;
    // Half extents of the box around the transformed rectangle, from its corners at plus or minus
    // hx and hy. Example: a 100 by 40 node turned 90 degrees (m0 = 0, m4 = -1, m1 = 1, m5 = 0) has
    // hx 50 and hy 20, so halfWidth is 20 and halfHeight 50.
    const float halfWidth = std::max(std::fabs(m[0] * hx - m[4] * hy), std::fabs(m[0] * hx + m[4] * hy));
    const float halfHeight = std::max(std::fabs(m[1] * hx - m[5] * hy), std::fabs(m[1] * hx + m[5] * hy));
    const float left = visible.origin.x - halfWidth;
    const float bottom = visible.origin.y - halfHeight;
    // The centre must lie inside the visible rectangle grown by the half extents on every side.
    // With origin (0, 0), width 480 and halfWidth 20, p.x may run from -20 to 500.
    return left <= p.x && p.x <= left + visible.size.width + 2.0f * halfWidth && bottom <= p.y
        && p.y <= bottom + visible.size.height + 2.0f * halfHeight;
}

void Renderer::visitRenderQueue(int32_t queueID)
{
    if (queueID < 0 || static_cast<size_t>(queueID) >= _renderGroups.size())
        return;

    _renderGroups[static_cast<size_t>(queueID)].saveRenderState();

    for (int list = 0; list < RenderQueue::QUEUE_COUNT; ++list) {
        const auto group = static_cast<RenderQueue::QUEUE_GROUP>(list);
        // An empty list is skipped without touching depth or blend state.
        if (_renderGroups[static_cast<size_t>(queueID)].getSubQueueSize(group) == 0)
            continue;
        setListState(list);
        // Indexed afresh each time: a command may add queues or commands.
        for (size_t i = 0; i < _renderGroups[static_cast<size_t>(queueID)].getSubQueueSize(group); ++i)
            processRenderCommand(_renderGroups[static_cast<size_t>(queueID)].getSubQueue(group)[i]);
        // Drawn before the next list's setListState, so no batch mixes commands of lists with
        // different depth and blend settings.
        flush();
    }

    _renderGroups[static_cast<size_t>(queueID)].restoreRenderState();
}

void Renderer::setListState(int list)
{
    bool depthTest = false;
    bool depthWrite = false;
    bool blend = true;
    // Opaque 3D tests and writes depth without blending; transparent 3D tests depth but neither
    // writes it nor turns blending off. Every other list follows _isDepthTestFor2D and blends.
    if (list == RenderQueue::OPAQUE_3D) {
        depthTest = true;
        depthWrite = true;
        blend = false;
    } else if (list == RenderQueue::TRANSPARENT_3D) {
        depthTest = true;
    } else {
        depthTest = _isDepthTestFor2D;
        depthWrite = _isDepthTestFor2D;
    }

    setCapability(GL_DEPTH_TEST, depthTest);
    glcall::depthMask(depthWrite ? GL_TRUE : GL_FALSE);
    setCapability(GL_BLEND, blend);

    // Mirrored into the default block, whose setters update its bits. Turning depth test off there
    // sets RS_DEPTH_TEST, so a later restore that does not override it turns depth test back on.
    if (RenderState::StateBlock* defaultState = RenderState::StateBlock::defaultState) {
        defaultState->setDepthTest(depthTest);
        defaultState->setDepthWrite(depthWrite);
        defaultState->setBlend(blend);
    }
}

void Renderer::processRenderCommand(RenderCommand* command)
{
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND:
        processTrianglesCommand(static_cast<TrianglesCommand*>(command));
        break;
    case RenderCommand::Type::QUAD_COMMAND:
        processQuadCommand(static_cast<QuadCommand*>(command));
        break;
    case RenderCommand::Type::GROUP_COMMAND:
        // Pending batches are drawn first so they precede the nested queue's draws.
        flush();
        visitRenderQueue(static_cast<GroupCommand*>(command)->getRenderQueueID());
        break;
    case RenderCommand::Type::CUSTOM_COMMAND: {
        // The function runs outside the batches, so what is batched is drawn before it to keep the
        // order.
        flush();
        auto* custom = static_cast<CustomCommand*>(command);
        if (custom->func)
            custom->func();
        break;
    }
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    default:
        break;
    }
}

void Renderer::processTrianglesCommand(TrianglesCommand* command)
{
    // At most one kind of batch is pending at a time: each path draws the other kind first, which
    // keeps the draw order.
    flushQuads();

    const int32_t vertexCount = command->getVertexCount();
    const int32_t indexCount = command->getIndexCount();
    if (vertexCount <= 0 || indexCount <= 0 || !command->getVertices() || !command->getIndices())
        return;
    // No batch holds it: copying it would write past the buffers.
    if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
        log("Renderer: a triangles command of %d vertices and %d indices exceeds the batch of %d and %d; skipped",
            static_cast<int>(vertexCount), static_cast<int>(indexCount), VBO_SIZE, INDEX_VBO_SIZE);
        return;
    }

    // Example: with 16000 vertices pending, a command of 500 makes 16500, over VBO_SIZE 16384. The
    // pending batch is drawn, and this command starts a new one at vertex 0.
    if (command->isSkipBatching() || _filledVertex + vertexCount > VBO_SIZE
        || _filledIndex + indexCount > INDEX_VBO_SIZE)
        drawBatchedTriangles();

    _queuedTriangleCommands.push_back(command);
    fillVerticesAndIndices(command);

    // A command that skips batching is drawn alone: the batch was emptied before it and is drawn
    // again right after it.
    if (command->isSkipBatching())
        drawBatchedTriangles();
}

void Renderer::processQuadCommand(QuadCommand* command)
{
    flushTriangles();

    const int32_t quadCount = command->getQuadCount();
    if (quadCount <= 0 || !command->getQuads())
        return;

    // Widened to 64 bits so the sum cannot overflow.
    if (command->isSkipBatching() || (static_cast<int64_t>(_numberQuads) + quadCount) > BATCH_QUAD_SIZE)
        drawBatchedQuads();

    // A command larger than the batch goes in shares of at most a full batch.
    int32_t firstQuad = 0;
    // Example: 10000 quads with none pending go in shares of 4096, 4096 and 1808, the full batch
    // being drawn at the top of the loop before each later share.
    while (firstQuad < quadCount) {
        if (_numberQuads >= BATCH_QUAD_SIZE)
            drawBatchedQuads();
        const int32_t share = std::min(quadCount - firstQuad, BATCH_QUAD_SIZE - _numberQuads);
        // Each share is its own entry, so drawBatchedQuads counts exactly the quads that went into
        // this batch.
        _batchQuadCommands.push_back({command, share});
        fillQuads(command, firstQuad, share);
        firstQuad += share;
    }

    if (command->isSkipBatching())
        drawBatchedQuads();
}

void Renderer::flush()
{
    flushQuads();
    flushTriangles();
}

void Renderer::flushQuads()
{
    if (_numberQuads > 0) {
        drawBatchedQuads();
        // Forgetting the material makes the first command of the next batch call useMaterial
        // again, since other commands may have run in between. A batch drawn only because the
        // previous one was full keeps the id, and so skips that call when the id matches.
        _lastMaterialID = 0;
    }
}

void Renderer::flushTriangles()
{
    if (_filledIndex > 0) {
        drawBatchedTriangles();
        _lastMaterialID = 0;
    }
}

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command)
{
    const int32_t vertexCount = command->getVertexCount();
    const int32_t indexCount = command->getIndexCount();
    // Positions reach _verts already transformed, placed after the vertices pending so far.
    VertexPlacement(command->getModelView()).copy(command->getVertices(), vertexCount, _verts + _filledVertex);

    // A run of quads needs no indices of its own: the quad index buffer has them.
    if (!_trianglesAreQuads || !isQuadRun(command, _quadIndices)) {
        // The first other command writes out the quad indices pending so far before its own follow
        // them.
        writePendingQuadIndices();
        const GLushort* source = command->getIndices();
        GLushort* indices = _indices + _filledIndex;
        // Indices are shifted by the vertices already pending: with 8 pending, 0, 1, 2 becomes 8,
        // 9, 10. Keeping at most VBO_SIZE vertices keeps the sum within GLushort.
        const auto offset = static_cast<GLushort>(_filledVertex);
        for (int32_t i = 0; i < indexCount; ++i)
            indices[i] = static_cast<GLushort>(source[i] + offset);
    }

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

void Renderer::writePendingQuadIndices()
{
    if (!_trianglesAreQuads)
        return;
    // Quad after quad from vertex 0: the pattern of the quad index buffer.
    std::memcpy(_indices, _quadIndices, sizeof(GLushort) * static_cast<size_t>(_filledIndex));
    _trianglesAreQuads = false;
}

void Renderer::fillQuads(const QuadCommand* command, int32_t firstQuad, int32_t quadCount)
{
    // A quad is its four vertices in a row.
    VertexPlacement(command->getModelView())
        .copy(&command->getQuads()[firstQuad].tl, quadCount * kVerticesPerQuad,
              _quadVerts + _numberQuads * kVerticesPerQuad);
    _numberQuads += quadCount;
}

void Renderer::drawRun(int32_t start, int32_t count)
{
    // The offset is in bytes into the bound element buffer: start 12 becomes 24.
    glcall::drawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                         reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * sizeof(GLushort)));
    _drawnBatches += 1;
    _drawnVertices += count;
}

void Renderer::drawBatchedTriangles()
{
    if (_filledVertex <= 0 || _filledIndex <= 0 || _queuedTriangleCommands.empty())
        return;

    glcall::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    uploadBuffer(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F)) * _filledVertex, _verts,
                 GL_DYNAMIC_DRAW);
    setQuadVertexAttribPointers();
    // A batch of only quads draws straight from the static quad index buffer, with no index
    // upload.
    if (_trianglesAreQuads) {
        glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);
    } else {
        glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort)) * _filledIndex, _indices,
                     GL_STATIC_DRAW);
    }

    int32_t start = 0;
    int32_t count = 0;
    for (TrianglesCommand* command : _queuedTriangleCommands) {
        const uint32_t materialID = command->getMaterialID();
        // A run ends when the id changes or is 0, so id 0 never merges. Ids 5, 5, 7, 0, 0 give
        // four draws: 5 and 5 together, then 7, then each 0 alone.
        if (materialID != _lastMaterialID || materialID == 0) {
            if (count > 0) {
                drawRun(start, count);
                start += count;
                count = 0;
            }
            // The command that opens a run applies the material for the whole run.
            command->useMaterial();
            _lastMaterialID = materialID;
        }
        count += command->getIndexCount();
    }
    if (count > 0)
        drawRun(start, count);

    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    // An empty batch counts as all quads; _lastMaterialID is kept for the next batch.
    _trianglesAreQuads = true;
}

void Renderer::drawBatchedQuads()
{
    if (_numberQuads <= 0 || _batchQuadCommands.empty())
        return;

    glcall::bindBuffer(GL_ARRAY_BUFFER, _quadbuffersVBO[0]);
    uploadBuffer(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad)) * _numberQuads, _quadVerts,
                 GL_DYNAMIC_DRAW);
    setQuadVertexAttribPointers();
    // The quad indices never change: uploaded once by setupBuffer.
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);

    int32_t start = 0;
    int32_t count = 0;
    for (const QueuedQuads& queued : _batchQuadCommands) {
        const uint32_t materialID = queued.command->getMaterialID();
        if (materialID != _lastMaterialID || materialID == 0) {
            if (count > 0) {
                drawRun(start, count);
                start += count;
                count = 0;
            }
            _lastMaterialID = materialID;
            queued.command->useMaterial();
        }
        // Indices follow the quad vertices in order, so shares of 3 and 2 quads with one material
        // make a single run of 30 indices.
        count += queued.quadCount * kIndicesPerQuad;
    }
    if (count > 0)
        drawRun(start, count);

    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _batchQuadCommands.clear();
    _numberQuads = 0;
}

} // namespace engine
