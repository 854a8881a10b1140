#include "game/world/Terrain.h"

#include "game/world/ViewCamera.h"

#include "tests/support/AllocationWatch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Vec3;

constexpr float kOrigin = -65400.0f;

// A terrain read from a "Terrain" element with heights from a function of
// the sample.
class TerrainTest : public ::testing::Test {
protected:
    void Load(const std::string& xml, int sizeX, int sizeY, const std::function<uint16_t(int, int)>& height)
    {
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        terrain.ReadXml(document.FirstChildElement("Terrain"));
        std::string bytes;
        for (int j = 0; j < sizeY; ++j) {
            for (int i = 0; i < sizeX; ++i) {
                const uint16_t h = height(i, j);
                bytes.push_back(static_cast<char>(h & 0xFF));
                bytes.push_back(static_cast<char>(h >> 8));
            }
        }
        ASSERT_TRUE(terrain.LoadHeights(folder.write("Terrain.mz", bytes)));
    }

    static std::string Element(int sizeX, int sizeY, const std::string& extra = "")
    {
        return "<Terrain Use=\"1\"><Size X=\"" + std::to_string(sizeX) + "\" Y=\"" + std::to_string(sizeY) + "\" "
               + extra + "/></Terrain>";
    }

    static float World(int sample, float offset = 0.0f) { return static_cast<float>(sample) * 200.0f + kOrigin + offset; }

    // The sample world's ground as it was when the rays' values below were
    // taken: 136 samples of 500, the two hills of its description summed as
    // tools/make-world-grid sums them, 1000 added, no sea.
    void LoadFormerSampleGround()
    {
        constexpr int kSamples = 136;
        constexpr double kCell = 500.0;
        Load(Element(kSamples, kSamples, "Cell=\"500\" DeltaHeight=\"1000\""), kSamples, kSamples, [](int i, int j) {
            const double x = kOrigin + static_cast<double>(i) * kCell;
            const double y = kOrigin + static_cast<double>(j) * kCell;
            double height = 0.0;
            height += 120.0 + 80.0 * std::sin(2.0 * M_PI * x / 4000.0) * std::cos(2.0 * M_PI * y / 5000.0);
            height += 0.0 + 40.0 * std::sin(2.0 * M_PI * x / 1500.0) * std::cos(2.0 * M_PI * y / 1700.0);
            return static_cast<uint16_t>(std::lround(std::fmin(std::fmax(height + 1000.0, 0.0), 65535.0)));
        });
    }

    engine::testing::TempDir folder;
    Terrain terrain;
};

TEST_F(TerrainTest, TheElementSetsScaleCellAndUse)
{
    tinyxml2::XMLDocument document;
    const struct {
        const char* xml;
        bool use;
        int32_t cell;
        float scale;
        int32_t delta;
    } cases[] = {
        {"<Terrain Use=\"0\"><Size X=\"4\" Y=\"4\" Cell=\"100\"/></Terrain>", false, 200, 1.0f, 0},
        {"<Terrain Use=\"1\"><Size X=\"4\" Y=\"4\" Cell=\"0\" HeightScale=\"0\"/></Terrain>", true, 200, 1.0f, 0},
        {"<Terrain Use=\"1\"><Size X=\"4\" Y=\"4\" Cell=\"50\" HeightScale=\"-2\" DeltaHeight=\"7\"/></Terrain>",
         true, 50, 1.0f, 7},
        {"<Terrain Use=\"1\"><Size X=\"4\" Y=\"4\" HeightScale=\"2.5\"/></Terrain>", true, 200, 2.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Terrain t;
        ASSERT_EQ(document.Parse(c.xml), tinyxml2::XML_SUCCESS);
        t.ReadXml(document.FirstChildElement("Terrain"));
        EXPECT_EQ(t.IsUsed(), c.use);
        EXPECT_EQ(t.GetCellSize(), c.cell);
        EXPECT_EQ(t.GetHeightScale(), c.scale);
        EXPECT_EQ(t.GetDeltaHeight(), c.delta);
        EXPECT_EQ(t.GetHeight(World(1, 10.0f), World(1, 5.0f)), 0.0f);
    }
    // More samples than a map of ours has: no ground, logged.
    engine::testing::LogCapture capture;
    Terrain huge;
    ASSERT_EQ(document.Parse(Element(65535, 2048).c_str()), tinyxml2::XML_SUCCESS);
    huge.ReadXml(document.FirstChildElement("Terrain"));
    EXPECT_FALSE(huge.IsUsed());
    EXPECT_EQ(capture.lines().size(), 1u);
    // Heights of an unused terrain are not read.
    EXPECT_FALSE(huge.LoadHeights(folder.write("x.mz", "1234")));
}

TEST_F(TerrainTest, AMapDeclaredHugeTakesMemoryOnlyForHeightsAFileHolds)
{
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(Element(8192, 8192, "DeltaHeight=\"3\"").c_str()), tinyxml2::XML_SUCCESS);
    {
        engine::testing::AllocationWatch watch(engine::testing::AllocationWatch::Scope::ThisThread);
        terrain.ReadXml(document.FirstChildElement("Terrain"));
        EXPECT_FALSE(terrain.LoadHeights(folder.write("Terrain.mz", std::string(4096, '\x01'))));
        EXPECT_LT(watch.largest(), 1u << 20);
    }
    ASSERT_TRUE(terrain.IsUsed());
    // Without heights every sample is 0.
    EXPECT_FLOAT_EQ(terrain.GetHeight(World(100, 10.0f), World(200, 20.0f)), -3.0f);
}

TEST_F(TerrainTest, FarCellsOfLargeCellsAreReachedWithoutOverflow)
{
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(Element(65535, 2, "Cell=\"100000\" DeltaHeight=\"5\"").c_str()),
              tinyxml2::XML_SUCCESS);
    terrain.ReadXml(document.FirstChildElement("Terrain"));
    ASSERT_TRUE(terrain.IsUsed());
    // Cell 30000 starts 3e9 units from the origin.
    EXPECT_FLOAT_EQ(terrain.GetHeight(3e9f, kOrigin + 10.0f), -5.0f);
}

TEST_F(TerrainTest, HeightsFollowTheRampAndAreZeroOnTheLastRowAndColumn)
{
    Load(Element(8, 6, "HeightScale=\"0.5\" DeltaHeight=\"10\""), 8, 6,
         [](int i, int j) { return static_cast<uint16_t>(10 + 40 * i + 20 * j); });
    const struct {
        float x;
        float y;
        float expected;
    } cases[] = {
        {World(0), World(0), 0.0f},
        {World(2, 100.0f), World(1, 50.0f), 62.5f},   // (40 × 2.5 + 20 × 1.25) / 2
        {World(6, 199.0f), World(4, 199.0f), 189.85f}, // the last full cell
        {World(7), World(1), 0.0f},                  // last column
        {World(1), World(5), 0.0f},                  // last row
        {World(0, -1.0f), World(1), 0.0f},           // left of the map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(terrain.GetHeight(c.x, c.y), c.expected, 0.01f);
    }
}

TEST_F(TerrainTest, ACellSplitsAlongItsDiagonalButChoosesByComparingDxWithDy)
{
    Load(Element(3, 3), 3, 3, [](int i, int j) { return static_cast<uint16_t>(i == 1 && j == 1 ? 100 : 0); });
    // dx > dy: the P00-P10-P01 plane, although the point lies beyond the
    // P10-P01 diagonal.
    EXPECT_FLOAT_EQ(terrain.GetHeight(World(0, 150.0f), World(0, 100.0f)), 0.0f);
    EXPECT_FLOAT_EQ(terrain.GetHeight(World(0, 100.0f), World(0, 150.0f)), 25.0f);
    EXPECT_FLOAT_EQ(terrain.GetHeight(World(0, 199.0f), World(0, 199.5f)), 99.25f);
}

TEST_F(TerrainTest, RaysFromAboveHitTheGroundAndFlatRaysEnd)
{
    // Flat ground at 1000 with a ramp beyond sample 40.
    Load(Element(64, 64, "DeltaHeight=\"30000\""), 64, 64,
         [](int i, int) { return static_cast<uint16_t>(31000 + (i > 40 ? 50 * (i - 40) : 0)); });
    const Vec3 start(World(10), World(10), 3000.0f);
    Vec3 direction(1.0f, 0.5f, -1.0f);
    direction.normalize();
    Vec3 hit(-1.0f, -1.0f, -1.0f);
    const float distance = terrain.IntersectRay(start, direction, hit);
    const float t = 2000.0f / -direction.z; // down to z = 1000
    const Vec3 expected = start + direction * t;
    EXPECT_NEAR(hit.x, expected.x, 1.0f);
    EXPECT_NEAR(hit.y, expected.y, 1.0f);
    EXPECT_NEAR(hit.z, 1000.0f, 1.0f);
    EXPECT_NEAR(distance, t, 1.0f);

    // On a slope the halving compares with the last sample's ground: the
    // hit lies within a step's worth of rise of the true point.
    const Vec3 slopeStart(World(45), World(10), 5000.0f);
    Vec3 down(-1.0f, 0.0f, -1.0f);
    down.normalize();
    ASSERT_GT(terrain.IntersectRay(slopeStart, down, hit), 0.0f);
    EXPECT_NEAR(hit.z, terrain.GetHeight(hit.x, hit.y), 25.0f);

    // Horizontal above the ground: it leaves the world and ends, no hit.
    Vec3 untouched(-1.0f, -1.0f, -1.0f);
    EXPECT_EQ(terrain.IntersectRay({World(1), World(1), 20000.0f}, {1.0f, 0.0f, 0.0f}, untouched), 0.0f);
    EXPECT_EQ(untouched.x, -1.0f);
    // From above the height band the ray marches from where it enters the
    // band; one that never enters misses.
    const Vec3 high(World(10), World(10), 45000.0f);
    Vec3 steep(0.05f, 0.1f, -1.0f);
    steep.normalize();
    const float fromHigh = terrain.IntersectRay(high, steep, hit);
    const float tHigh = 44000.0f / -steep.z;
    EXPECT_NEAR(fromHigh, tHigh, 1.0f);
    EXPECT_NEAR(hit.x, high.x + steep.x * tHigh, 1.0f);
    EXPECT_NEAR(hit.z, 1000.0f, 1.0f);
    for (const Vec3& away : {Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 0.6f, 0.8f)}) {
        EXPECT_EQ(terrain.IntersectRay(high, away, untouched), 0.0f);
        EXPECT_EQ(untouched.x, -1.0f);
    }
    // Below the band, upwards: it enters the band under the ground, which
    // it meets at once.
    Vec3 up(0.1f, 0.0f, 1.0f);
    up.normalize();
    ASSERT_GT(terrain.IntersectRay({World(10), World(10), -35000.0f}, up, hit), 0.0f);
    EXPECT_NEAR(hit.z, -30000.0f, 150.0f);
    // Entering the band only beyond the world's edge: no hit.
    Vec3 shallow(1.0f, 0.0f, -0.0005f);
    shallow.normalize();
    EXPECT_EQ(terrain.IntersectRay({World(10), World(10), 30100.0f}, shallow, untouched), 0.0f);
    EXPECT_EQ(untouched.x, -1.0f);
}

// The sample world's ground, read as world loading reads it.
class SampleTerrain : public ::testing::Test {
protected:
    void SetUp() override
    {
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.LoadFile("resources/worlds/Sample/World.xml"), tinyxml2::XML_SUCCESS);
        terrain.ReadXml(document.FirstChildElement("World")->FirstChildElement("Terrain"));
        ASSERT_TRUE(terrain.LoadHeights("resources/worlds/Sample/Terrain.mz"));
        ASSERT_EQ(terrain.GetDeltaHeight(), 1000);
    }

    Terrain terrain;
};

struct RayCase {
    Vec3 start;
    Vec3 direction;
    // What the march gave for a start inside the band before rays from
    // outside it were taken in: the distance and the hit, bit for bit (a
    // distance of 0 is a miss).
    float distance;
    Vec3 hit;
};

Vec3 Unit(float x, float y, float z)
{
    Vec3 v(x, y, z);
    v.normalize();
    return v;
}

TEST_F(TerrainTest, RaysStartingInsideTheBandGiveWhatTheyAlwaysGave)
{
    LoadFormerSampleGround();
    ASSERT_EQ(terrain.GetDeltaHeight(), 1000);
    const RayCase cases[] = {
        {{0.0f, 0.0f, 800.0f}, {0.0f, 0.0f, -1.0f}, 0x1.52ccccp+9f, {0x0p+0f, 0x0p+0f, 0x1.e99998p+6f}},
        {{-2000.0f, -3000.0f, 900.0f}, Unit(0.3f, 0.6f, -0.5f), 0x1.387ff8p+10f, {-0x1.83f288p+10f, -0x1.06f288p+11f, 0x1.31f6ep+7f}},
        {{1000.0f, 1500.0f, 999.0f}, Unit(0.0f, 1.0f, -0.2f), 0x1.3e5eb6p+12f, {0x1.f4p+9f, 0x1.95effcp+12f, 0x1.5dd02cp-28f}},
        {{500.0f, -500.0f, 300.0f}, Unit(1.0f, 1.0f, -0.05f), 0x1.0954b2p+13f, {0x1.96400cp+12f, 0x1.57c008p+12f, -0x1.4cd8cp-33f}},
        {{0.0f, 0.0f, 500.0f}, {1.0f, 0.0f, 0.0f}, 0x0p+0f, {-0x1p+0f, -0x1p+1f, -0x1.8p+1f}},
        {{0.0f, 0.0f, -500.0f}, {0.0f, 0.0f, 1.0f}, 0x0p+0f, {0x0p+0f, 0x0p+0f, -0x1.f4p+8f}},
        {{3000.0f, 3000.0f, 700.0f}, Unit(-0.2f, -0.9f, -0.4f), 0x1.b7ae96p+10f, {0x1.4b3ffcp+11f, 0x1.644008p+10f, 0x1.4fb5bp-29f}},
        {{-700.0f, 2200.0f, 650.0f}, Unit(0.7f, -0.1f, -0.7f), 0x1.789c8cp+9f, {-0x1.542ce4p+7f, 0x1.09898cp+11f, 0x1.e059c4p+6f}},
        {{0.0f, 0.0f, 900.0f}, Unit(0.2f, 0.0f, 1.0f), 0x0p+0f, {-0x1p+0f, -0x1p+1f, -0x1.8p+1f}},
        {{-60000.0f, -60000.0f, 600.0f}, Unit(-1.0f, -1.0f, -0.01f), 0x0p+0f, {-0x1p+0f, -0x1p+1f, -0x1.8p+1f}},
        {{20000.0f, -15000.0f, -999.0f}, Unit(-0.5f, 0.5f, 0.1f), 0x0p+0f, {0x1.388p+14f, -0x1.d4cp+13f, -0x1.f38p+9f}},
        {{4000.0f, -2500.0f, 350.0f}, Unit(-0.6f, 0.8f, -0.25f), 0x1.68c59cp+10f, {0x1.8afffcp+11f, -0x1.58fff8p+10f, -0x1.b0524ap-27f}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << " " << c.start.y << " " << c.start.z);
        Vec3 hit(-1.0f, -2.0f, -3.0f);
        EXPECT_EQ(terrain.IntersectRay(c.start, c.direction, hit), c.distance);
        EXPECT_EQ(hit.x, c.hit.x);
        EXPECT_EQ(hit.y, c.hit.y);
        EXPECT_EQ(hit.z, c.hit.z);
    }
}

// The ray of a click at the window's centre: from the eye of the default
// camera basis, placed behind a robot standing on the sample ground at the
// camera distance (the eye then lies above the height band), through the
// centre. It meets the ground at the first point along the ray where the
// ground reaches it, which a fine walk along the ray finds.
TEST_F(SampleTerrain, ACameraAt1500Or4000HitsTheGroundUnderTheWindowsCentre)
{
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    ViewCamera camera;
    camera.fieldOfView = 60.0f;
    camera.eye[1] = -200.0f;
    camera.eye[2] = 375.0f;
    camera.LookAt(origin);
    const Vec3 forward(camera.forward[0], camera.forward[1], camera.forward[2]);
    for (const float distance : {1500.0f, 4000.0f}) {
        for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {-2000.0f, 1500.0f}, {2500.0f, -1000.0f}, {-600.0f, -400.0f},
                                   {-2600.0f, 2000.0f}}) {
            SCOPED_TRACE(testing::Message() << distance << " over " << x << " " << y);
            const Vec3 robot(x, y, terrain.GetHeight(x, y));
            const Vec3 eye = robot - forward * distance;
            ASSERT_GT(eye.z, static_cast<float>(terrain.GetDeltaHeight()));
            camera.eye[0] = eye.x;
            camera.eye[1] = eye.y;
            camera.eye[2] = eye.z;
            Vec3 ground;
            ASSERT_TRUE(camera.ScreenToGround(1024, 768, 512, 384, robot.z, ground));
            Vec3 ray = ground - eye;
            ray.normalize();

            Vec3 hit;
            const float along = terrain.IntersectRay(eye, ray, hit);
            ASSERT_GT(along, 0.0f);
            float t = 0.0f;
            Vec3 first = eye;
            while (first.z > terrain.GetHeight(first.x, first.y) && t < 20000.0f) {
                t += 1.0f;
                first = eye + ray * t;
            }
            // The halving compares with the last sample's ground: on the
            // hills the hit stands off it by a part of a step's rise.
            EXPECT_NEAR(hit.z, terrain.GetHeight(hit.x, hit.y), 60.0f);
            EXPECT_NEAR(hit.x, first.x, 50.0f);
            EXPECT_NEAR(hit.y, first.y, 50.0f);
            EXPECT_NEAR(along, t, 60.0f);
        }
    }
}

TEST_F(TerrainTest, WithoutDeltaHeightNoRayHits)
{
    Load(Element(8, 8), 8, 8, [](int, int) { return uint16_t(0); });
    Vec3 hit;
    EXPECT_EQ(terrain.IntersectRay({World(2), World(2), 100.0f}, {0.0f, 0.0f, -1.0f}, hit), 0.0f);
}

TEST_F(TerrainTest, TheWindowShrinksAtTheMapsEdges)
{
    Load(Element(100, 50), 100, 50, [](int, int) { return uint16_t(0); });
    const Terrain::Window corner = terrain.ClipWindow(2, 3, 20);
    EXPECT_EQ(corner, (Terrain::Window{0, 0, 12, 13}));
    const Terrain::Window far = terrain.ClipWindow(95, 45, 20);
    EXPECT_EQ(far, (Terrain::Window{85, 35, 15, 15}));
    const Terrain::Window inside = terrain.ClipWindow(50, 25, 20);
    EXPECT_EQ(inside, (Terrain::Window{40, 15, 20, 20}));
    EXPECT_LE(terrain.ClipWindow(200, 25, 20).width, 0);
    // An empty window starts nothing.
    EXPECT_FALSE(terrain.RequestMesh(200, 25, 20));
}

TEST_F(TerrainTest, TheMeshIsOneStripWithTwoDegenerateLinksPerRowPair)
{
    Terrain::Samples samples;
    samples.sizeX = 512;
    samples.sizeY = 256;
    samples.deltaHeight = 5;
    samples.heightScale = 2.0f;
    samples.heights.assign(512u * 256u, 5);
    samples.heights[11 + 21 * 512] = 15;
    std::vector<TerrainVertex> vertices;
    std::vector<uint32_t> indices;
    Terrain::BuildMesh(samples, {10, 20, 3, 3}, vertices, indices);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 3, 1, 4, 2, 5, 5, 3, 3, 6, 4, 7, 5, 8}));
    ASSERT_EQ(vertices.size(), 9u);
    EXPECT_FLOAT_EQ(vertices[0].x, World(10));
    EXPECT_FLOAT_EQ(vertices[0].y, World(20));
    EXPECT_FLOAT_EQ(vertices[4].z, 20.0f);
    EXPECT_FLOAT_EQ(vertices[0].z, 0.0f);
    // 512 wide and 256 high: the column is divided by the row count.
    EXPECT_FLOAT_EQ(vertices[2].u, 12.0f / 256.0f);
    EXPECT_FLOAT_EQ(vertices[3].v, 21.0f / 512.0f);
    EXPECT_FLOAT_EQ(vertices[0].light, 1.0f);

    // One row: no strip.
    Terrain::BuildMesh(samples, {0, 0, 4, 1}, vertices, indices);
    EXPECT_TRUE(indices.empty());
    EXPECT_EQ(vertices.size(), 4u);
}

TEST(TerrainUpload, ASliceIsAThirtiethAndAtLeastOne)
{
    EXPECT_EQ(Terrain::UploadSlice(20), 1);
    EXPECT_EQ(Terrain::UploadSlice(29), 1);
    EXPECT_EQ(Terrain::UploadSlice(60), 2);
    EXPECT_EQ(Terrain::UploadSlice(6000), 200);
}

} // namespace
