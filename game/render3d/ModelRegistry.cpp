/*
 * Keeps the models in one static registry of slots indexed by handle, with slot 0 unused so that 0
 * means none. ModelGet finds a slot by name, or fills a new one with a fresh shared Model record
 * and queues a task. parse runs on the input/output worker and moves the state to kLoading, then
 * to kParsed or kFailed. complete then runs on the main thread and uploads the model and marks it
 * kReady, but only if the registry's generation and the slot's record are unchanged. ModelFree and
 * ModelsFreeAll delete the GL buffers, and the generation bump in ModelsFreeAll turns later
 * completions into no-ops.
 */
#include "game/render3d/ModelRegistry.h"

#include "game/render3d/FileBuffer.h"
#include "game/render3d/ModelParser.h"
#include "game/base/ResourcePaths.h"
#include "game/render3d/SkinCache.h"
#include "game/render3d/SkinnedDrawing.h"
#include "game/render3d/ToolkitState.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/platform/GLCall.h"

#include <memory>
#include <vector>

namespace {

// The slot vector grows 256 slots at a time.
constexpr size_t kGrowth = 256;

struct Slot {
    std::string name;
    // Shared with a parse in flight, which keeps its record alive.
    std::shared_ptr<Model> model;
};

struct Registry {
    std::vector<Slot> slots;
    int32_t count = 0;
    int32_t loadsInFlight = 0;
    // Moves on with every ModelsFreeAll, so late completions know they are late.
    uint32_t generation = 0;
};

Registry& registry()
{
    static Registry s_registry;
    return s_registry;
}

GLuint makeBuffer(GLenum target, const void* data, size_t bytes)
{
    // The new buffer is left bound to its target; upload unbinds both targets when it is done.
    GLuint buffer = 0;
    engine::glcall::genBuffers(1, &buffer);
    engine::glcall::bindBuffer(target, buffer);
    engine::glcall::bufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    return buffer;
}

void upload(Model& model)
{
    for (ModelVariant& variant : model.variants) {
        for (SubMesh& mesh : variant.subMeshes) {
            const size_t vertices = static_cast<size_t>(mesh.vertexCount);
            // Positions are skipped when the mesh has no frames. Texture coordinates always exist
            // for a mesh with vertices, because the parser zero-fills a missing set.
            if (!mesh.positions.empty() && vertices > 0)
                mesh.positionBuffer = makeBuffer(GL_ARRAY_BUFFER, mesh.positions.data(), vertices * 3 * sizeof(float));
            if (vertices > 0)
                mesh.texCoordBuffer = makeBuffer(GL_ARRAY_BUFFER, mesh.texCoords.data(), vertices * 2 * sizeof(float));
            if (!mesh.triangleIndices.empty()) {
                mesh.triangleBuffer = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.triangleIndices.data(),
                                                 mesh.triangleIndices.size() * sizeof(uint16_t));
                // Swapping with an empty vector frees the index memory, not just its contents;
                // positions and texture coordinates stay on the CPU.
                std::vector<uint16_t>().swap(mesh.triangleIndices);
            }
            if (!mesh.stripIndices.empty()) {
                mesh.stripBuffer = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.stripIndices.data(),
                                              mesh.stripIndices.size() * sizeof(uint16_t));
                std::vector<uint16_t>().swap(mesh.stripIndices);
            }
        }
    }
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void deleteBuffers(Model& model)
{
    // Both targets are unbound before the buffers are deleted.
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (ModelVariant& variant : model.variants) {
        for (SubMesh& mesh : variant.subMeshes) {
            for (GLuint* buffer : {&mesh.positionBuffer, &mesh.texCoordBuffer, &mesh.triangleBuffer, &mesh.stripBuffer}) {
                if (*buffer)
                    engine::glcall::deleteBuffers(1, buffer);
                *buffer = 0;
            }
        }
    }
}

// A parse job: the worker reads the file into the record, the main thread
// uploads it when the slot still holds that record.
struct LoadJob {
    std::shared_ptr<Model> model;
    std::string path;
    int32_t handle = 0;
    uint32_t generation = 0;
};

void parse(LoadJob& job)
{
    Model& model = *job.model;
    // Release stores pair with the main thread's acquire loads, so the parsed data is visible once
    // the state reads kParsed.
    model.state.store(Model::kLoading, std::memory_order_release);
    FileBuffer file;
    const bool parsed = file.Load(job.path) && ParseModel(file, model);
    model.state.store(parsed ? Model::kParsed : Model::kFailed, std::memory_order_release);
}

void complete(const LoadJob& job)
{
    Registry& r = registry();
    // After a ModelsFreeAll, loadsInFlight was already reset to 0, so it is not decremented here.
    if (job.generation != r.generation)
        return;
    // The count drops even when the slot has moved on, because this load is no longer in flight.
    --r.loadsInFlight;
    // A slot freed or given to another name meanwhile keeps what it has now.
    if (job.handle >= r.count || r.slots[static_cast<size_t>(job.handle)].model != job.model)
        return;
    Model& model = *job.model;
    // Any state other than kParsed, such as a failed file load, ends as kFailed.
    if (model.state.load(std::memory_order_acquire) != Model::kParsed) {
        model.state.store(Model::kFailed, std::memory_order_release);
        return;
    }
    upload(model);
    model.state.store(Model::kReady, std::memory_order_release);
}

int32_t takeSlot()
{
    Registry& r = registry();
    // The first failed slot is reused. Otherwise a slot is appended: on the first call count goes
    // from 0 to 1, 256 slots are added, and handle 1 is returned with count left at 2.
    for (int32_t i = 1; i < r.count; ++i) {
        const Slot& slot = r.slots[static_cast<size_t>(i)];
        if (slot.model && slot.model->state.load(std::memory_order_acquire) == Model::kFailed)
            return i;
    }
    if (r.count == 0)
        r.count = 1;
    if (static_cast<size_t>(r.count) >= r.slots.size())
        r.slots.resize(r.slots.size() + kGrowth);
    return r.count++;
}

} // namespace

int32_t ModelGet(const std::string& name)
{
    if (name.empty() || !Toolkit().ready)
        return 0;
    Registry& r = registry();
    // Slots keep 63 characters, so longer names are known by those.
    const std::string key = name.substr(0, kModelNameLength - 1);
    for (int32_t i = 1; i < r.count; ++i) {
        const Slot& slot = r.slots[static_cast<size_t>(i)];
        if (slot.model && slot.name == key)
            return i;
    }

    std::string path;
    {
        // The guard lives only for the path lookup.
        PopupNoticeGuard quiet;
        path = GetFullPath(name + ".mdl");
    }
    if (path.empty())
        return 0;

    const int32_t handle = takeSlot();
    Slot& slot = r.slots[static_cast<size_t>(handle)];
    // A fresh record: the failed one may still be awaited by its completion.
    slot.name = key;
    slot.model = std::make_shared<Model>();
    ++r.loadsInFlight;
    // The job captures the current generation so that complete can tell whether a ModelsFreeAll
    // happened in between.
    auto job = std::make_shared<LoadJob>(LoadJob{slot.model, path, handle, r.generation});
    // The completion owns the job; while the worker runs the task it holds
    // the completion too, so the plain pointer stays good.
    LoadJob* work = job.get();
    engine::AsyncTaskPool::getInstance()->enqueueTask(
        engine::AsyncTaskPool::TASK_IO, [job](void*) { complete(*job); }, nullptr, [work] { parse(*work); });
    return handle;
}

Model* ModelFromHandle(int32_t handle)
{
    const Registry& r = registry();
    // Slot 0 and handles out of range give null, and a freed slot gives null through its empty
    // pointer.
    if (handle < 1 || handle >= r.count)
        return nullptr;
    return r.slots[static_cast<size_t>(handle)].model.get();
}

int32_t ModelState(int32_t handle)
{
    const Model* model = ModelFromHandle(handle);
    return model ? model->state.load(std::memory_order_acquire) : Model::kCleared;
}

void ModelFree(int32_t handle)
{
    Registry& r = registry();
    if (handle < 1 || handle >= r.count)
        return;
    Slot& slot = r.slots[static_cast<size_t>(handle)];
    slot.name.clear();
    // Moving the record out empties the slot, so ModelFromHandle returns null for it from now on.
    std::shared_ptr<Model> model = std::move(slot.model);
    if (!model)
        return;
    // Only a ready model has buffers, and no worker touches it any more.
    if (model->Ready())
        deleteBuffers(*model);
    // Models animated with this one's skeleton go back to their own.
    for (Slot& other : r.slots) {
        // Every slot is checked, freed ones included; those have no model and are passed over.
        if (other.model && other.model->skeletonRef == &model->skeleton)
            other.model->skeletonRef = &other.model->skeleton;
    }
}

void ModelsFreeAll()
{
    Registry& r = registry();
    // The stop is requested only while loads are outstanding.
    if (r.loadsInFlight > 0)
        engine::AsyncTaskPool::getInstance()->stopTasks(engine::AsyncTaskPool::TASK_IO);
    for (int32_t i = 1; i < r.count; ++i)
        ModelFree(i);
    // Swapping with an empty vector releases the slot memory.
    std::vector<Slot>().swap(r.slots);
    r.count = 0;
    r.loadsInFlight = 0;
    // The bumped generation makes completions still queued from before return early.
    ++r.generation;
    BonePalette& palette = Toolkit().bonePalette;
    std::vector<Matrix4x4>().swap(palette.matrices);
    palette.Reset();
    SkinCacheFreeAll();
    SkinnedPositionsFreeAll();
}

int32_t ModelLoadsInFlight()
{
    return registry().loadsInFlight;
}

int32_t ModelCount()
{
    return registry().count;
}
