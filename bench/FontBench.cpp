// Glyphs per second of the TrueType font's three renderings (plain coverage,
// outline blended with the glyph, signed distance field), each written into
// a page buffer as the font atlas does, next to FreeType's own loop on the
// same glyphs: load and render; load, stroke and render the border; load and
// render a distance field with FreeType's "sdf" renderer (from the outline)
// and its "bsdf" renderer (from the rendered bitmap), spread 3 like ours.
// Prints ours / FreeType at the end (target: at least 0.8x).
//
// Uses DejaVu Sans (fonts-dejavu-core).

#include "engine/2d/FontFreeType.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_STROKER_H

#include <cstdio>
#include <cstdlib>
#include <map>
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

// Our rendering: the glyph image and its copy into a page.
void renderOurs(benchmark::State& state, bool distanceField, int outline)
{
    const int size = static_cast<int>(state.range(0));
    FontReleaser holder{FontFreeType::create(kFontPath, size, GlyphCollection::DYNAMIC, nullptr, distanceField,
                                             outline)};
    if (!holder.font) {
        state.SkipWithError("DejaVuSans.ttf did not open");
        return;
    }
    std::vector<unsigned char> page(static_cast<size_t>(kPageSide * kPageSide * (outline > 0 ? 2 : 1)));
    for (auto _ : state) {
        for (unsigned long code : glyphCodes()) {
            long width = 0;
            long height = 0;
            Rect rect;
            int advance = 0;
            unsigned char* bitmap = holder.font->getGlyphBitmap(code, width, height, rect, advance);
            if (bitmap && width > 0 && height > 0)
                holder.font->renderCharAt(page.data(), 1, 1, bitmap, width, height);
        }
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphCodes().size()));
}

void BM_OursPlain(benchmark::State& state)
{
    renderOurs(state, false, 0);
}

void BM_OursOutlined(benchmark::State& state)
{
    renderOurs(state, false, kOutline);
}

void BM_OursDistanceField(benchmark::State& state)
{
    renderOurs(state, true, 0);
}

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

// FreeType's side: glyph(face, code) for every glyph code per iteration, at
// the run's size.
template <class Glyph>
void renderFreeType(benchmark::State& state, Glyph glyph)
{
    Face f(static_cast<int>(state.range(0)));
    if (!f.face) {
        state.SkipWithError("DejaVuSans.ttf did not open");
        return;
    }
    for (auto _ : state) {
        for (unsigned long code : glyphCodes())
            glyph(f, code);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphCodes().size()));
}

void BM_FreeTypePlain(benchmark::State& state)
{
    renderFreeType(state, [](const Face& f, unsigned long code) {
        FT_Load_Char(f.face, code, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
    });
}

void BM_FreeTypeOutlined(benchmark::State& state)
{
    renderFreeType(state, [](const Face& f, unsigned long code) {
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

void BM_FreeTypeDistanceField(benchmark::State& state)
{
    renderFreeType(state, [](const Face& f, unsigned long code) {
        if (FT_Load_Char(f.face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT) == 0)
            FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_SDF);
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
    });
}

void BM_FreeTypeBitmapDistanceField(benchmark::State& state)
{
    renderFreeType(state, [](const Face& f, unsigned long code) {
        // Coverage first, then the distance field of that bitmap.
        if (FT_Load_Char(f.face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT) == 0)
            FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_SDF);
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
    });
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FreeTypePlain)->Apply(sizes);
BENCHMARK(BM_OursPlain)->Apply(sizes);
BENCHMARK(BM_FreeTypeOutlined)->Apply(sizes);
BENCHMARK(BM_OursOutlined)->Apply(sizes);
BENCHMARK(BM_FreeTypeDistanceField)->Apply(sizes);
BENCHMARK(BM_FreeTypeBitmapDistanceField)->Apply(sizes);
BENCHMARK(BM_OursDistanceField)->Apply(sizes);

// Keeps each run's glyphs per second for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end() && !run.error_occurred)
                _rates[run.benchmark_name()] = rate->second.value;
        }
    }

    void printRatio(const char* what, const std::string& ours, const std::string& theirs) const
    {
        for (const char* size : {"16", "32", "64"}) {
            const auto a = _rates.find(ours + "/" + size);
            const auto b = _rates.find(theirs + "/" + size);
            if (a == _rates.end() || b == _rates.end() || b->second <= 0)
                continue;
            std::printf("%s, size %s: ours / FreeType = %.2fx (%.0f against %.0f glyphs/s)\n", what, size,
                        a->second / b->second, a->second, b->second);
        }
    }

private:
    std::map<std::string, double> _rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("plain", "BM_OursPlain", "BM_FreeTypePlain");
    reporter.printRatio("outlined", "BM_OursOutlined", "BM_FreeTypeOutlined");
    reporter.printRatio("distance field (FreeType sdf)", "BM_OursDistanceField", "BM_FreeTypeDistanceField");
    reporter.printRatio("distance field (FreeType bsdf)", "BM_OursDistanceField", "BM_FreeTypeBitmapDistanceField");
    FontFreeType::shutdownFreeType();
    benchmark::Shutdown();
    return 0;
}
