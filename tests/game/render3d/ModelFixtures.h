#pragma once

#include "tools/mdl/MdlWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Models for the tests, all written through the one MDL writer.
namespace model_fixtures {

// A turn about z, counter-clockwise seen from +z. The toolkit's quaternion
// matrix turns the other way round from the usual one, hence the sign.
inline void setTurnAboutZ(float (&q)[4], float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    q[0] = 0.0f;
    q[1] = 0.0f;
    q[2] = -std::sin(half);
    q[3] = std::cos(half);
}

// A square of half size h in the xy plane around (cx, cy, z), facing +z:
// four vertices, two triangles.
inline void addSquare(mdl::SubMesh& mesh, float cx, float cy, float z, float h)
{
    const int32_t first = mesh.vertexCount;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (mesh.texCoordSets.empty())
        mesh.texCoordSets.emplace_back();
    for (int i = 0; i < 4; ++i) {
        mesh.positions.insert(mesh.positions.end(), {cx + corners[i][0], cy + corners[i][1], z});
        mesh.texCoordSets[0].insert(mesh.texCoordSets[0].end(), {uv[i][0], uv[i][1]});
    }
    mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    mesh.vertexCount += 4;
}

// A cube of side 2 around the origin, 24 vertices and 12 triangles, as
// "MDL6" with its faces as one strip.
inline mdl::Model cubeWithStrip()
{
    mdl::Model model;
    model.version = 6;
    mdl::SubMesh mesh;
    mesh.name = "cube";
    const float n[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    mesh.texCoordSets.emplace_back();
    for (int face = 0; face < 6; ++face) {
        // Two axes across the face.
        float u[3] = {n[face][1], n[face][2], n[face][0]};
        float v[3] = {n[face][1] * u[2] - n[face][2] * u[1], n[face][2] * u[0] - n[face][0] * u[2],
                      n[face][0] * u[1] - n[face][1] * u[0]};
        const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; ++c) {
            for (int i = 0; i < 3; ++i)
                mesh.positions.push_back(n[face][i] + s[c][0] * u[i] + s[c][1] * v[i]);
            mesh.texCoordSets[0].insert(mesh.texCoordSets[0].end(), {(s[c][0] + 1) / 2, (s[c][1] + 1) / 2});
        }
        const int32_t f = face * 4;
        mesh.indices.insert(mesh.indices.end(), {f, f + 1, f + 2, f, f + 2, f + 3});
        // Each face a strip of its own, joined by degenerate triangles.
        if (face > 0)
            mesh.strip.insert(mesh.strip.end(), {mesh.strip.back(), static_cast<uint16_t>(f)});
        mesh.strip.insert(mesh.strip.end(), {static_cast<uint16_t>(f), static_cast<uint16_t>(f + 1),
                                             static_cast<uint16_t>(f + 3), static_cast<uint16_t>(f + 2)});
    }
    mesh.vertexCount = 24;
    mdl::Variant variant;
    variant.subMeshes.push_back(mesh);
    model.variants.push_back(variant);
    mdl::ComputeBounds(model);
    return model;
}

// "MDL5": one square whose second vertex frame lies 10 higher in y.
inline mdl::Model twoFrameMesh()
{
    mdl::Model model;
    model.version = 5;
    mdl::SubMesh mesh;
    mesh.name = "morph";
    addSquare(mesh, 0, 0, 0, 1);
    const std::vector<float> first = mesh.positions;
    for (size_t i = 0; i < first.size(); ++i)
        mesh.positions.push_back(first[i] + (i % 3 == 1 ? 10.0f : 0.0f));
    mesh.frameCount = 2;
    mdl::Variant variant;
    variant.value = 0.5f;
    variant.subMeshes.push_back(mesh);
    model.variants.push_back(variant);
    mdl::ComputeBounds(model);
    return model;
}

// The test vertex of the two-bone mesh, in the space of bone 1.
constexpr float kBoneSpacePoint[3] = {2.0f, 0.0f, 5.0f};

// Two bones over two frames: bone 0 rests at the origin; bone 1 stands at
// (0, 0, 10) in frame 0 and at (10, 0, 10) turned 90 degrees about z in
// frame 1. One square of half size `half` around kBoneSpacePoint hangs on
// bone 1; a fifth vertex on both bones (weights 0.5 each) follows it, and
// all the weights are written in the short records of "MDL4".
inline mdl::Model twoBoneMesh(int version = 4, float half = 1.0f)
{
    mdl::Model model;
    model.version = version;
    mdl::Skeleton& s = model.skeleton;
    s.frameCount = 2;
    s.boneCount = 2;
    s.keys.resize(3);
    s.keys[1].position[2] = 10.0f;
    s.keys[2].position[0] = 10.0f;
    s.keys[2].position[2] = 10.0f;
    setTurnAboutZ(s.keys[2].rotation, 90.0f);
    s.keyTable = {0, 1, 0, 2};
    s.firstBlock = {1, 2, 3};
    s.secondBlock = {4};

    mdl::SubMesh mesh;
    mesh.name = "arm";
    addSquare(mesh, kBoneSpacePoint[0], kBoneSpacePoint[1], kBoneSpacePoint[2], half);
    mesh.positions.insert(mesh.positions.end(), {0, 0, 0});
    mesh.texCoordSets[0].insert(mesh.texCoordSets[0].end(), {0, 0});
    mesh.vertexCount = 5;
    for (int v = 0; v < 4; ++v) {
        mdl::Weight w;
        w.bone = 1;
        w.weight = 0.25f; // ignored for a single influence
        for (int i = 0; i < 3; ++i)
            w.position[i] = mesh.positions[static_cast<size_t>(v) * 3 + i];
        mesh.weights.push_back(w);
        mesh.influenceCounts.push_back(1);
    }
    for (int32_t bone : {0, 1}) {
        mdl::Weight w;
        w.bone = bone;
        w.weight = 0.5f;
        w.position[2] = 4.0f;
        mesh.weights.push_back(w);
    }
    mesh.influenceCounts.push_back(2);
    mdl::Variant variant;
    variant.subMeshes.push_back(mesh);
    model.variants.push_back(variant);
    mdl::ComputeBounds(model);
    return model;
}

// A square grid of side 2 x half around the origin in the xy plane at z,
// facing +z: (n + 1)^2 vertices with texture coordinates across it, its
// triangles listed row by row in the order of a strip.
inline mdl::SubMesh grid(int n, float half, float z = 0.0f)
{
    mdl::SubMesh mesh;
    mesh.name = "grid";
    mesh.texCoordSets.emplace_back();
    for (int row = 0; row <= n; ++row) {
        for (int column = 0; column <= n; ++column) {
            const float u = static_cast<float>(column) / static_cast<float>(n);
            const float v = static_cast<float>(row) / static_cast<float>(n);
            mesh.positions.insert(mesh.positions.end(), {(2 * u - 1) * half, (2 * v - 1) * half, z});
            mesh.texCoordSets[0].insert(mesh.texCoordSets[0].end(), {u, v});
        }
    }
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const int32_t bottom = row * (n + 1) + column;
            const int32_t top = bottom + n + 1;
            mesh.indices.insert(mesh.indices.end(), {top, bottom, top + 1, top + 1, bottom, bottom + 1});
        }
    }
    mesh.vertexCount = (n + 1) * (n + 1);
    return mesh;
}

inline mdl::Model modelOf(int version, const mdl::SubMesh& mesh)
{
    mdl::Model model;
    model.version = version;
    mdl::Variant variant;
    variant.subMeshes.push_back(mesh);
    model.variants.push_back(variant);
    mdl::ComputeBounds(model);
    return model;
}

inline std::string bytesOf(const mdl::Model& model)
{
    const std::vector<uint8_t> bytes = mdl::Write(model);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace model_fixtures
