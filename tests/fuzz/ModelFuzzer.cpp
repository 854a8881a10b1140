// Model files (".mdl"), read as the model registry reads them, then posed
// as an animated instance is: the bones between frames at a few blends with
// the first sub-mesh skinned by the palette, and the vertex frames.

#include "tests/fuzz/FuzzEngine.h"

#include "game/render3d/FileBuffer.h"
#include "game/render3d/Model.h"
#include "game/render3d/ModelAnimation.h"
#include "game/render3d/ModelParser.h"
#include "game/render3d/SkinnedDrawing.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileBuffer file;
    if (!file.Assign(data, size))
        return 0;
    Model model;
    if (!ParseModel(file, model))
        return 0;
    const int32_t last = model.skeleton.frameCount > 0 ? model.skeleton.frameCount - 1 : 0;
    const struct {
        int32_t a;
        int32_t b;
        float blend;
    } poses[] = {{0, 0, 0.0f}, {0, last, 0.5f}, {last, 0, 1.0f}};
    for (const auto& pose : poses) {
        ModelInstance instance;
        instance.enabled = 1;
        instance.kind = ModelInstance::kKindModel;
        instance.frameA = pose.a;
        instance.frameB = pose.b;
        instance.blend = pose.blend;
        BonePalette palette;
        // As the drawing chooses: bones when the skeleton has keys.
        const bool bones = model.skeleton.HasKeys();
        if (bones)
            AnimateBones(model.skeleton, instance, palette);
        if (model.variants.empty() || model.variants[0].subMeshes.empty())
            continue;
        const SubMesh& mesh = model.variants[0].subMeshes[0];
        if (bones && !mesh.weights.empty()) {
            std::vector<float> out(static_cast<size_t>(mesh.vertexCount) * 3);
            SkinVertices(mesh.weights.data(), mesh.influenceCounts.data(), mesh.vertexCount,
                         palette.matrices.data() + instance.frameA, palette.count - instance.frameA, out.data());
        }
        AnimateVertices(mesh, instance);
    }
    return 0;
}
