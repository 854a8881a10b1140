/*
 * Writes MDL files with the fixture writer, reads them back through FileBuffer and ParseModel, and
 * checks the parsed Model. The first tests cover what each version keeps: the strip of MDL6, every
 * vertex frame of MDL5, and the short weight records and skeleton of MDL4. The later tests cover
 * odd but legal counts, unknown magics and damaged counts or indices, which must fail and leave no
 * variants. They also cover counts too large for the file, which end reading but succeed with what
 * was whole, and files cut short, whose kept meshes must still have arrays matching their counts.
 */
#include "tests/game/render3d/ModelFixtures.h"

#include "game/render3d/FileBuffer.h"
#include "game/render3d/Model.h"
#include "game/render3d/ModelParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace model_fixtures;

namespace {

// Returns false without parsing if the bytes cannot be assigned; otherwise returns what ParseModel
// returns.
bool parse(const std::string& bytes, Model& model)
{
    FileBuffer file;
    if (!file.Assign(bytes.data(), bytes.size()))
        return false;
    return ParseModel(file, model);
}

// at() throws when the model has no variant or sub-mesh, so a bad parse fails the test instead of
// reading out of range.
const SubMesh& onlyMesh(const Model& model)
{
    return model.variants.at(0).subMeshes.at(0);
}

TEST(ModelParser, Mdl6KeepsItsStripAndDropsTheTriangles)
{
    Model model;
    ASSERT_TRUE(parse(bytesOf(cubeWithStrip()), model));
    ASSERT_EQ(model.variants.size(), 1u);
    const SubMesh& cube = onlyMesh(model);
    EXPECT_EQ(cube.vertexCount, 24);
    // For MDL6 only the strip survives: the triangle list written beside it is read but not kept.
    EXPECT_EQ(cube.indexCount, 0);
    EXPECT_TRUE(cube.triangleIndices.empty());
    // 34 = 6 faces × 4 strip indices + 5 joins × 2 degenerate indices.
    EXPECT_EQ(cube.stripCount, 34);
    EXPECT_EQ(cube.stripIndices.size(), 34u);
    EXPECT_EQ(cube.positions.size(), 24u * 3);
    EXPECT_EQ(cube.texCoords.size(), 24u * 2);
    // The cube has side 2 around the origin, so its bounds run from -1 to 1.
    EXPECT_EQ(cube.boundsMin[0], -1.0f);
    EXPECT_EQ(cube.boundsMax[2], 1.0f);
    EXPECT_FALSE(model.skeleton.HasKeys());
}

TEST(ModelParser, Mdl5KeepsEveryVertexFrame)
{
    Model model;
    ASSERT_TRUE(parse(bytesOf(twoFrameMesh()), model));
    EXPECT_EQ(model.variants[0].value, 0.5f);
    const SubMesh& mesh = onlyMesh(model);
    EXPECT_EQ(mesh.frameCount, 2);
    ASSERT_EQ(mesh.positions.size(), 4u * 2 * 3);
    // Entry 1 is the y of the first corner: 0 - 1 = -1.
    EXPECT_EQ(mesh.positions[1], -1.0f);
    // Entry 13 is the first corner of frame 1 (4 vertices × 3 floats = 12 floats per frame), and
    // its y is -1 + 10 = 9.
    EXPECT_EQ(mesh.positions[12 + 1], 9.0f);
    // Two triangles are one run: no strip, the list stays.
    EXPECT_EQ(mesh.indexCount, 6);
    EXPECT_EQ(mesh.stripCount, 0);
}

TEST(ModelParser, Mdl4ReadsShortWeightsAndTheSkeleton)
{
    Model model;
    ASSERT_TRUE(parse(bytesOf(twoBoneMesh(4)), model));
    const ModelSkeleton& s = model.skeleton;
    EXPECT_EQ(s.frameCount, 2);
    EXPECT_EQ(s.boneCount, 2);
    ASSERT_TRUE(s.HasKeys());
    // Of the three keys only key 2 has x at 10, so Key(1, 1) reaching it while Key(1, 0) reads 0
    // shows that the key table is applied.
    EXPECT_EQ(s.Key(1, 1).position[0], 10.0f);
    EXPECT_EQ(s.Key(1, 0).position[0], 0.0f);
    const SubMesh& mesh = onlyMesh(model);
    // 6 = 4 single-bone weights for the square's corners + 2 for the fifth vertex.
    ASSERT_EQ(mesh.weights.size(), 6u);
    EXPECT_EQ(mesh.influenceCounts, (std::vector<uint8_t>{1, 1, 1, 1, 2}));
    EXPECT_EQ(mesh.weights[0].bone, 1);
    EXPECT_EQ(mesh.weights[5].weight, 0.5f);
    EXPECT_EQ(mesh.weights[5].position[2], 4.0f);
    // A short record fills the first 20 bytes; the rest is 0.
    mdl::Model withExtras = twoBoneMesh(4);
    for (mdl::Weight& w : withExtras.variants[0].subMeshes[0].weights)
        w.extra[0] = w.extra[1] = w.extra[2] = 7.0f;
    Model short4;
    ASSERT_TRUE(parse(bytesOf(withExtras), short4));
    for (const BoneWeight& w : onlyMesh(short4).weights)
        EXPECT_EQ(w.unused[0] + w.unused[1] + w.unused[2], 0.0f);
    Model long5;
    // Version 5 writes long records, so the extras written as 7 survive the read.
    withExtras.version = 5;
    ASSERT_TRUE(parse(bytesOf(withExtras), long5));
    EXPECT_EQ(onlyMesh(long5).weights[0].unused[2], 7.0f);
}

TEST(ModelParser, OddCountsReadAsThePartSays)
{
    // No texture set: one set of zeros.
    mdl::Model noCoordinates = twoFrameMesh();
    // With no set written, the parser supplies one set of zeros: 4 vertices × 2 = 8 floats.
    noCoordinates.variants[0].subMeshes[0].texCoordSets.clear();
    Model model;
    ASSERT_TRUE(parse(bytesOf(noCoordinates), model));
    EXPECT_EQ(onlyMesh(model).texCoordSetCount, 1);
    EXPECT_EQ(onlyMesh(model).texCoords, std::vector<float>(8, 0.0f));

    // A second set is read and dropped.
    mdl::Model twoSets = twoFrameMesh();
    twoSets.variants[0].subMeshes[0].texCoordSets.push_back(std::vector<float>(8, 9.0f));
    Model second;
    ASSERT_TRUE(parse(bytesOf(twoSets), second));
    // The first set is the one kept: entry 2 is the u of corner 1, which is 1.
    EXPECT_EQ(onlyMesh(second).texCoords[2], 1.0f);
    // The index count still reads 6, so the dropped set was skipped by exactly its size.
    EXPECT_EQ(onlyMesh(second).indexCount, 6);

    // A negative variant count is no variant at all.
    mdl::Model negative = twoFrameMesh();
    // Parsing succeeds with a negative count; it is not treated as damage.
    negative.writtenVariantCount = -3;
    negative.variants.clear();
    Model none;
    ASSERT_TRUE(parse(bytesOf(negative), none));
    EXPECT_TRUE(none.variants.empty());

    // Key count 0: table and keys are absent; the frames' blocks are still there.
    mdl::Model keyless = twoFrameMesh();
    // With no keys written, the key count is 0, yet blocks sized by these counts still lie in the
    // file; a correct vertex count after them shows they were skipped exactly.
    keyless.skeleton.frameCount = 3;
    keyless.skeleton.boneCount = 4;
    keyless.skeleton.firstBlock = {9, 9};
    Model noKeys;
    ASSERT_TRUE(parse(bytesOf(keyless), noKeys));
    EXPECT_FALSE(noKeys.skeleton.HasKeys());
    EXPECT_EQ(onlyMesh(noKeys).vertexCount, 4);
}

TEST(ModelParser, AnUnknownMagicFails)
{
    // Versions outside 4 to 6, a lower-case magic and junk all fail.
    for (const char* magic : {"MDL3", "MDL7", "mdl6", "JUNK"}) {
        mdl::Model bad = cubeWithStrip();
        bad.writtenMagic = magic;
        Model model;
        EXPECT_FALSE(parse(bytesOf(bad), model)) << magic;
    }
    Model empty;
    // Three bytes are too short to hold the four-byte magic.
    EXPECT_FALSE(parse("MDL", empty));
}

// Damaged counts and indices fail the model; none is read beyond the file.
TEST(ModelParser, DamagedModelsFail)
{
    struct Case {
        const char* what;
        std::function<void(mdl::Model&)> damage;
    };
    // Each case breaks one value of a valid MDL5 two-bone model.
    const Case cases[] = {
        {"more than 65,535 vertices", [](mdl::Model& m) { m.variants[0].subMeshes[0].writtenVertexCount = 65536; }},
        {"a negative vertex count", [](mdl::Model& m) { m.variants[0].subMeshes[0].writtenVertexCount = -1; }},
        {"a negative weight count", [](mdl::Model& m) { m.variants[0].subMeshes[0].writtenWeightCount = -2; }},
        {"a key-table entry beyond the keys", [](mdl::Model& m) { m.skeleton.keyTable[3] = 3; }},
        {"a negative key-table entry", [](mdl::Model& m) { m.skeleton.keyTable[0] = -1; }},
        {"a triangle index beyond the vertices", [](mdl::Model& m) { m.variants[0].subMeshes[0].indices[2] = 5; }},
        {"a weight of a missing bone", [](mdl::Model& m) { m.variants[0].subMeshes[0].weights[1].bone = 2; }},
        {"influences beyond the weights",
         [](mdl::Model& m) { m.variants[0].subMeshes[0].influenceCounts[4] = 3; }},
    };
    for (const Case& c : cases) {
        mdl::Model damaged = twoBoneMesh(5);
        c.damage(damaged);
        Model model;
        EXPECT_FALSE(parse(bytesOf(damaged), model)) << c.what;
        // A failed parse keeps no partial variant.
        EXPECT_TRUE(model.variants.empty()) << c.what;
    }

    mdl::Model badStrip = cubeWithStrip();
    // The cube has vertices 0 to 23, so strip index 24 is out of range.
    badStrip.variants[0].subMeshes[0].strip[5] = 24;
    Model model;
    EXPECT_FALSE(parse(bytesOf(badStrip), model));
}

// Counts the file cannot hold end the reading; the model keeps what was whole.
TEST(ModelParser, CountsLargerThanTheFileAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(mdl::Model&)> damage;
    };
    const Case cases[] = {
        {"variants", [](mdl::Model& m) { m.writtenVariantCount = 0x40000000; }},
        {"sub-meshes", [](mdl::Model& m) { m.variants[0].writtenSubMeshCount = 0x7fffffff; }},
        {"frames", [](mdl::Model& m) { m.variants[0].subMeshes[0].writtenFrameCount = 0x7fffffff; }},
        {"indices", [](mdl::Model& m) { m.variants[0].subMeshes[0].writtenIndexCount = 0x10000000; }},
        {"texture sets", [](mdl::Model& m) { m.variants[0].subMeshes[0].writtenTexCoordSetCount = 0x7fffffff; }},
        {"weights", [](mdl::Model& m) { m.variants[0].subMeshes[0].writtenWeightCount = 0x7ffffff0; }},
        {"keys", [](mdl::Model& m) { m.skeleton.writtenKeyCount = 0x7fffffff; }},
    };
    for (const Case& c : cases) {
        mdl::Model damaged = twoBoneMesh(5);
        c.damage(damaged);
        Model model;
        // These counts succeed rather than fail; the parse stops, and any variant kept must have
        // no sub-mesh.
        EXPECT_TRUE(parse(bytesOf(damaged), model)) << c.what;
        for (const ModelVariant& variant : model.variants)
            EXPECT_TRUE(variant.subMeshes.empty()) << c.what;
    }
    mdl::Model strips = cubeWithStrip();
    strips.variants[0].subMeshes[0].writtenStripCount = 0x7fffffff;
    Model model;
    EXPECT_TRUE(parse(bytesOf(strips), model));
    // A strip count too large either stops before the variant is kept or leaves it without its
    // sub-mesh.
    EXPECT_TRUE(model.variants.empty() || model.variants[0].subMeshes.empty());
}

// Every fixture cut short anywhere reads without touching a byte past its end.
TEST(ModelParser, CutFilesReadCleanly)
{
    const mdl::Model fixtures[] = {cubeWithStrip(), twoFrameMesh(), twoBoneMesh(4), twoBoneMesh(6)};
    for (const mdl::Model& fixture : fixtures) {
        const std::string whole = bytesOf(fixture);
        for (int cut = 1; cut <= 10; ++cut) {
            // The cut runs from 1/11 to 10/11 of the file; a 1,100-byte file cut at 3 keeps 300
            // bytes.
            const size_t length = whole.size() * static_cast<size_t>(cut) / 11;
            // Exactly the cut bytes, so the sanitizer sees any read past them.
            std::vector<char> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            FileBuffer file;
            ASSERT_TRUE(file.Assign(part.data(), part.size()));
            Model model;
            // The result is not checked; a cut file may succeed or fail, and only what it kept is
            // tested.
            ParseModel(file, model);
            for (const ModelVariant& variant : model.variants) {
                for (const SubMesh& mesh : variant.subMeshes) {
                    // A mesh that is kept must have arrays that match its counts, so no half-read
                    // mesh survives.
                    EXPECT_EQ(mesh.positions.size(), static_cast<size_t>(mesh.vertexCount * mesh.frameCount * 3));
                    EXPECT_EQ(mesh.texCoords.size(), static_cast<size_t>(mesh.vertexCount * 2));
                }
            }
        }
    }
}

} // namespace
