/*
 * Holds a world's heightmap, answers height and ray queries on it, and draws a window of it around
 * the camera. ReadXml sets the sizes and textures, and LoadHeights fills the samples; both replace
 * the shared Samples rather than editing them, so a mesh job already running keeps the data it
 * started with. RequestMesh hands a job to the task pool, whose worker builds vertices and one
 * strip of indices; CompleteJob takes them back and sizes the filling buffers. UploadStep then
 * writes one slice per call until it swaps the filling pair with the drawn pair that Draw uses. A
 * new job is refused while a job runs or an upload is pending.
 */
#include "game/world/Terrain.h"

#include "game/model/PlayerContext.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/ToolkitClientHooks.h"
#include "game/render3d/ToolkitState.h"
#include "game/render3d/ToolkitTextures.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Log.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Used as the cell size when the Size element gives none or gives 0.
constexpr int32_t kDefaultCell = 200;
// The number of halvings IntersectRay makes of the segment where the march crossed the ground.
constexpr int kHalvings = 32;
// Flags handed to TextureGet for the base picture, for the snow and detail layers, and for the two
// weapon-range rings, in that order.
constexpr int32_t kBaseFlags = 161;
constexpr int32_t kLayerFlags = 33;
constexpr int32_t kRingFlags = 1;

// Reads an attribute as a base-10 integer; a null element, a missing attribute or text with no
// leading digits all give 0.
int32_t IntAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

// A null element or a missing attribute gives the empty string, never null.
std::string TextAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? text : "";
}

// The sample value a height stands for. Until a heights file fills them,
// every sample is 0.
float SampleHeight(const Terrain::Samples& s, int32_t i, int32_t j)
{
    // Row-major: sample (i, j) sits at i + j * sizeX; the callers here keep i and j inside the
    // map.
    const uint16_t h = s.heights.empty() ? 0 : s.heights[static_cast<size_t>(i) + static_cast<size_t>(j) * s.sizeX];
    // Example: a stored 1200 with deltaHeight 1000 and heightScale 0.5 gives (1200 - 1000) * 0.5 =
    // 100; stored values below deltaHeight give ground below 0.
    return static_cast<float>(static_cast<int32_t>(h) - s.deltaHeight) * s.heightScale;
}

} // namespace

// Attribute and uniform locations found once by PrepareProgram; -1 means the program has none by
// that name, and Draw sets no pointer for an attribute left at -1. The state block is retained
// here and released by the destructor.
struct Terrain::Locations {
    GLint position = -1;
    GLint texCoord = -1;
    GLint light = -1;
    GLint texture = -1;
    GLint detail = -1;
    GLint weaponMax = -1;
    GLint weaponMin = -1;
    GLint fogColor = -1;
    GLint snow = -1;
    GLint isSnow = -1;
    GLint uvScale = -1;
    GLint eye = -1;
    GLint camera = -1;
    GLint fogDistanceSquared = -1;
    GLint weaponRange = -1;
    engine::RenderState::StateBlock* state = nullptr;
};

// A mesh job owns what it reads and what it fills; the completion hands the
// vectors to the terrain if it still exists.
struct Terrain::Job {
    // Shared with the terrain at the time of the request; replacing the terrain's samples later
    // leaves these as they were.
    std::shared_ptr<Samples> samples;
    Window window;
    // These start as the terrain's own vectors, swapped in, so their capacity is reused from one
    // build to the next.
    std::vector<TerrainVertex> vertices;
    std::vector<uint32_t> indices;
};

// Samples start empty so the getters work before ReadXml, and the liveness token that jobs watch
// exists from the start.
Terrain::Terrain()
    : _samples(std::make_shared<Samples>())
    , _locations(std::make_unique<Locations>())
    , _alive(std::make_shared<Liveness>())
{
}

Terrain::~Terrain()
{
    // Dropped first, so a job completion that comes later finds its weak reference expired and
    // leaves this object alone.
    _alive.reset();
    // Both buffer pairs are freed; a name of 0 was never generated and is skipped.
    const GLuint buffers[] = {_drawnVertices, _drawnIndices, _fillingVertices, _fillingIndices};
    for (GLuint buffer : buffers) {
        if (buffer)
            engine::glcall::deleteBuffers(1, &buffer);
    }
    if (_locations->state)
        _locations->state->release();
}

void Terrain::ReadXml(const tinyxml2::XMLElement* element)
{
    // A null element or a Use of 0 returns here, leaving the samples, textures and window as they
    // were.
    _use = IntAttribute(element, "Use") != 0;
    if (!_use)
        return;
    // A new map: running jobs keep the old samples.
    auto samples = std::make_shared<Samples>();
    const tinyxml2::XMLElement* size = element->FirstChildElement("Size");
    samples->sizeX = static_cast<uint16_t>(IntAttribute(size, "X"));
    samples->sizeY = static_cast<uint16_t>(IntAttribute(size, "Y"));
    samples->cell = IntAttribute(size, "Cell");
    // A cell of 0 would divide by zero in GetHeight.
    if (samples->cell == 0)
        samples->cell = kDefaultCell;
    samples->deltaHeight = IntAttribute(size, "DeltaHeight");
    const char* scale = size ? size->Attribute("HeightScale") : nullptr;
    samples->heightScale = scale ? std::strtof(scale, nullptr) : 1.0f;
    // Written so that a NaN, zero or negative scale falls back to 1.
    if (!(samples->heightScale > 0.0f))
        samples->heightScale = 1.0f;

    _baseName = TextAttribute(element->FirstChildElement("Texture"), "Name");
    _snowName = TextAttribute(element->FirstChildElement("Texture_Snow"), "Name");
    const tinyxml2::XMLElement* detail = element->FirstChildElement("TextureDetail");
    _detailName = TextAttribute(detail, "Name");
    _detailScale = static_cast<float>(IntAttribute(detail, "Scale"));
    _base = TextureGet(_baseName, kBaseFlags);
    // Snow is looked up only in snow season; otherwise Draw tells the shader there is no snow.
    _snow = IsSnowSeasonOn() ? TextureGet(_snowName, kLayerFlags) : nullptr;
    _detail = TextureGet(_detailName, kLayerFlags);
    _rangeMax = TextureGet("game/range_max", kRingFlags);
    _rangeMin = TextureGet("game/range_min", kRingFlags);

    // In 64 bits, since two 16-bit sizes can multiply past 32 bits: 65535 x 65535 is about 4.3
    // billion, far above the 67,108,864 allowed.
    const uint64_t count = static_cast<uint64_t>(samples->sizeX) * samples->sizeY;
    if (count > kMaxSamples) {
        engine::log("Terrain: %u x %u samples refused; the world has no ground", samples->sizeX, samples->sizeY);
        // A refused map keeps the previous samples, but with _use false GetHeight returns 0, and
        // RequestMesh and Draw do nothing.
        _use = false;
        return;
    }
    // The heights are allocated once a file holds them all: a header alone
    // asks for no memory.
    _samples = std::move(samples);
    // A default window has width 0, so it differs from any window RequestMesh accepts, and the
    // next request builds.
    _window = Window();
}

bool Terrain::LoadHeights(const std::string& path)
{
    if (!_use)
        return false;
    FileBuffer file;
    if (!file.Load(path))
        return false;
    // The count is at most what ReadXml accepted, kMaxSamples, so the byte count fits the 32-bit
    // read below.
    const uint64_t count = static_cast<uint64_t>(_samples->sizeX) * _samples->sizeY;
    const uint64_t bytes = count * sizeof(uint16_t);
    // Checked before allocating, so a short file asks for no memory and changes nothing.
    if (bytes > file.GetRemaining())
        return false;
    std::vector<uint16_t> heights(static_cast<size_t>(count));
    if (!file.ReadBytes(heights.data(), static_cast<uint32_t>(bytes)))
        return false;
    // Running jobs keep the samples they read.
    auto samples = std::make_shared<Samples>(*_samples);
    samples->heights = std::move(heights);
    samples->lights.clear();
    _samples = std::move(samples);
    return true;
}

float Terrain::GetHeight(float x, float y) const
{
    const Samples& s = *_samples;
    if (!_use)
        return 0.0f;
    // Grid coordinates of the point; example with cell 200: x = -65000 gives fx = (-65000 + 65400)
    // / 200 = 2.
    const float fx = (x - kOrigin) / static_cast<float>(s.cell);
    const float fy = (y - kOrigin) / static_cast<float>(s.cell);
    // Written so that NaN falls outside.
    if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(s.sizeX - 1) && fy < static_cast<float>(s.sizeY - 1)))
        return 0.0f;
    // The bound sizeX - 1 keeps i + 1 and j + 1 inside the map; a map with a side of 1 or less
    // accepts no point.
    const int32_t i = static_cast<int32_t>(fx);
    const int32_t j = static_cast<int32_t>(fy);
    const float cell = static_cast<float>(s.cell);
    // In 64 bits: a large map of large cells passes 32 bits far from the
    // origin.
    const float dx = x - (static_cast<float>(static_cast<int64_t>(i) * s.cell) + kOrigin);
    const float dy = y - (static_cast<float>(static_cast<int64_t>(j) * s.cell) + kOrigin);
    const float h00 = SampleHeight(s, i, j);
    const float h10 = SampleHeight(s, i + 1, j);
    const float h01 = SampleHeight(s, i, j + 1);
    // Example with cell 200, dx 50, dy 20, h00 0, h10 100, h01 40: 0 + 100 * 50 / 200 + 40 * 20 /
    // 200 = 29.
    if (dx > dy)
        return h00 + (h10 - h00) * dx / cell + (h01 - h00) * dy / cell;
    const float h11 = SampleHeight(s, i + 1, j + 1);
    // Example with cell 200, dx 20, dy 50, h11 60, h01 40, h10 100: 60 + (40 - 60) * 180 / 200 +
    // (100 - 60) * 150 / 200 = 60 - 18 + 30 = 72.
    return h11 + (h01 - h11) * (cell - dx) / cell + (h10 - h11) * (cell - dy) / cell;
}

float Terrain::IntersectRay(const engine::Vec3& start, const engine::Vec3& direction, engine::Vec3& hit) const
{
    // Integer division of the cell: a cell of 200 moves the march 100 times the direction per
    // step.
    const float step = static_cast<float>(_samples->cell / 2);
    // The band is the open interval (-deltaHeight, deltaHeight); a deltaHeight of 0 leaves it
    // empty, and every ray misses.
    const float band = static_cast<float>(_samples->deltaHeight);
    const auto inBand = [band](float z) { return -band < z && z < band; };
    const auto inRange = [](const engine::Vec3& p) {
        return std::fabs(p.x) <= kRayLimit && std::fabs(p.y) <= kRayLimit;
    };
    // A ray from above the band (or below it) marches from where it enters
    // the band, so that ground seen from a high camera can be hit; one that
    // never enters misses.
    engine::Vec3 entry = start;
    if (!inBand(start.z)) {
        const float edge = start.z > 0.0f ? band : -band;
        // A horizontal ray divides by 0 and gets an infinite or NaN distance, and a ray heading
        // away from the band gets a negative one; the test below refuses all of these.
        const float along = (edge - start.z) / direction.z;
        if (!(along >= 0.0f) || !std::isfinite(along))
            return 0.0f;
        entry = start + direction * along;
        if (!inRange(entry))
            return 0.0f;
    }
    engine::Vec3 previous = entry;
    engine::Vec3 current = entry + direction * step;
    float ground = GetHeight(current.x, current.y);
    // Steps while the point is above the ground and still inside the band; leaving the world's
    // range on the way ends in a miss.
    while (ground < current.z && inBand(current.z)) {
        if (!inRange(current))
            return 0.0f;
        previous = current;
        current = current + direction * step;
        ground = GetHeight(current.x, current.y);
    }
    // The ray left the band without meeting the ground.
    if (!inBand(current.z))
        return 0.0f;
    engine::Vec3 nearEnd = previous;
    engine::Vec3 farEnd = current;
    engine::Vec3 middle = current;
    // Each of the kHalvings steps halves the segment, comparing its middle with the ground height
    // found at the last marched point.
    for (int k = 0; k < kHalvings; ++k) {
        middle = (nearEnd + farEnd) * 0.5f;
        if (ground > middle.z)
            farEnd = middle;
        else
            nearEnd = middle;
    }
    hit = middle;
    const engine::Vec3 offset = middle - start;
    // The distance is measured from the ray's start, not from where it entered the band.
    return std::sqrt(offset.dot(offset));
}

Terrain::Window Terrain::ClipWindow(int32_t centreX, int32_t centreY, int32_t size) const
{
    // Example with size 64 on a 100-sample side: centre 10 gives first -22, which is cut to first
    // 0 and extent 42; centre 90 gives first 58, and the extent is cut to 42. A centre far outside
    // the map leaves an extent of 0 or less.
    const auto clip = [size](int32_t centre, int32_t samples, int32_t& first, int32_t& extent) {
        first = centre - size / 2;
        extent = size;
        if (first < 0) {
            extent += first;
            first = 0;
        }
        if (first + extent > samples)
            extent = samples - first;
    };
    Window window;
    clip(centreX, _samples->sizeX, window.x0, window.width);
    clip(centreY, _samples->sizeY, window.y0, window.height);
    return window;
}

bool Terrain::RequestMesh(int32_t centreX, int32_t centreY, int32_t size)
{
    // Only one job or upload at a time: the shared vectors and the filling buffers belong to
    // whichever one is in flight.
    if (!_use || _uploadPending || _jobRunning)
        return false;
    const Window window = ClipWindow(centreX, centreY, size);
    // An unchanged window is not rebuilt, because the drawn mesh already covers it.
    if (window.width <= 0 || window.height <= 0 || window == _window)
        return false;
    _window = window;
    _jobRunning = true;
    auto job = std::make_shared<Job>();
    job->samples = _samples;
    job->window = window;
    // The vectors' memory goes with the job and comes back with it.
    job->vertices.swap(_vertices);
    job->indices.swap(_indices);
    // The completion checks this before touching the terrain, so a terrain destroyed in the
    // meantime is left alone.
    std::weak_ptr<Liveness> alive = _alive;
    // The last function builds on the task pool's worker; the first one then takes the job back
    // through CompleteJob.
    engine::AsyncTaskPool::getInstance()->enqueueTask(
        engine::AsyncTaskPool::TASK_OTHER,
        [this, job, alive](void*) {
            if (alive.lock())
                CompleteJob(*job);
        },
        nullptr,
        [job] {
            Samples& samples = *job->samples;
            // Lights default to 1 for every sample, once per samples object; LoadHeights clears
            // them for new heights.
            if (samples.lights.empty())
                samples.lights.assign(samples.heights.size(), 1.0f);
            BuildMesh(samples, job->window, job->vertices, job->indices);
        });
    return true;
}

void Terrain::BuildMesh(const Samples& s, const Window& w, std::vector<TerrainVertex>& vertices,
                        std::vector<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    const float cell = static_cast<float>(s.cell);
    // One vertex per sample of the window, row by row, so sample (x, y) lands at index (x - x0) +
    // (y - y0) * width.
    for (int32_t y = w.y0; y < w.y0 + w.height; ++y) {
        for (int32_t x = w.x0; x < w.x0 + w.width; ++x) {
            const size_t at = static_cast<size_t>(x) + static_cast<size_t>(y) * s.sizeX;
            // The column is divided by the row count and the row by the column
            // count, as the maps are made.
            vertices.push_back({static_cast<float>(x) * cell + kOrigin, static_cast<float>(y) * cell + kOrigin,
                                SampleHeight(s, x, y), static_cast<float>(x) / static_cast<float>(s.sizeY),
                                static_cast<float>(y) / static_cast<float>(s.sizeX),
                                at < s.lights.size() ? s.lights[at] : 1.0f});
        }
    }
    const uint32_t width = static_cast<uint32_t>(w.width);
    // Each pair of rows becomes one run that alternates between the upper and the lower row; with
    // width 3, rows 0 and 1 give 0,3,1,4,2,5. A window one row high gives no indices.
    for (int32_t r = 0; r + 1 < w.height; ++r) {
        const uint32_t row = width * static_cast<uint32_t>(r);
        for (uint32_t c = 0; c < width; ++c) {
            indices.push_back(c + row);
            indices.push_back(c + row + width);
        }
        // Between runs, repeating the last index and then the next run's first index joins the
        // runs into one strip: after 5 come 5 and 3, then 3,6,4,7,5,8.
        if (r + 2 < w.height) {
            indices.push_back(indices.back());
            indices.push_back(row + width);
        }
    }
}

void Terrain::CompleteJob(Job& job)
{
    _jobRunning = false;
    // Takes back the built vectors; the job keeps the empty ones it was given at the request.
    _vertices.swap(job.vertices);
    _indices.swap(job.indices);
    // Generates a buffer on first use and sizes it with no data, for UploadStep to fill; an empty
    // mesh leaves the buffer as it was.
    const auto allocate = [](GLuint& buffer, GLenum target, size_t bytes) {
        if (bytes == 0)
            return;
        if (!buffer)
            engine::glcall::genBuffers(1, &buffer);
        engine::glcall::bindBuffer(target, buffer);
        engine::glcall::bufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        engine::glcall::bindBuffer(target, 0);
    };
    allocate(_fillingIndices, GL_ELEMENT_ARRAY_BUFFER, _indices.size() * sizeof(uint32_t));
    allocate(_fillingVertices, GL_ARRAY_BUFFER, _vertices.size() * sizeof(TerrainVertex));
    _uploadPending = true;
}

void Terrain::UploadStep()
{
    if (!_uploadPending)
        return;
    const int32_t indexCount = static_cast<int32_t>(_indices.size());
    const int32_t vertexCount = static_cast<int32_t>(_vertices.size());
    // All indices go first, then all vertices, one slice per call: 3000 indices go up in slices of
    // 100 over 30 calls, and fewer than 30 go up one per call. The call after the last slice makes
    // the swap.
    if (_indicesUploaded < indexCount) {
        const int32_t slice = std::min(UploadSlice(indexCount), indexCount - _indicesUploaded);
        engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _fillingIndices);
        engine::glcall::bufferSubData(GL_ELEMENT_ARRAY_BUFFER, _indicesUploaded * sizeof(uint32_t),
                                      slice * sizeof(uint32_t), _indices.data() + _indicesUploaded);
        _indicesUploaded += slice;
    } else if (_verticesUploaded < vertexCount) {
        const int32_t slice = std::min(UploadSlice(vertexCount), vertexCount - _verticesUploaded);
        engine::glcall::bindBuffer(GL_ARRAY_BUFFER, _fillingVertices);
        engine::glcall::bufferSubData(GL_ARRAY_BUFFER, _verticesUploaded * sizeof(TerrainVertex),
                                      slice * sizeof(TerrainVertex), _vertices.data() + _verticesUploaded);
        _verticesUploaded += slice;
    } else {
        // The drawn pair becomes the filling pair for the next upload and keeps its buffer names.
        _drawnIndexCount = indexCount;
        _indices.clear();
        _vertices.clear();
        _uploadPending = false;
        _indicesUploaded = 0;
        _verticesUploaded = 0;
        std::swap(_fillingVertices, _drawnVertices);
        std::swap(_fillingIndices, _drawnIndices);
    }
    // Both targets are left unbound after every call, whichever branch ran.
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool Terrain::PrepareProgram()
{
    // The lookup is done only once: a missing program is not searched for again, and Draw stays
    // off.
    if (_programPrepared)
        return _program != nullptr;
    _programPrepared = true;
    _program = engine::GLProgramCache::getInstance()->getGLProgram("ShaderTerrain");
    if (!_program) {
        engine::log("Terrain: no program ShaderTerrain");
        return false;
    }
    Locations& l = *_locations;
    l.position = _program->getAttribLocation("a_position");
    l.texCoord = _program->getAttribLocation("a_texCoord");
    l.light = _program->getAttribLocation("a_light");
    l.texture = _program->getUniformLocation("u_texture");
    l.detail = _program->getUniformLocation("u_detail");
    l.weaponMax = _program->getUniformLocation("u_weapon_max");
    l.weaponMin = _program->getUniformLocation("u_weapon_min");
    l.fogColor = _program->getUniformLocation("u_fog_color");
    l.snow = _program->getUniformLocation("u_snow");
    l.isSnow = _program->getUniformLocation("u_is_snow");
    l.uvScale = _program->getUniformLocation("u_uv_scale");
    l.eye = _program->getUniformLocation("u_eye");
    l.camera = _program->getUniformLocation("u_camera");
    l.fogDistanceSquared = _program->getUniformLocation("u_fog_distance_squared");
    l.weaponRange = _program->getUniformLocation("u_weapon_range");
    l.state = engine::RenderState::StateBlock::create();
    // Retained so that the destructor's release balances it.
    l.state->retain();
    // Opaque, depth-tested, depth-writing ground with front faces culled; the block is bound at
    // the start of each Draw.
    l.state->setBlend(false);
    l.state->setBlendSrc(GL_ONE);
    l.state->setBlendDst(GL_ZERO);
    l.state->setDepthTest(true);
    l.state->setDepthWrite(true);
    l.state->setCullFace(true);
    l.state->setCullFaceSide(GL_FRONT);
    return true;
}

void Terrain::Draw(const FrameParams& params)
{
    // Nothing is drawn until a first upload has swapped in a mesh that has indices.
    if (!_use || _drawnIndexCount <= 0 || !_drawnVertices || !_drawnIndices || !PrepareProgram())
        return;
    const Locations& l = *_locations;
    Toolkit().frame = params;
    l.state->bind();
    engine::GL::useProgram(_program->getProgram());
    // Through the state cache: arrays switched behind its back stay off for
    // the models drawn after the ground.
    uint32_t attributes = 0;
    // One bit per found attribute location: locations 0, 1 and 2 give the mask 7.
    for (GLint attribute : {l.position, l.texCoord, l.light}) {
        if (attribute >= 0)
            attributes |= 1u << static_cast<uint32_t>(attribute);
    }
    engine::GL::enableVertexAttribs(attributes);
    // The model matrix is the identity: the model-view is the view.
    engine::Mat4 modelView;
    std::memcpy(modelView.m, params.view, sizeof(modelView.m));
    _program->setUniformsForBuiltins(modelView);

    GLuint unit = 0;
    engine::GL::bindTexture2DN(unit, _base ? _base->getName() : 0);
    _program->setUniformLocationWith1i(l.texture, 0);
    // Texture units are handed out in order: the base is on 0; with snow, the detail is on 2, and
    // without it, on 1; the ring textures take the next two.
    if (_snow) {
        engine::GL::bindTexture2DN(++unit, _snow->getName());
        _program->setUniformLocationWith1i(l.isSnow, 1);
        _program->setUniformLocationWith1i(l.snow, static_cast<GLint>(unit));
    } else {
        _program->setUniformLocationWith1i(l.isSnow, 0);
        _program->setUniformLocationWith1i(l.snow, 0);
    }
    engine::GL::bindTexture2DN(++unit, _detail ? _detail->getName() : 0);
    _program->setUniformLocationWith1i(l.detail, static_cast<GLint>(unit));
    float ranges[4];
    if (ToolkitWeaponRanges(ranges)) {
        engine::GL::bindTexture2DN(++unit, _rangeMax ? _rangeMax->getName() : 0);
        _program->setUniformLocationWith1i(l.weaponMax, static_cast<GLint>(unit));
        engine::GL::bindTexture2DN(++unit, _rangeMin ? _rangeMin->getName() : 0);
        _program->setUniformLocationWith1i(l.weaponMin, static_cast<GLint>(unit));
    } else {
        _program->setUniformLocationWith1i(l.weaponMax, 0);
        _program->setUniformLocationWith1i(l.weaponMin, 0);
    }
    _program->setUniformLocationWith4f(l.weaponRange, ranges[0], ranges[1], ranges[2], ranges[3]);
    _program->setUniformLocationWith1f(l.uvScale, _detailScale);
    _program->setUniformLocationWith3f(l.fogColor, params.fogColor[0], params.fogColor[1], params.fogColor[2]);
    // Both fog distances are passed squared: a start of 100 and an end of 500 give 10000 and
    // 250000.
    _program->setUniformLocationWith2f(l.fogDistanceSquared, params.fogStart * params.fogStart,
                                       params.fogEnd * params.fogEnd);
    // The camera array holds six floats: the first three go to u_eye and the last three to
    // u_camera.
    _program->setUniformLocationWith3f(l.eye, params.camera[0], params.camera[1], params.camera[2]);
    _program->setUniformLocationWith3f(l.camera, params.camera[3], params.camera[4], params.camera[5]);

    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, _drawnVertices);
    engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _drawnIndices);
    const GLsizei stride = sizeof(TerrainVertex);
    // Offsets follow TerrainVertex: three floats of position at 0, two texture coordinates at 12
    // and the light at 20, in a 24-byte stride.
    if (l.position >= 0)
        engine::glcall::vertexAttribPointer(static_cast<GLuint>(l.position), 3, GL_FLOAT, GL_FALSE, stride,
                                            reinterpret_cast<const void*>(0));
    if (l.texCoord >= 0)
        engine::glcall::vertexAttribPointer(static_cast<GLuint>(l.texCoord), 2, GL_FLOAT, GL_FALSE, stride,
                                            reinterpret_cast<const void*>(12));
    if (l.light >= 0)
        engine::glcall::vertexAttribPointer(static_cast<GLuint>(l.light), 1, GL_FLOAT, GL_FALSE, stride,
                                            reinterpret_cast<const void*>(20));
    engine::glcall::drawElements(GL_TRIANGLE_STRIP, _drawnIndexCount, GL_UNSIGNED_INT, nullptr);
    if (engine::Renderer* renderer = GetRendererCached()) {
        renderer->addDrawnBatches(1);
        // The index count is what gets reported as vertices drawn.
        renderer->addDrawnVertices(_drawnIndexCount);
    }
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    engine::GL::useProgram(0);
    // Clears the attribute mask through the state cache for whatever is drawn next.
    engine::GL::enableVertexAttribs(0);
}
