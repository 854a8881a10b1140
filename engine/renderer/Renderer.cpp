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

namespace engine {

namespace {

constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;

// Positions reach the GPU already multiplied by the command's model-view.
inline void transformPosition(const Mat4& matrix, Vec3* position)
{
    const float* m = matrix.m;
    const float x = position->x;
    const float y = position->y;
    const float z = position->z;
    position->x = m[0] * x + m[4] * y + m[8] * z + m[12];
    position->y = m[1] * x + m[5] * y + m[9] * z + m[13];
    position->z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

void enableOrDisable(GLenum capability, bool enabled)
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
    fillQuadIndices(_quadIndices, BATCH_QUAD_SIZE);

    glcall::genBuffers(2, _buffersVBO);
    glcall::genBuffers(2, _quadbuffersVBO);
    setupBuffer();

    // The flag is settled at start-up; reading it once keeps one upload path
    // for the buffers' whole life.
    _useBufferSubData = isDebuggerPresent();
    _glViewAssigned = true;
}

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
        for (RenderQueue& queue : _renderGroups)
            queue.sort();
        visitRenderQueue(0);
    }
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
    _numberQuads = 0;
    _lastMaterialID = 0;
}

void Renderer::clear()
{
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
    Vec3 centre;
    transform.transformPoint(Vec3(hx, hy, 0.0f), &centre);
    const Vec2 p = camera->project(centre);

    const float* m = transform.m;
    const float halfWidth = std::max(std::fabs(m[0] * hx - m[4] * hy), std::fabs(m[0] * hx + m[4] * hy));
    const float halfHeight = std::max(std::fabs(m[1] * hx - m[5] * hy), std::fabs(m[1] * hx + m[5] * hy));
    const float left = visible.origin.x - halfWidth;
    const float bottom = visible.origin.y - halfHeight;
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
        if (_renderGroups[static_cast<size_t>(queueID)].getSubQueueSize(group) == 0)
            continue;
        setListState(list);
        // Indexed afresh each time: a command may add queues or commands.
        for (size_t i = 0; i < _renderGroups[static_cast<size_t>(queueID)].getSubQueueSize(group); ++i)
            processRenderCommand(_renderGroups[static_cast<size_t>(queueID)].getSubQueue(group)[i]);
        flush();
    }

    _renderGroups[static_cast<size_t>(queueID)].restoreRenderState();
}

void Renderer::setListState(int list)
{
    bool depthTest = false;
    bool depthWrite = false;
    bool blend = true;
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

    enableOrDisable(GL_DEPTH_TEST, depthTest);
    glcall::depthMask(depthWrite ? GL_TRUE : GL_FALSE);
    enableOrDisable(GL_BLEND, blend);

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
        flush();
        visitRenderQueue(static_cast<GroupCommand*>(command)->getRenderQueueID());
        break;
    case RenderCommand::Type::CUSTOM_COMMAND: {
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

    if (command->isSkipBatching() || _filledVertex + vertexCount > VBO_SIZE
        || _filledIndex + indexCount > INDEX_VBO_SIZE)
        drawBatchedTriangles();

    _queuedTriangleCommands.push_back(command);
    fillVerticesAndIndices(command);

    if (command->isSkipBatching())
        drawBatchedTriangles();
}

void Renderer::processQuadCommand(QuadCommand* command)
{
    flushTriangles();

    const int32_t quadCount = command->getQuadCount();
    if (quadCount <= 0 || !command->getQuads())
        return;

    if (command->isSkipBatching() || (static_cast<int64_t>(_numberQuads) + quadCount) > BATCH_QUAD_SIZE)
        drawBatchedQuads();

    // A command larger than the batch goes in shares of at most a full batch.
    int32_t firstQuad = 0;
    while (firstQuad < quadCount) {
        if (_numberQuads >= BATCH_QUAD_SIZE)
            drawBatchedQuads();
        const int32_t share = std::min(quadCount - firstQuad, BATCH_QUAD_SIZE - _numberQuads);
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
    const Mat4& modelView = command->getModelView();

    V3F_C4B_T2F* vertices = _verts + _filledVertex;
    std::memcpy(vertices, command->getVertices(), sizeof(V3F_C4B_T2F) * static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i)
        transformPosition(modelView, &vertices[i].vertices);

    const GLushort* source = command->getIndices();
    GLushort* indices = _indices + _filledIndex;
    const auto offset = static_cast<GLushort>(_filledVertex);
    for (int32_t i = 0; i < indexCount; ++i)
        indices[i] = static_cast<GLushort>(source[i] + offset);

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

void Renderer::fillQuads(const QuadCommand* command, int32_t firstQuad, int32_t quadCount)
{
    const Mat4& modelView = command->getModelView();
    const V3F_C4B_T2F_Quad* quads = command->getQuads() + firstQuad;

    V3F_C4B_T2F* vertices = _quadVerts + _numberQuads * kVerticesPerQuad;
    // A quad is its four vertices in a row.
    std::memcpy(static_cast<void*>(vertices), quads, sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(quadCount));
    const int32_t vertexCount = quadCount * kVerticesPerQuad;
    for (int32_t i = 0; i < vertexCount; ++i)
        transformPosition(modelView, &vertices[i].vertices);

    _numberQuads += quadCount;
}

void Renderer::drawRun(int32_t start, int32_t count)
{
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
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort)) * _filledIndex, _indices,
                 GL_STATIC_DRAW);

    int32_t start = 0;
    int32_t count = 0;
    for (TrianglesCommand* command : _queuedTriangleCommands) {
        const uint32_t materialID = command->getMaterialID();
        if (materialID != _lastMaterialID || materialID == 0) {
            if (count > 0) {
                drawRun(start, count);
                start += count;
                count = 0;
            }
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
