// Labels drawn the whole way a frame draws them (the scene's camera pass:
// visit, layout when dirty, commands, the renderer, GL), in turns with a raw
// GL batch of the same quads, placed on the screen and uploaded in one
// buffer: 200 TrueType labels interleaved with sprites, and 500 labels whose
// text changes every frame (a new layout and new glyph quads each time; the
// raw side draws the quads of the engine's last layout, in one call).
// Prints min / median / max of the engine / raw ratio over the runs (target:
// within 1.3x). Run under Xvfb or on a display.
//
// A label, a sprite, a label, ...: the renderer draws commands in scene
// order, so every label and every sprite is a draw of its own, each with
// another program and texture. The raw batch draws them in that order too,
// which is the fewest calls that give the same picture (checked at the
// start). For scale, the engine is also measured against the glyphs in one
// call and the sprites in a second, a different picture where labels and
// sprites overlap: that ratio is the price of the order, not of the engine.

#include "bench/FrameRuns.h"
#include "bench/PairReporter.h"
#include "bench/RawQuadBatch.h"
#include "bench/SceneWindow.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/TTFConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kInterleavedLabels = 200;
constexpr int kChangingLabels = 500;
// Room for every glyph and sprite quad of either layer.
constexpr int kRawQuads = 8192;
constexpr int kSpriteSide = 16;
constexpr int kFontSize = 14;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A plain node that holds one benchmark's content.
class Group : public Node {
public:
    static Group* create()
    {
        auto* group = new Group;
        group->init();
        group->autorelease();
        return group;
    }
};

// A TrueType label, as Label::createWithTTF makes it, that hands out its
// glyph quads and what it draws them with for the raw batch.
class GlyphLabel : public Label {
public:
    static GlyphLabel* create(const std::string& text)
    {
        auto* label = new GlyphLabel;
        if (!label->setTTFConfig(TTFConfig(kFont, kFontSize, GlyphCollection::DYNAMIC))) {
            delete label;
            return nullptr;
        }
        label->setDimensions(0.0f, 0.0f);
        label->setString(text);
        label->autorelease();
        return label;
    }

    // The glyph quads of the last layout, as the screen shows them.
    void appendPlacedGlyphs(std::vector<V3F_C4B_T2F_Quad>* placed) const
    {
        const Mat4 toWorld = getNodeToWorldTransform();
        for (SpriteBatchNode* batch : _batchNodes) {
            TextureAtlas* atlas = batch->getTextureAtlas();
            appendPlacedQuads(toWorld, atlas->getQuads(), atlas->getTotalQuads(), placed);
        }
    }

    // The texture of the first glyph page; null before the first layout.
    Texture2D* page() const
    {
        return _batchNodes.empty() ? nullptr : _batchNodes.front()->getTextureAtlas()->getTexture();
    }
};

// Quads of one label or one sprite in a buffer of a whole layer.
struct QuadRun {
    int first = 0;
    int count = 0;
    bool glyphs = false;
};

struct Bench {
    SceneWindow window;
    Group* interleaved = nullptr;
    Group* changing = nullptr;
    Texture2D* texture = nullptr;
    std::vector<GlyphLabel*> interleavedLabels;
    std::vector<Sprite*> interleavedSprites;
    std::vector<GlyphLabel*> changingLabels;
    // What the raw batch draws, placed once for the still layer and after
    // every engine frame for the changing one.
    std::vector<V3F_C4B_T2F_Quad> interleavedGlyphs;
    std::vector<V3F_C4B_T2F_Quad> interleavedSpriteQuads;
    std::vector<V3F_C4B_T2F_Quad> changingGlyphs;
    // The still layer's quads in scene order and its runs: a label's glyphs,
    // then its sprite's quad, ...
    std::vector<V3F_C4B_T2F_Quad> interleavedInOrder;
    std::vector<QuadRun> interleavedRuns;
    RawQuadBatch raw;
    std::string error;
};

Bench& bench()
{
    static Bench b;
    return b;
}

GlyphLabel* makeLabel(const std::string& text)
{
    GlyphLabel* label = GlyphLabel::create(text);
    if (!label)
        bench().error = std::string("cannot load ") + kFont;
    return label;
}

bool setUp()
{
    Bench& b = bench();
    if (!b.window.open("bench_labels", kWidth, kHeight, &b.error))
        return false;

    std::vector<uint8_t> texels(static_cast<size_t>(kSpriteSide) * kSpriteSide * 4, 200);
    b.texture = new Texture2D;
    if (!b.texture->initWithData(texels.data(), static_cast<int>(texels.size()), PixelFormat::RGBA8888, kSpriteSide,
                                 kSpriteSide, Size(kSpriteSide, kSpriteSide))) {
        b.error = "no texture";
        return false;
    }

    // A label, a sprite, a label, ...: the labels' commands cut the sprites
    // into short batches, as dialogs of text and pictures do.
    b.interleaved = Group::create();
    b.interleaved->retain();
    for (int i = 0; i < kInterleavedLabels; ++i) {
        const float x = static_cast<float>(40 + (i * 37) % (kWidth - 80));
        const float y = static_cast<float>(10 + (i * 23) % (kHeight - 20));
        GlyphLabel* label = makeLabel("Label " + std::to_string(i));
        if (!label)
            return false;
        label->setPosition(x, y);
        b.interleaved->addChild(label);
        b.interleavedLabels.push_back(label);
        Sprite* sprite = Sprite::createWithTexture(b.texture);
        sprite->setPosition(x + 30.0f, y);
        b.interleaved->addChild(sprite);
        b.interleavedSprites.push_back(sprite);
    }

    b.changing = Group::create();
    b.changing->retain();
    for (int i = 0; i < kChangingLabels; ++i) {
        GlyphLabel* label = makeLabel("0");
        if (!label)
            return false;
        label->setPosition(static_cast<float>(30 + (i * 41) % (kWidth - 60)),
                           static_cast<float>(10 + (i * 17) % (kHeight - 20)));
        b.changing->addChild(label);
        b.changingLabels.push_back(label);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();

    b.raw.init(kRawQuads);
    return true;
}

void tearDown()
{
    Bench& b = bench();
    b.raw.release();
    if (b.window.scene)
        b.window.scene->removeAllChildren();
    safeRelease(b.interleaved);
    safeRelease(b.changing);
    safeRelease(b.window.scene);
    safeRelease(b.texture);
    if (b.window.director) {
        b.window.director->end();
        b.window.director->mainLoop();
    }
    safeRelease(b.window.view);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Shows one layer in the running scene.
void show(Group* layer)
{
    Scene* scene = bench().window.scene;
    if (layer->getParent() == scene)
        return;
    scene->removeAllChildren();
    scene->addChild(layer);
}

void placeGlyphs(const std::vector<GlyphLabel*>& labels, std::vector<V3F_C4B_T2F_Quad>* placed)
{
    placed->clear();
    for (const GlyphLabel* label : labels)
        label->appendPlacedGlyphs(placed);
}

GLProgram* programOf(const Node* node)
{
    return node->getGLProgramState()->getGLProgram();
}

// The text colour and glyph page all labels share, for their program in use.
void setGlyphInputs(const GlyphLabel* label)
{
    GLProgram* program = programOf(label);
    const Color4B& color = label->getTextColor();
    program->setUniformLocationWith4f(program->getUniformLocation("u_textColor"), color.r / 255.0f,
                                      color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    GL::bindTexture2D(label->page() ? label->page()->getName() : 0);
}

// The glyphs in one call with the labels' own program, texture, blending and
// text colour, then the sprites' quads in another.
void rawFrame(const std::vector<GlyphLabel*>& labels, const std::vector<V3F_C4B_T2F_Quad>& glyphs,
              const std::vector<Sprite*>& sprites, const std::vector<V3F_C4B_T2F_Quad>& spriteQuads)
{
    Bench& b = bench();
    b.window.director->getRenderer()->clear();
    const GlyphLabel* label = labels.front();
    b.raw.begin(programOf(label), label->getBlendFunc(), glyphs);
    setGlyphInputs(label);
    b.raw.draw(0, static_cast<int>(glyphs.size()));
    if (!spriteQuads.empty()) {
        b.raw.begin(programOf(sprites.front()), sprites.front()->getBlendFunc(), spriteQuads);
        GL::bindTexture2D(b.texture->getName());
        b.raw.draw(0, static_cast<int>(spriteQuads.size()));
    }
    b.raw.end();
}

// The still layer uploaded once and drawn run by run in scene order.
void rawInOrderFrame()
{
    Bench& b = bench();
    b.window.director->getRenderer()->clear();
    const GlyphLabel* label = b.interleavedLabels.front();
    const Sprite* sprite = b.interleavedSprites.front();
    b.raw.begin(programOf(label), label->getBlendFunc(), b.interleavedInOrder);
    for (const QuadRun& run : b.interleavedRuns) {
        if (run.glyphs) {
            b.raw.use(programOf(label), label->getBlendFunc());
            setGlyphInputs(label);
        } else {
            b.raw.use(programOf(sprite), sprite->getBlendFunc());
            GL::bindTexture2D(b.texture->getName());
        }
        b.raw.draw(run.first, run.count);
    }
    b.raw.end();
}

// Places the still layer's quads for both raw frames; its labels must have
// been laid out by a frame.
void placeInterleaved()
{
    Bench& b = bench();
    placeGlyphs(b.interleavedLabels, &b.interleavedGlyphs);
    b.interleavedSpriteQuads.clear();
    b.interleavedInOrder.clear();
    b.interleavedRuns.clear();
    for (size_t i = 0; i < b.interleavedLabels.size(); ++i) {
        const Sprite* sprite = b.interleavedSprites[i];
        appendPlacedQuads(sprite->getNodeToWorldTransform(), &sprite->getQuad(), 1, &b.interleavedSpriteQuads);
        const auto glyphsStart = static_cast<int>(b.interleavedInOrder.size());
        b.interleavedLabels[i]->appendPlacedGlyphs(&b.interleavedInOrder);
        const auto spriteStart = static_cast<int>(b.interleavedInOrder.size());
        appendPlacedQuads(sprite->getNodeToWorldTransform(), &sprite->getQuad(), 1, &b.interleavedInOrder);
        b.interleavedRuns.push_back({glyphsStart, spriteStart - glyphsStart, true});
        b.interleavedRuns.push_back({spriteStart, 1, false});
    }
}

void rawTwoCallFrame()
{
    Bench& b = bench();
    rawFrame(b.interleavedLabels, b.interleavedGlyphs, b.interleavedSprites, b.interleavedSpriteQuads);
}

// The in-order raw batch must draw the engine's very picture.
bool sameInterleavedPictures()
{
    Bench& b = bench();
    show(b.interleaved);
    b.window.drawFrame();
    placeInterleaved();
    const std::vector<uint8_t> engine = b.window.pixels();
    rawInOrderFrame();
    return engine == b.window.pixels();
}

// Score-like texts: new digits every frame, now and then a longer one.
void setChangingTexts()
{
    static int frame = 0;
    ++frame;
    const std::vector<GlyphLabel*>& labels = bench().changingLabels;
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->setString(std::to_string((frame * 7 + static_cast<int>(i) * 13) % 100000));
}

void BM_LabelsAmongSprites(benchmark::State& state)
{
    Bench& b = bench();
    if (b.error.empty())
        show(b.interleaved);
    runFramePairs(state, b.error, [&b] { b.window.drawFrame(); }, rawInOrderFrame);
}

void BM_LabelsAmongSpritesAgainstTwoCalls(benchmark::State& state)
{
    Bench& b = bench();
    if (b.error.empty())
        show(b.interleaved);
    runFramePairs(state, b.error, [&b] { b.window.drawFrame(); }, rawTwoCallFrame);
}

void BM_LabelsChangingText(benchmark::State& state)
{
    Bench& b = bench();
    if (b.error.empty())
        show(b.changing);
    runFrameSides(
        state, b.error,
        [&b] {
            return timeFrame([&b] {
                setChangingTexts();
                b.window.drawFrame();
            });
        },
        [&b] {
            // The quads of the engine's last layout, placed outside the time.
            placeGlyphs(b.changingLabels, &b.changingGlyphs);
            return timeFrame([&b] { rawFrame(b.changingLabels, b.changingGlyphs, {}, {}); });
        });
}

BENCHMARK(BM_LabelsAmongSprites)->Apply(pairArgs);
BENCHMARK(BM_LabelsAmongSpritesAgainstTwoCalls)->Apply(pairArgs);
BENCHMARK(BM_LabelsChangingText)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!setUp())
        std::fprintf(stderr, "bench_labels: %s\n", bench().error.c_str());
    if (bench().error.empty() && !sameInterleavedPictures())
        std::fprintf(stderr, "bench_labels: the engine and the raw batch in scene order draw different pictures\n");

    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printLoad();
    reporter.printRatio("200 labels among 200 sprites", "BM_LabelsAmongSprites", "engine / raw batch in scene order",
                        "engine", "raw batch");
    reporter.printRatio("200 labels among 200 sprites", "BM_LabelsAmongSpritesAgainstTwoCalls",
                        "engine / glyphs and sprites in two calls", "engine", "two calls");
    reporter.printRatio("500 labels changing their text", "BM_LabelsChangingText", "engine / raw batch", "engine",
                        "raw batch");
    benchmark::Shutdown();
    tearDown();
    return 0;
}
