// Glyphs per second of the TrueType font's three renderings (plain coverage,
// outline blended with the glyph, signed distance field), each written into
// a page buffer as the font atlas does, next to FreeType's own loop on the
// same glyphs: load and render; load, stroke and render the border; load and
// render a distance field with FreeType's "sdf" renderer (from the outline)
// and its "bsdf" renderer (from the rendered bitmap), spread 3 like ours.
// Each pass over the glyphs of ours runs in turns with one of FreeType's;
// prints min / median / max over the runs of ours / FreeType in glyphs per
// second at the end (target: at least 0.9x for plain and outlined glyphs).
//
// Uses DejaVu Sans (fonts-dejavu-core).

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "engine/2d/FontFreeType.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_STROKER_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace engine;

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kOutline = 2;
constexpr FT_Int kSpread = FontFreeType::DistanceMapSpread;
constexpr int kPageSide = 512;

// The printable ASCII letters and the Latin-1 letters after them: what a
// label's text is made of.
const std::vector<unsigned long>& glyphCodes()
{
    static const std::vector<unsigned long> codes = [] {
        std::vector<unsigned long> c;
        for (unsigned long ch = 0x21; ch <= 0x7E; ++ch)
            c.push_back(ch);
        for (unsigned long ch = 0xC0; ch <= 0xFF; ++ch)
            c.push_back(ch);
        return c;
    }();
    return codes;
}

struct FontReleaser {
    FontFreeType* font;
    ~FontReleaser()
    {
        if (font)
            font->release();
    }
};

// FreeType alone, with its own library and face.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;

    explicit Face(int size)
    {
        if (FT_Init_FreeType(&library) != 0)
            return;
        FT_Property_Set(library, "sdf", "spread", &kSpread);
        FT_Property_Set(library, "bsdf", "spread", &kSpread);
        if (FT_New_Face(library, kFontPath, 0, &face) != 0) {
            face = nullptr;
            return;
        }
        FT_Set_Char_Size(face, size * 64, size * 64, 72, 72);
        FT_Stroker_New(library, &stroker);
        FT_Stroker_Set(stroker, kOutline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    ~Face()
    {
        if (stroker)
            FT_Stroker_Done(stroker);
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Ours (the glyph image and its copy into a page, as the font atlas does) for
// every glyph code in turns with FreeType's glyph(face, code), at the run's
// size.
template <class Glyph>
void runGlyphPairs(benchmark::State& state, bool distanceField, int outline, Glyph glyph)
{
    const int size = static_cast<int>(state.range(0));
    FontReleaser ours{FontFreeType::create(kFontPath, size, GlyphCollection::DYNAMIC, nullptr, distanceField,
                                           outline)};
    Face theirs(size);
    if (!ours.font || !theirs.face) {
        state.SkipWithError("DejaVuSans.ttf did not open");
        return;
    }
    std::vector<unsigned char> page(static_cast<size_t>(kPageSide * kPageSide * (outline > 0 ? 2 : 1)));
    runPairs(
        state,
        [&ours, &page] {
            return timeCall([&ours, &page] {
                for (unsigned long code : glyphCodes()) {
                    long width = 0;
                    long height = 0;
                    Rect rect;
                    int advance = 0;
                    unsigned char* bitmap = ours.font->getGlyphBitmap(code, width, height, rect, advance);
                    if (bitmap && width > 0 && height > 0)
                        ours.font->renderCharAt(page.data(), 1, 1, bitmap, width, height);
                }
                benchmark::DoNotOptimize(page.data());
                benchmark::ClobberMemory();
            });
        },
        [&theirs, &glyph] {
            return timeCall([&theirs, &glyph] {
                for (unsigned long code : glyphCodes())
                    glyph(theirs, code);
            });
        });
}

void BM_Plain(benchmark::State& state)
{
    runGlyphPairs(state, false, 0, [](const Face& f, unsigned long code) {
        FT_Load_Char(f.face, code, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
    });
}

void BM_Outlined(benchmark::State& state)
{
    runGlyphPairs(state, false, kOutline, [](const Face& f, unsigned long code) {
        // The glyph itself, then its stroked border as a bitmap.
        FT_Load_Char(f.face, code, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
        if (FT_Load_Char(f.face, code, FT_LOAD_NO_BITMAP) != 0)
            return;
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(f.face->glyph, &glyph) != 0)
            return;
        if (FT_Glyph_StrokeBorder(&glyph, f.stroker, 0, 1) == 0
            && FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0)
            benchmark::DoNotOptimize(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.buffer);
        FT_Done_Glyph(glyph);
    });
}

void BM_DistanceField(benchmark::State& state)
{
    runGlyphPairs(state, true, 0, [](const Face& f, unsigned long code) {
        if (FT_Load_Char(f.face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT) == 0)
            FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_SDF);
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
    });
}

void BM_DistanceFieldFromBitmap(benchmark::State& state)
{
    runGlyphPairs(state, true, 0, [](const Face& f, unsigned long code) {
        // Coverage first, then the distance field of that bitmap.
        if (FT_Load_Char(f.face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT) == 0)
            FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_SDF);
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
    });
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(16)->Arg(32)->Arg(64)->Apply(pairArgs);
}

BENCHMARK(BM_Plain)->Apply(sizes);
BENCHMARK(BM_Outlined)->Apply(sizes);
BENCHMARK(BM_DistanceField)->Apply(sizes);
BENCHMARK(BM_DistanceFieldFromBitmap)->Apply(sizes);

void printRatios(const PairReporter& reporter, const char* what, const std::string& benchmark)
{
    for (const char* size : {"16", "32", "64"})
        reporter.printRatio(std::string(what) + ", size " + size, benchmark + "/" + size,
                            "ours / FreeType in glyphs per second", "ours", "FreeType", PairReporter::Compare::Rate);
}

} // namespace

int main(int argc, char** argv)
{
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        printRatios(reporter, "plain", "BM_Plain");
        printRatios(reporter, "outlined", "BM_Outlined");
        printRatios(reporter, "distance field (FreeType sdf)", "BM_DistanceField");
        printRatios(reporter, "distance field (FreeType bsdf)", "BM_DistanceFieldFromBitmap");
        FontFreeType::shutdownFreeType();
    });
}
