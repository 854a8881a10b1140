/*
 * Poses a model instance for one pass, or picks its vertex-frame mode, and reports the skinning
 * mode to draw it with. normaliseFrames settles the two frames and the blend. BonePose
 * interpolates one bone between the keys of two frames. AnimateBones and AnimateBoneLayers grow
 * the bone palette by the skeleton's bone count, write one matrix per bone from the returned base,
 * and store that base in the instance's frameA so drawing can find the matrices. AnimateVertices
 * only normalises the instance's frames against the first sub-mesh and chooses between static and
 * vertex-animated.
 */
#include "game/render3d/ModelAnimation.h"

#include "game/render3d/ToolkitMath.h"

#include <algorithm>

namespace {

// Blend 1 or more shows frame B alone, 0 or less frame A alone; frames
// outside the animation show frame 0.
void normaliseFrames(int32_t& frameA, int32_t& frameB, float& t, int32_t frameCount)
{
    // A blend at or past an end collapses to that end's frame. For example, A=3, B=4 and t=1.2
    // become A=4, B=4 and t=0, so callers never interpolate outside 0 .. 1.
    if (t >= 1.0f) {
        frameA = frameB;
        t = 0.0f;
    } else if (t <= 0.0f) {
        frameB = frameA;
        t = 0.0f;
    }
    // The range checks come after the collapse so a copied frame is checked too. With a frameCount
    // of 0, every frame becomes 0.
    if (frameA < 0 || frameA >= frameCount)
        frameA = 0;
    if (frameB < 0 || frameB >= frameCount)
        frameB = 0;
}

void poseMatrix(const float (&position)[3], const float (&rotation)[4], Matrix4x4& out)
{
    // Elements 12 to 14 take the translation, the same places toView in the particle code reads it
    // from. The rest of the matrix comes from the quaternion.
    QuaternionToMatrix(rotation, out.data());
    out[12] = position[0];
    out[13] = position[1];
    out[14] = position[2];
}

void lerp(const float (&a)[3], const float (&b)[3], float t, float (&out)[3])
{
    // t = 0 gives a and t = 1 gives b. For example, a = 2, b = 6 and t = 0.25 give 3.
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

} // namespace

void BonePose(const ModelSkeleton& skeleton, int32_t bone, int32_t frameA, int32_t frameB, float t,
              float (&position)[3], float (&rotation)[4])
{
    // No range check is made here; callers normalise the frames and the bone before calling.
    const BoneKey& a = skeleton.Key(frameA, bone);
    const BoneKey& b = skeleton.Key(frameB, bone);
    lerp(a.position, b.position, t, position);
    QuaternionSlerp(a.rotation, b.rotation, t, rotation);
}

int32_t AnimateBones(const ModelSkeleton& skeleton, ModelInstance& instance, BonePalette& palette)
{
    // These are copies, so the instance's frameB and blend stay as they were; only frameA is
    // rewritten below.
    int32_t frameA = instance.frameA;
    int32_t frameB = instance.frameB;
    float t = instance.blend;
    normaliseFrames(frameA, frameB, t, skeleton.frameCount);
    // The return value is used as the index of the first of boneCount new matrices, since each
    // bone writes to base + bone.
    const int32_t base = palette.Grow(skeleton.boneCount);
    // frameA now carries the palette index to drawing. The frames to animate were already copied
    // into the locals above.
    instance.frameA = base;
    for (int32_t bone = 0; bone < skeleton.boneCount; ++bone) {
        float position[3];
        float rotation[4];
        BonePose(skeleton, bone, frameA, frameB, t, position, rotation);
        poseMatrix(position, rotation, palette.matrices[static_cast<size_t>(base + bone)]);
    }
    return DrawGeometry::kSkinBones;
}

int32_t AnimateBoneLayers(const ModelSkeleton& skeleton, ModelInstance& instance, int32_t layerCount,
                          AnimationLayer* layers, BonePalette& palette)
{
    // Maps any frame outside the animation to frame 0, matching normaliseFrames.
    const auto inFrames = [&skeleton](int32_t frame) { return frame >= 0 && frame < skeleton.frameCount ? frame : 0; };
    bool known = false;
    for (int32_t i = 0; i < layerCount; ++i) {
        AnimationLayer& layer = layers[i];
        if (layer.type == 1) {
            // The clamps are written back into the caller's layers, so the caller sees the
            // corrected values.
            layer.blend = std::clamp(layer.blend, 0.0f, 1.0f);
            layer.frameA = inFrames(layer.frameA);
            layer.frameB = inFrames(layer.frameB);
            known = true;
        } else if (layer.type == 2) {
            if (layer.bone < 0 || layer.bone >= skeleton.boneCount)
                layer.bone = 0;
            known = true;
        }
    }
    // In this case the palette is not grown and the instance is left unchanged.
    if (!skeleton.HasKeys() || !known)
        return DrawGeometry::kSkinStatic;

    const int32_t base = palette.Grow(skeleton.boneCount);
    // frameA holds the palette base. frameB and blend are zeroed because the layers, not the
    // instance, chose the frames.
    instance.frameA = base;
    instance.frameB = 0;
    instance.blend = 0.0f;
    for (int32_t bone = 0; bone < skeleton.boneCount; ++bone) {
        float position[3] = {};
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float gathered = 0.0f;
        for (int32_t i = 0; i < layerCount; ++i) {
            const AnimationLayer& layer = layers[i];
            // A layer with zero or negative weight adds nothing and does not count towards
            // gathered.
            if (layer.type != 1 || layer.weight <= 0.0f)
                continue;
            float layerPosition[3];
            float layerRotation[4];
            BonePose(skeleton, bone, layer.frameA, layer.frameB, layer.blend, layerPosition, layerRotation);
            // The first weighted layer is taken as it is; blending starts only with the second
            // one.
            if (gathered == 0.0f) {
                std::copy(std::begin(layerPosition), std::end(layerPosition), position);
                std::copy(std::begin(layerRotation), std::end(layerRotation), rotation);
            } else {
                // This is a running weighted average. With weights 1 and 3, the second layer's
                // factor is 3/(1+3) = 0.75, giving 1/4 and 3/4. Three equal weights give factors
                // 1/2 and then 1/3, so each layer ends up at 1/3.
                const float factor = layer.weight / (gathered + layer.weight);
                float blendedPosition[3];
                float blendedRotation[4];
                lerp(position, layerPosition, factor, blendedPosition);
                QuaternionSlerp(rotation, layerRotation, factor, blendedRotation);
                std::copy(std::begin(blendedPosition), std::end(blendedPosition), position);
                std::copy(std::begin(blendedRotation), std::end(blendedRotation), rotation);
            }
            gathered += layer.weight;
        }
        Matrix4x4& matrix = palette.matrices[static_cast<size_t>(base + bone)];
        // Once any weight was gathered for this bone, the type 2 overrides are not applied to it.
        if (gathered > 0.0f) {
            poseMatrix(position, rotation, matrix);
            continue;
        }
        // Frame 0 is the rest pose here; HasKeys was checked above. An override replaces the whole
        // matrix, and if several layers name this bone, the last one in the list wins.
        const BoneKey& rest = skeleton.Key(0, bone);
        poseMatrix(rest.position, rest.rotation, matrix);
        for (int32_t i = 0; i < layerCount; ++i) {
            if (layers[i].type == 2 && layers[i].bone == bone)
                std::copy(std::begin(layers[i].matrix), std::end(layers[i].matrix), matrix.begin());
        }
    }
    return DrawGeometry::kSkinBones;
}

int32_t AnimateVertices(const SubMesh& first, ModelInstance& instance)
{
    // The instance itself is normalised here. The result is static whenever both frames end at 0,
    // including frames that were out of range.
    normaliseFrames(instance.frameA, instance.frameB, instance.blend, first.frameCount);
    return instance.frameA == 0 && instance.frameB == 0 ? DrawGeometry::kSkinStatic : DrawGeometry::kSkinVertexAnimated;
}
