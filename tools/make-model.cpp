// Makes a ".mdl" model from a text description, so that the model's source
// is readable and reviewable. The description has one statement per line
// ('#' starts a comment):
//   version <4|5|6>           the file's layout (default 6)
//   frames <n>                frames of the skeleton's animation
//   bones <n>                 bones of the skeleton
//   key <frame> <bone> <x> <y> <z> [turn <ax> <ay> <az> <degrees>]
//                             the bone's pose in the frame: where its origin
//                             stands and its turn about an axis (counter-
//                             clockwise seen from the axis' tip); a bone
//                             without a key in a frame keeps its frame-0 pose
//   variant [<value>]         starts a variant (a level of detail)
//   mesh <name> [frames <n>]  starts a sub-mesh with n vertex frames
//   box <cx> <cy> <cz> <sx> <sy> <sz> [bone <b>] [uv <u0> <v0> <u1> <v1>]
//                             a box of the sizes around the centre, each face
//                             showing the texture's (u0, v0)-(u1, v1) part,
//                             moved by bone b (as its frame-0 pose holds it)
//   morph <frame> <dx> <dy> <dz> <scale>
//                             the mesh's vertex frame: frame 0 scaled about
//                             its centre and moved; frames without one repeat
//                             frame 0
//
// Regenerate the resources' models (with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target resource-models

#include "DescriptionReader.h"
#include "tools/mdl/MdlWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vec3 = std::array<float, 3>;

struct Pose {
    Vec3 position{};
    Vec3 axis{0.0f, 0.0f, 1.0f};
    float degrees = 0.0f;
};

struct Morph {
    Vec3 offset{};
    float scale = 1.0f;
};

struct MeshSource {
    mdl::SubMesh mesh;
    // The bone of each vertex, -1 for none.
    std::vector<int> bones;
    std::map<int, Morph> morphs;
};

// Turns p about the unit axis by the angle (counter-clockwise).
Vec3 turn(const Vec3& p, const Vec3& axis, float degrees)
{
    const float a = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float d = axis[0] * p[0] + axis[1] * p[1] + axis[2] * p[2];
    const Vec3 cross = {axis[1] * p[2] - axis[2] * p[1], axis[2] * p[0] - axis[0] * p[2],
                        axis[0] * p[1] - axis[1] * p[0]};
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = p[i] * c + cross[i] * s + axis[i] * d * (1.0f - c);
    return out;
}

Vec3 unit(const Vec3& v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length < 1e-6f)
        return {0.0f, 0.0f, 1.0f};
    return {v[0] / length, v[1] / length, v[2] / length};
}

// The game's quaternion matrix turns the other way round from the usual
// one, so the turn is stored as its conjugate.
mdl::BoneKey keyOf(const Pose& pose)
{
    mdl::BoneKey key;
    const float half = pose.degrees * 3.14159265358979f / 360.0f;
    const Vec3 axis = unit(pose.axis);
    for (int i = 0; i < 3; ++i) {
        key.position[i] = pose.position[i];
        key.rotation[i] = -axis[i] * std::sin(half);
    }
    key.rotation[3] = std::cos(half);
    return key;
}

void addBox(MeshSource& source, const Vec3& centre, const Vec3& size, int bone, const float (&uv)[4])
{
    mdl::SubMesh& mesh = source.mesh;
    if (mesh.texCoordSets.empty())
        mesh.texCoordSets.emplace_back();
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& n : normals) {
        // Two axes across the face, so that the corners run counter-clockwise seen from outside.
        const Vec3 u = {n[1], n[2], n[0]};
        const Vec3 v = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        const int32_t first = mesh.vertexCount;
        for (const auto& c : corners) {
            for (int i = 0; i < 3; ++i)
                mesh.positions.push_back(centre[i] + (n[i] + c[0] * u[i] + c[1] * v[i]) * size[i] / 2.0f);
            mesh.texCoordSets[0].push_back(uv[0] + (c[0] + 1.0f) / 2.0f * (uv[2] - uv[0]));
            mesh.texCoordSets[0].push_back(uv[1] + (c[1] + 1.0f) / 2.0f * (uv[3] - uv[1]));
            source.bones.push_back(bone);
            ++mesh.vertexCount;
        }
        mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
}

// The vertex frames after frame 0, and the weights of bone-bound vertices
// in their bone's space.
void finishMesh(MeshSource& source, const std::vector<Pose>& restPoses)
{
    mdl::SubMesh& mesh = source.mesh;
    const size_t values = static_cast<size_t>(mesh.vertexCount) * 3;
    const std::vector<float> base(mesh.positions.begin(), mesh.positions.begin() + static_cast<std::ptrdiff_t>(values));
    Vec3 low{1e30f, 1e30f, 1e30f};
    Vec3 high{-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < values; ++i) {
        low[i % 3] = std::min(low[i % 3], base[i]);
        high[i % 3] = std::max(high[i % 3], base[i]);
    }
    for (int frame = 1; frame < mesh.frameCount; ++frame) {
        const auto found = source.morphs.find(frame);
        const Morph morph = found == source.morphs.end() ? Morph{} : found->second;
        for (size_t i = 0; i < values; ++i) {
            const float centre = (low[i % 3] + high[i % 3]) / 2.0f;
            mesh.positions.push_back(centre + (base[i] - centre) * morph.scale + morph.offset[i % 3]);
        }
    }

    bool skinned = false;
    for (int bone : source.bones)
        skinned = skinned || bone >= 0;
    if (!skinned)
        return;
    // In a mesh with bones, a box named to none follows bone 0.
    for (int32_t v = 0; v < mesh.vertexCount; ++v) {
        const int bone = std::max(source.bones[static_cast<size_t>(v)], 0);
        const Pose& rest = restPoses[static_cast<size_t>(bone)];
        Vec3 p;
        for (int i = 0; i < 3; ++i)
            p[i] = base[static_cast<size_t>(v) * 3 + static_cast<size_t>(i)] - rest.position[i];
        const Vec3 local = turn(p, unit(rest.axis), -rest.degrees);
        mdl::Weight weight;
        weight.bone = bone;
        weight.weight = 1.0f;
        for (int i = 0; i < 3; ++i)
            weight.position[i] = local[i];
        mesh.weights.push_back(weight);
        mesh.influenceCounts.push_back(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s description.txt out.mdl\n", argv[0]);
        return 2;
    }
    mdl::Model model;
    std::map<std::pair<int, int>, Pose> poses;
    // Meshes by variant, finished once every key is known.
    std::vector<std::vector<MeshSource>> meshes;
    const bool read = readDescription(argv[1], [&](const std::string& statement, std::istringstream& words) {
        bool ok = true;
        mdl::Skeleton& skeleton = model.skeleton;
        if (statement == "version") {
            ok = (words >> model.version) && model.version >= 4 && model.version <= 6;
        } else if (statement == "frames") {
            ok = (words >> skeleton.frameCount) && skeleton.frameCount >= 0;
        } else if (statement == "bones") {
            ok = (words >> skeleton.boneCount) && skeleton.boneCount >= 0;
        } else if (statement == "key") {
            int frame = -1, bone = -1;
            Pose pose;
            ok = (words >> frame >> bone >> pose.position[0] >> pose.position[1] >> pose.position[2]) && frame >= 0
                && frame < skeleton.frameCount && bone >= 0 && bone < skeleton.boneCount;
            std::string word;
            if (ok && (words >> word))
                ok = word == "turn" && (words >> pose.axis[0] >> pose.axis[1] >> pose.axis[2] >> pose.degrees);
            if (ok)
                poses[{frame, bone}] = pose;
        } else if (statement == "variant") {
            model.variants.emplace_back();
            meshes.emplace_back();
            words >> model.variants.back().value;
        } else if (statement == "mesh") {
            ok = !meshes.empty();
            MeshSource source;
            std::string word;
            ok = ok && (words >> source.mesh.name);
            if (ok && (words >> word))
                ok = word == "frames" && (words >> source.mesh.frameCount) && source.mesh.frameCount >= 1;
            if (ok)
                meshes.back().push_back(source);
        } else if (statement == "box") {
            Vec3 centre, size;
            int bone = -1;
            float uv[4] = {0, 0, 1, 1};
            ok = !meshes.empty() && !meshes.back().empty()
                && (words >> centre[0] >> centre[1] >> centre[2] >> size[0] >> size[1] >> size[2]);
            std::string word;
            while (ok && (words >> word)) {
                if (word == "bone")
                    ok = (words >> bone) && bone >= 0 && bone < skeleton.boneCount;
                else if (word == "uv")
                    ok = static_cast<bool>(words >> uv[0] >> uv[1] >> uv[2] >> uv[3]);
                else
                    ok = false;
            }
            if (ok)
                addBox(meshes.back().back(), centre, size, bone, uv);
        } else if (statement == "morph") {
            int frame = 0;
            Morph morph;
            ok = !meshes.empty() && !meshes.back().empty()
                && (words >> frame >> morph.offset[0] >> morph.offset[1] >> morph.offset[2] >> morph.scale)
                && frame >= 1 && frame < meshes.back().back().mesh.frameCount;
            if (ok)
                meshes.back().back().morphs[frame] = morph;
        } else {
            ok = false;
        }
        return ok;
    });
    if (!read)
        return 1;

    mdl::Skeleton& skeleton = model.skeleton;
    std::vector<Pose> rest(static_cast<size_t>(skeleton.boneCount));
    for (int bone = 0; bone < skeleton.boneCount; ++bone) {
        const auto found = poses.find({0, bone});
        if (found != poses.end())
            rest[static_cast<size_t>(bone)] = found->second;
    }
    if (skeleton.frameCount > 0 && skeleton.boneCount > 0) {
        for (int frame = 0; frame < skeleton.frameCount; ++frame) {
            for (int bone = 0; bone < skeleton.boneCount; ++bone) {
                const auto found = poses.find({frame, bone});
                skeleton.keyTable.push_back(static_cast<int32_t>(skeleton.keys.size()));
                skeleton.keys.push_back(keyOf(found != poses.end() ? found->second : rest[static_cast<size_t>(bone)]));
            }
        }
    }
    for (size_t v = 0; v < meshes.size(); ++v) {
        for (MeshSource& source : meshes[v]) {
            finishMesh(source, rest);
            model.variants[v].subMeshes.push_back(source.mesh);
        }
    }
    mdl::ComputeBounds(model);
    if (!mdl::WriteFile(model, argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
