#pragma once

#include "engine/math/Vec3.h"

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}
namespace engine {
class GLProgram;
class Texture2D;
} // namespace engine
struct FrameParams;

struct TerrainVertex {
    float x, y, z;
    float u, v;
    float light;
};

// The ground of a world: a heightmap of 16-bit samples from "Terrain.mz"
// with its origin at (-65400, -65400). It answers height and ray queries; it
// draws a window of the map around the camera, built into a triangle strip
// on the task pool's worker for other work and uploaded in slices into a
// second buffer pair, swapped in when complete. Without "Use" the ground is
// at 0 everywhere and nothing is drawn.
class Terrain {
public:
    static constexpr float kOrigin = -65400.0f;
    // Samples beyond this are refused: the map is not ours.
    static constexpr uint64_t kMaxSamples = uint64_t(1) << 26;
    // A ray stops once it leaves the world's range.
    static constexpr float kRayLimit = 65536.0f;
    static constexpr int32_t kUploadFrames = 30;

    // The window of samples a mesh covers.
    struct Window {
        int32_t x0 = 0;
        int32_t y0 = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Window& other) const
        {
            return x0 == other.x0 && y0 == other.y0 && width == other.width && height == other.height;
        }
    };

    // What a mesh is built from; a job keeps it alive for as long as it runs.
    struct Samples {
        uint16_t sizeX = 0;
        uint16_t sizeY = 0;
        int32_t cell = 200;
        int32_t deltaHeight = 0;
        float heightScale = 1.0f;
        std::vector<uint16_t> heights;
        std::vector<float> lights;
    };

    Terrain();
    // A running mesh job keeps its own data and finds no terrain when it
    // completes; the GL buffers are freed.
    ~Terrain();

    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // The "Terrain" element of "World.xml"; null leaves the terrain unused.
    void ReadXml(const tinyxml2::XMLElement* element);
    // The raw heights, only when the terrain is used, taking memory only when
    // the file holds them all; a shorter one copies nothing (all samples 0).
    bool LoadHeights(const std::string& path);

    // The ground height, 0 without terrain or outside the map.
    float GetHeight(float x, float y) const;
    // The distance from the start to where the ray meets the ground, 0 (hit
    // untouched) when it does not within the height band.
    float IntersectRay(const engine::Vec3& start, const engine::Vec3& direction, engine::Vec3& hit) const;

    // The window of the given size centred on the sample, cut to the map.
    Window ClipWindow(int32_t centreX, int32_t centreY, int32_t size) const;
    // Starts a mesh job when idle and the window changed; true when started.
    bool RequestMesh(int32_t centreX, int32_t centreY, int32_t size);
    // One slice of the upload; the last step swaps the buffer pairs.
    void UploadStep();
    void Draw(const FrameParams& params);

    // The mesh of a window: vertices row by row, one triangle strip.
    static void BuildMesh(const Samples& samples, const Window& window, std::vector<TerrainVertex>& vertices,
                          std::vector<uint32_t>& indices);
    // The slice one upload step writes of a count.
    static int32_t UploadSlice(int32_t count) { return count / kUploadFrames > 0 ? count / kUploadFrames : 1; }

    bool IsUsed() const { return _use; }
    // The same as a flag to watch, for the entities' ground-height test.
    const bool* GetUsedFlag() const { return &_use; }
    bool IsJobRunning() const { return _jobRunning; }
    bool IsUploadPending() const { return _uploadPending; }
    int32_t GetCellSize() const { return _samples->cell; }
    int32_t GetDeltaHeight() const { return _samples->deltaHeight; }
    float GetHeightScale() const { return _samples->heightScale; }
    uint16_t GetSizeX() const { return _samples->sizeX; }
    uint16_t GetSizeY() const { return _samples->sizeY; }
    const Window& GetWindow() const { return _window; }
    int32_t GetDrawnIndexCount() const { return _drawnIndexCount; }
    int32_t GetIndicesUploaded() const { return _indicesUploaded; }
    const std::vector<uint32_t>& GetNewIndices() const { return _indices; }
    const std::vector<TerrainVertex>& GetNewVertices() const { return _vertices; }
    const std::string& GetBaseTextureName() const { return _baseName; }
    float GetDetailScale() const { return _detailScale; }
    // The pictures Draw binds for the ground and its detail layer.
    engine::Texture2D* GetBaseTexture() const { return _base; }
    engine::Texture2D* GetDetailTexture() const { return _detail; }

private:
    struct Job;
    struct Liveness {};

    void CompleteJob(Job& job);
    bool PrepareProgram();

    std::shared_ptr<Samples> _samples;
    std::vector<TerrainVertex> _vertices;
    std::vector<uint32_t> _indices;
    engine::Texture2D* _base = nullptr;
    engine::Texture2D* _snow = nullptr;
    engine::Texture2D* _detail = nullptr;
    engine::Texture2D* _rangeMax = nullptr;
    engine::Texture2D* _rangeMin = nullptr;
    float _detailScale = 0.0f;
    Window _window;
    int32_t _drawnIndexCount = 0;
    engine::GLProgram* _program = nullptr;
    struct Locations;
    std::unique_ptr<Locations> _locations;
    GLuint _drawnVertices = 0;
    GLuint _drawnIndices = 0;
    GLuint _fillingVertices = 0;
    GLuint _fillingIndices = 0;
    bool _uploadPending = false;
    int32_t _indicesUploaded = 0;
    int32_t _verticesUploaded = 0;
    bool _use = false;
    std::string _baseName;
    std::string _snowName;
    std::string _detailName;
    bool _programPrepared = false;
    bool _jobRunning = false;
    // Completions of jobs hold a weak reference: a terrain gone by then is
    // not touched.
    std::shared_ptr<Liveness> _alive;
};
