// The two costs of models on the CPU, each against a plain loop over the
// same data in the same run, round by round in turns (min / median / max of
// the ratio, with the load average):
// - skinning a 2,000-vertex sub-mesh with two influences per vertex through
//   the toolkit's routine against a loop that applies the same weights and
//   palette without its checks, as vertices per second (target: at least 0.9);
// - parsing a generated 60,000-vertex "MDL6" from memory against a reader
//   that copies the same fields without any checks (target: at most 1.5 times
//   its time).

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "tests/game/render3d/ModelFixtures.h"

#include "game/render3d/FileBuffer.h"
#include "game/render3d/Model.h"
#include "game/render3d/ModelParser.h"
#include "game/render3d/SkinnedDrawing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 7;
constexpr int kVertices = 2000;
constexpr int kBones = 24;

struct SkinningData {
    std::vector<BoneWeight> weights;
    std::vector<uint8_t> counts;
    std::vector<Matrix4x4> palette;
};

const SkinningData& skinningData()
{
    static const SkinningData data = [] {
        SkinningData d;
        for (int b = 0; b < kBones; ++b) {
            Matrix4x4 m = kIdentityMatrix;
            const float a = 0.1f * static_cast<float>(b);
            m[0] = std::cos(a);
            m[1] = std::sin(a);
            m[4] = -m[1];
            m[5] = m[0];
            m[12] = static_cast<float>(b);
            m[14] = 0.5f * static_cast<float>(b);
            d.palette.push_back(m);
        }
        for (int v = 0; v < kVertices; ++v) {
            d.counts.push_back(2);
            for (int i = 0; i < 2; ++i) {
                BoneWeight w;
                w.bone = (v * 7 + i * 5) % kBones;
                w.weight = i == 0 ? 0.7f : 0.3f;
                w.position[0] = static_cast<float>(v % 13);
                w.position[1] = static_cast<float>(v % 7);
                w.position[2] = static_cast<float>(v % 5);
                d.weights.push_back(w);
            }
        }
        return d;
    }();
    return data;
}

// The toolkit's skinning in turns with a plain loop over the same weights.
void BM_Skin(benchmark::State& state)
{
    const SkinningData& d = skinningData();
    std::vector<float> toolkitOut(kVertices * 3);
    std::vector<float> plainOut(kVertices * 3);
    runPairs(
        state,
        [&d, &toolkitOut] {
            return timeWarmCall([&d, &toolkitOut] {
                SkinVertices(d.weights.data(), d.counts.data(), kVertices, d.palette.data(), kBones,
                             toolkitOut.data());
                benchmark::DoNotOptimize(toolkitOut.data());
                benchmark::ClobberMemory();
            });
        },
        [&d, &plainOut] {
            return timeWarmCall([&d, &plainOut] {
                const BoneWeight* w = d.weights.data();
                float* o = plainOut.data();
                for (int v = 0; v < kVertices; ++v, o += 3) {
                    o[0] = o[1] = o[2] = 0.0f;
                    for (int i = 0; i < d.counts[static_cast<size_t>(v)]; ++i, ++w) {
                        const float* m = d.palette[static_cast<size_t>(w->bone)].data();
                        const float* p = w->position;
                        o[0] += (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) * w->weight;
                        o[1] += (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) * w->weight;
                        o[2] += (m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]) * w->weight;
                    }
                }
                benchmark::DoNotOptimize(plainOut.data());
                benchmark::ClobberMemory();
            });
        });
}

// A skinned grid of 60,025 vertices, one influence each.
const std::string& modelBytes()
{
    static const std::string bytes = [] {
        mdl::Model model = model_fixtures::twoBoneMesh(6);
        mdl::SubMesh mesh = model_fixtures::grid(244, 100.0f);
        for (int32_t v = 0; v < mesh.vertexCount; ++v) {
            mdl::Weight w;
            w.bone = v % 2;
            std::memcpy(w.position, &mesh.positions[static_cast<size_t>(v) * 3], sizeof(w.position));
            mesh.weights.push_back(w);
            mesh.influenceCounts.push_back(1);
        }
        model.variants[0].subMeshes = {mesh};
        return model_fixtures::bytesOf(model);
    }();
    return bytes;
}

// The same fields into the same records, trusting every count.
class PlainReader {
public:
    explicit PlainReader(const std::string& bytes)
        : _at(reinterpret_cast<const uint8_t*>(bytes.data()))
    {
    }

    template <typename T>
    T value()
    {
        T v;
        std::memcpy(&v, _at, sizeof(T));
        _at += sizeof(T);
        return v;
    }

    template <typename T>
    void array(std::vector<T>& out, size_t count)
    {
        out.resize(count);
        std::memcpy(out.data(), _at, count * sizeof(T));
        _at += count * sizeof(T);
    }

    void skip(size_t bytes) { _at += bytes; }

    void read(Model& model)
    {
        skip(4);
        const int32_t variants = value<int32_t>();
        std::vector<float> values;
        array(values, static_cast<size_t>(variants));
        ModelSkeleton& s = model.skeleton;
        s.frameCount = value<int32_t>();
        s.boneCount = value<int32_t>();
        const int32_t keys = value<int32_t>();
        array(s.keyTable, static_cast<size_t>(s.frameCount * s.boneCount));
        array(s.keys, static_cast<size_t>(keys));
        skip(static_cast<size_t>(s.boneCount) * 68);
        for (int block = 0; block < 2; ++block)
            skip(static_cast<size_t>(value<int32_t>()));
        model.variants.resize(static_cast<size_t>(variants));
        for (ModelVariant& variant : model.variants) {
            skip(24);
            variant.subMeshes.resize(static_cast<size_t>(value<int32_t>()));
            for (SubMesh& mesh : variant.subMeshes) {
                skip(128 + 24);
                mesh.vertexCount = value<int32_t>();
                mesh.indexCount = value<int32_t>();
                mesh.texCoordSetCount = value<int32_t>();
                mesh.frameCount = value<int32_t>();
                mesh.weightCount = value<int32_t>();
                const size_t v = static_cast<size_t>(mesh.vertexCount);
                array(mesh.positions, v * static_cast<size_t>(mesh.frameCount) * 3);
                skip(mesh.positions.size() * 4);
                array(mesh.texCoords, v * 2);
                skip(v * 4);
                std::vector<int32_t> wide;
                array(wide, static_cast<size_t>(mesh.indexCount));
                mesh.triangleIndices.assign(wide.begin(), wide.end());
                mesh.stripCount = value<int32_t>();
                array(mesh.influenceCounts, v);
                array(mesh.weights, static_cast<size_t>(mesh.weightCount));
            }
        }
    }

private:
    const uint8_t* _at;
};

// The toolkit's parser in turns with the plain reader.
void BM_Parse(benchmark::State& state)
{
    FileBuffer file;
    file.Assign(modelBytes().data(), modelBytes().size());
    bool parsed = true;
    runPairs(
        state,
        [&file, &parsed] {
            return timeCall([&file, &parsed] {
                file.SetCursor(0);
                Model model;
                parsed = ParseModel(file, model) && parsed;
                benchmark::DoNotOptimize(model.variants.data());
            });
        },
        [] {
            return timeCall([] {
                Model model;
                PlainReader(modelBytes()).read(model);
                benchmark::DoNotOptimize(model.variants.data());
            });
        });
    if (!parsed)
        state.SkipWithError("the model does not parse");
}

// Two sides of 0.2 s each per repetition.
void modelArgs(benchmark::internal::Benchmark* b)
{
    b->Apply(pairArgs)->Repetitions(kRepetitions)->MinTime(0.4)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Skin)->Apply(modelArgs);
BENCHMARK(BM_Parse)->Apply(modelArgs);

} // namespace

int main(int argc, char** argv)
{
    // Large arrays stay on the heap, so that neither side pays for mapping
    // and unmapping them in every round.
    keepFreedMemory();
    // Made before the first round, which would otherwise time their making.
    skinningData();
    modelBytes();
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("Skinning 2,000 vertices of two influences", "BM_Skin", "vertices/s toolkit / plain loop",
                            "toolkit", "plain loop", PairReporter::Compare::Rate);
        reporter.printRatio("Parsing a 60,025-vertex MDL6", "BM_Parse", "time toolkit / plain reader", "toolkit",
                            "plain reader");
    });
}
