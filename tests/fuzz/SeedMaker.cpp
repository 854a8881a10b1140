// Writes the seed corpora of the fuzz targets, the regression inputs made
// from the faults fuzzing found, and the sheet texture two targets load.
// Everything it writes is committed; run it from the repository root only
// to change them:
//   cmake --build build/test --target fuzz_seed_maker
//   build/test/tests/fuzz/fuzz_seed_maker

#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/OggFile.h"

#include <minizip/zip.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace engine::testing;

namespace {

// Every path written is taken relative to this folder, which is itself relative to the working
// directory; main checks that the folder exists before anything is written.
const std::string kFuzzFolder = "tests/fuzz/";
const std::string kAudioFixtures = "tests/engine/audio/fixtures/";

// Copies the characters byte for byte. Callers that need a zero byte inside the text build the
// std::string with an explicit length first, as the binary font's page name does.
Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A missing or unreadable file gives an empty Bytes rather than an error, so a missing fixture is
// written out as an empty seed.
Bytes readBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    return Bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Creates the parent folders first so that each writer can name nested paths freely. An existing
// file is truncated and replaced.
void write(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(kFuzzFolder + path).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(kFuzzFolder + path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write(const std::string& path, const std::string& text)
{
    write(path, bytesOf(text));
}

void writeImages()
{
    PngSpec rgba;
    rgba.width = 4;
    rgba.height = 4;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // The row bytes are sized for 4 x 4 pixels of four bytes each: 64.
    rgba.rows = noise(64, 1);
    write("corpus/image/rgba.png", makePng(rgba));

    PngSpec palette;
    palette.width = 4;
    palette.height = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    // At 2 bits per pixel, a row of four pixels fits in one byte, so the two rows take the two
    // bytes below. The palette needs only four entries, which is 12 bytes of RGB.
    palette.bitDepth = 2;
    palette.rows = {0x1B, 0xE4};
    palette.palette = noise(12, 2);
    // Alpha is given for the first two palette entries only.
    palette.transparency = {0, 128};
    write("corpus/image/palette-transparency.png", makePng(palette));

    PngSpec grey;
    grey.width = 3;
    grey.height = 3;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 16;
    // 3 x 3 samples of two bytes each: 18.
    grey.rows = noise(18, 3);
    write("corpus/image/grey16.png", makePng(grey));

    PngSpec interlaced;
    interlaced.width = 5;
    interlaced.height = 5;
    interlaced.colorType = PNG_COLOR_TYPE_RGB;
    // 5 x 5 pixels of three bytes each: 75.
    interlaced.rows = noise(75, 4);
    interlaced.interlaced = true;
    write("corpus/image/interlaced.png", makePng(interlaced));

    // 8 x 8 pixels make 192 bytes at three channels and 64 bytes at one.
    write("corpus/image/rgb.jpg", makeJpeg(8, 8, 3, noise(192, 5), 50));
    write("corpus/image/grey.jpg", makeJpeg(8, 8, 1, noise(64, 6), 50));

    // Kept in a variable because the same bytes are written again later as the content of the .txz
    // seed.
    const Bytes pvr = pvr2File(4, 4, 0x12, noise(64, 7));
    write("corpus/image/rgba8888.pvr", pvr);
    // Each data size follows from the pixel count and the bits per pixel: 8 x 8 at 4 bits is 32
    // bytes, and 16 x 8 at 2 bits below is 32 bytes too.
    write("corpus/image/pvrtc4.pvr", pvr2File(8, 8, 0x19, noise(32, 8)));
    // Two levels, of 4 x 4 and 2 x 2 pixels at four bytes each: 64 + 16.
    write("corpus/image/rgba8888-levels.pvr3", pvr3File(4, 4, kPvr3Rgba8888, 2, noise(64 + 16, 9), 2));
    write("corpus/image/etc1.pvr3", pvr3File(8, 8, kPvr3Etc1, 1, noise(32, 10)));
    write("corpus/image/pvrtc2.pvr3", pvr3File(16, 8, 0, 1, noise(32, 11)));
    write("corpus/image/etc1.pkm", join(pkmHeader(8, 8, 7, 6), noise(32, 12)));
    // DXT1 uses 8-byte blocks of 4 x 4 pixels, so an 8 x 8 level 0 is 4 blocks (32 bytes) and
    // level 1 is one block (8 bytes). DXT3 and DXT5 use 16-byte blocks, so 8 x 4 takes 32 bytes
    // and 4 x 4 takes 16.
    write("corpus/image/dxt1-levels.dds", ddsFile(8, 8, 2, "DXT1", noise(32 + 8, 13)));
    write("corpus/image/dxt3.dds", ddsFile(8, 4, 1, "DXT3", noise(32, 14)));
    write("corpus/image/dxt5.dds", ddsFile(4, 4, 1, "DXT5", noise(16, 15)));
    // Each braced entry holds one level's bytes: 32 for 8 x 8 and 8 for 4 x 4, at 8 bytes per 4 x
    // 4 block.
    write("corpus/image/atc.ktx", ktxFile(8, 8, 0x8C92, {noise(32, 16), noise(8, 17)}));
    write("corpus/image/atc-explicit.ktx", ktxFile(4, 4, 0x8C93, {noise(16, 18)}));
    write("corpus/image/atc-interpolated.ktx", ktxFile(4, 4, 0x87EE, {noise(16, 19)}, noise(8, 20)));
    // 2 x 2 pixels at 24 bits are 12 bytes. Kept in a variable so that the gzipped seed wraps
    // exactly this file.
    const Bytes tga = tgaFile(2, 2, 2, 24, 0, noise(12, 21));
    write("corpus/image/rgb.tga", tga);
    write("corpus/image/grey-flipped.tga", tgaFile(3, 3, 2, 8, 0x20, noise(6, 22)));
    write("corpus/image/run-length.tga",
          tgaFile(10, 4, 2, 32, 0, join(Bytes{0x83, 1, 2, 3, 4, 0x03}, noise(16, 23))));
    write("corpus/image/rgb5a1.tga", tgaFile(2, 1, 1, 16, 0, {0x1F, 0x80}));
    write("corpus/image/tga.gz", gzipBytes(tga));
    // 2 MiB of 2-bit PVRTC for 4096 x 2048 pixels, gzipped to 2 KiB: more
    // pixels than software decoding takes (it took over a minute at 8192 x
    // 8192).
    write("regressions/image/pvrtc2-4096x2048-gzipped.pvr3.gz",
          gzipBytes(pvr3File(4096, 2048, 0, 1, Bytes(4096 / 8 * 2048 / 4 * 8, 0))));
    // Wraps the RGBA8888 PVR written above.
    write("corpus/image/pvr.txz", txzBytes(pvr));

    // Run-length TGAs whose headers asked for gigabytes.
    write("regressions/image/tga-depth-255.tga",
          Bytes{0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0xFF,
                0x00});
    write("regressions/image/tga-id-and-map-past-end.tga",
          Bytes{0xFE, 0x31, 0x0A, 0x83, 0x1A, 0x1A, 0x08, 0x3F, 0xBE, 0xD8, 0x1A, 0xD8, 0x1A, 0x1A, 0x08, 0x3F, 0xD8,
                0x1A});
    // 25 bytes announcing 256 MiB.
    Bytes txz = txzBytes({1, 2, 3});
    // The announced size is a big-endian 32-bit word at byte 12 of what txzBytes produced, and it
    // is overwritten here. 256 << 20 is 268435456, while the payload is three bytes.
    putBig32(txz, 12, 256u << 20);
    write("regressions/image/txz-announces-256mib.txz", txz);
    // 8 x 8 pixels whose frame says 16384 x 16384: 805 MB of RGB.
    write("regressions/image/jpeg-8x8-framed-as-16384-squared.jpg",
          withJpegFrameSize(makeJpeg(8, 8, 3, noise(192, 5), 50), 16384, 16384));
}

// Wraps a body in the XML declaration, the property-list DOCTYPE and the plist root element, each
// on its own line.
std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
        + body + "\n</plist>\n";
}

void writePropertyLists()
{
    // Covers each value kind: a negative integer, a real, both booleans, and a string with an
    // escaped ampersand and spaces at both ends. It also holds nested and empty arrays and dicts,
    // an empty key, and a data element that follows the empty key's value with no key of its own.
    write("corpus/property_list/dictionary.plist",
          plist("<dict><key>int</key><integer>-42</integer><key>real</key><real>2.123456789</real>"
                "<key>yes</key><true/><key>no</key><false/><key>text</key><string> a &amp; b </string>"
                "<key>list</key><array><integer>1</integer><dict><key>inner</key><string>x</string></dict>"
                "<array/></array><key>nested</key><dict><key>deep</key><dict/></dict><key></key>"
                "<integer>7</integer><data>AAEC</data></dict>"));
    // A top-level array that mixes a string, a real in exponent form and a dict holding an array.
    write("corpus/property_list/array.plist",
          plist("<array><string>first</string><real>1e3</real><dict><key>k</key><array><true/></array></dict>"
                "</array>"));
    write("corpus/property_list/lookup.plist",
          plist("<dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
                "<key>filenames</key><dict><key>a.png</key><string>b.png</string></dict></dict>"));
}

// The frames dict holds the given frame entries verbatim, and metadata/format selects their
// layout: 0 to 3 in the seeds below.
std::string sheet(const std::string& frames, int format)
{
    return plist("<dict><key>frames</key><dict>" + frames + "</dict><key>metadata</key><dict><key>format</key>"
                 "<integer>" + std::to_string(format) + "</integer></dict></dict>");
}

// x and width arrive as whole XML value elements rather than numbers, so a seed can choose real or
// integer and any magnitude. The other fields are fixed, and originalWidth is negative.
std::string format0Frame(const std::string& name, const std::string& x, const std::string& width)
{
    return "<key>" + name + "</key><dict><key>x</key>" + x + "<key>y</key><real>1</real><key>width</key>" + width
        + "<key>height</key><real>8</real><key>offsetX</key><real>0.5</real><key>offsetY</key><real>-1</real>"
          "<key>originalWidth</key><integer>-9</integer><key>originalHeight</key><integer>9</integer></dict>";
}

void writeSpriteSheets()
{
    // One frame's name has .9 before its extension and the other's does not.
    write("corpus/sprite_sheet/format0.plist",
          sheet(format0Frame("button.9.png", "<real>0</real>", "<real>8</real>")
                    + format0Frame("plain.png", "<real>10</real>", "<real>6</real>"),
                0));
    // Format 1 gives the frame rectangle, offset and source size as brace strings.
    write("corpus/sprite_sheet/format1.plist",
          sheet("<key>panel.9.png</key><dict><key>frame</key><string>{{0,0},{12,10}}</string><key>offset</key>"
                "<string>{1,-1}</string><key>sourceSize</key><string>{14,12}</string></dict>",
                1));
    // Like format 1 but with a rotated flag set.
    write("corpus/sprite_sheet/format2.plist",
          sheet("<key>turned.9.png</key><dict><key>frame</key><string>{{0,0},{6,10}}</string><key>rotated</key>"
                "<true/><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{6,10}</string>"
                "</dict>",
                2));
    // Format 3 uses sprite-prefixed keys and textureRotated, and adds an aliases array.
    write("corpus/sprite_sheet/format3.plist",
          sheet("<key>hero.png</key><dict><key>spriteSize</key><string>{8,10}</string><key>spriteOffset</key>"
                "<string>{2,3}</string><key>spriteSourceSize</key><string>{16,16}</string><key>textureRect</key>"
                "<string>{{20,2},{8,10}}</string><key>textureRotated</key><true/><key>aliases</key><array>"
                "<string>hero_alias</string></array></dict>",
                3));

    // A frame's float cast to int unchecked, and x + width beyond int.
    write("regressions/sprite_sheet/nine-patch-x-3e9.plist",
          sheet(format0Frame("b.9.png", "<real>3e9</real>", "<real>8</real>"), 0));
    // 2147483000 + 2000 = 2147485000, which is 1353 past the int maximum of 2147483647, although
    // each value fits on its own.
    write("regressions/sprite_sheet/nine-patch-x-near-int-max.plist",
          sheet(format0Frame("b.9.png", "<integer>2147483000</integer>", "<integer>2000</integer>"), 0));
}

// Little-endian, low byte first. Bits above 16 are dropped, so a value of 0x12345 writes 0x45 then
// 0x23.
void put16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Two little-endian halves, low half first, so the four bytes come out lowest first.
void put32(Bytes& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A block is one type byte, the payload length as a 32-bit little-endian value, then the payload.
// A 9-byte payload, for example, starts with the type and then 9, 0, 0, 0.
void bmfontBlock(Bytes& out, unsigned char type, const Bytes& payload)
{
    out.push_back(type);
    put32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

void writeBitmapFonts()
{
    // The text form covers padding with four values, a space glyph of zero size, a negative
    // xoffset, a fractional x, a character id above 127 and one kerning pair.
    const std::string text = "info face=\"Seed\" size=32 bold=0 italic=0 padding=1,4,3,2 spacing=1,1\n"
                             "common lineHeight=20 base=16 scaleW=32 scaleH=32 pages=1 packed=0\n"
                             "page id=0 file=\"page.png\"\n"
                             "chars count=4\n"
                             "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=16 xadvance=6 page=0 chnl=0\n"
                             "char id=65 x=1 y=1 width=8 height=10 xoffset=-1 yoffset=4 xadvance=9 page=0 chnl=15\n"
                             "char id=86 x=10.5 y=1 width=8 height=10 xoffset=0 yoffset=4 xadvance=9 page=0 chnl=15\n"
                             "char id=233 x=20 y=12 width=6 height=12 xoffset=1 yoffset=2 xadvance=7 page=0 chnl=15\n"
                             "kernings count=1\n"
                             "kerning first=65 second=86 amount=-2\n";
    write("corpus/bmfont/text.fnt", text);

    // The binary form is this four-byte header followed by blocks of types 1 to 5.
    Bytes binary = bytesOf(std::string("BMF\x03", 4));
    Bytes info(14, 0);
    info[7] = 1;
    info[8] = 4;
    bmfontBlock(binary, 1, info);
    Bytes common;
    // The common block's first 16-bit field is the line height, 20 as in the text form. resize
    // then pads with zeros to 15 bytes without touching it.
    put16(common, 20);
    common.resize(15, 0);
    bmfontBlock(binary, 2, common);
    // The page name keeps its terminating zero byte, hence the explicit length of 9.
    bmfontBlock(binary, 3, bytesOf(std::string("page.png\0", 9)));
    Bytes chars;
    // Each character record is 20 bytes: a 32-bit id, seven 16-bit fields in the text form's order
    // from x to xadvance, then page 0 and channel 15. x is id - 64, so 1 for 65 and 22 for 86.
    for (uint32_t id : {65u, 86u}) {
        put32(chars, id);
        for (uint32_t value : {id - 64, 1u, 8u, 10u, 0u, 4u, 9u})
            put16(chars, value);
        chars.insert(chars.end(), {0, 15});
    }
    bmfontBlock(binary, 4, chars);
    Bytes kerning;
    put32(kerning, 65);
    put32(kerning, 86);
    // -2 as an unsigned 16-bit value is 0xFFFE, written as 0xFE then 0xFF.
    put16(kerning, static_cast<uint16_t>(-2));
    bmfontBlock(binary, 5, kerning);
    write("corpus/bmfont/binary.fnt", binary);

    // One sign is taken by the reader, the second by the number parser:
    // LLONG_MIN was negated.
    write("regressions/bmfont/charid-two-signs.fnt",
          "common lineHeight=20 base=16\npage id=0 file=\"page.png\"\n"
          "char id=--9223372036854775808 x=1 y=1 width=8 height=10 xoffset=0 yoffset=0 xadvance=9\n"
          "char id=65 x=1 y=1 width=8 height=10 xoffset=0 yoffset=0 xadvance=--32769\n");
}

// A TrueType font of three glyphs (an empty .notdef, a square for "A" and
// "é", a triangle for "V"), with a kerning table.
Bytes tinyTrueTypeFont()
{
    // Big-endian as TrueType requires, unlike put16: high byte first.
    auto be16 = [](Bytes& out, uint32_t value) {
        out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
        out.push_back(static_cast<unsigned char>(value & 0xFF));
    };
    auto be32 = [&](Bytes& out, uint32_t value) {
        be16(out, value >> 16);
        be16(out, value & 0xFFFF);
    };
    // One contour of on-curve points given as coordinate deltas.
    auto contour = [&](const std::vector<std::pair<int, int>>& points, int xMax, int yMax) {
        Bytes glyph;
        // Glyph header: one contour, then a bounding box from (0,0) to (xMax,yMax).
        be16(glyph, 1);
        for (int bound : {0, 0, xMax, yMax})
            be16(glyph, static_cast<uint16_t>(bound));
        // The only contour ends at the last point index, for example 3 for the square's four
        // points.
        be16(glyph, static_cast<uint32_t>(points.size() - 1));
        // Instruction length 0: the glyph has no hinting instructions.
        be16(glyph, 0);
        for (size_t i = 0; i < points.size(); ++i)
            glyph.push_back(0x01);
        for (const auto& point : points)
            be16(glyph, static_cast<uint16_t>(point.first));
        for (const auto& point : points)
            be16(glyph, static_cast<uint16_t>(point.second));
        // Pads to an even length because loca stores offsets halved, which needs every glyph to
        // start at an even offset.
        if (glyph.size() % 2)
            glyph.push_back(0);
        return glyph;
    };
    // Deltas are taken from the origin. The square visits (100,0), (100,700), (700,700), (700,0);
    // the triangle visits (100,700), (700,700), (400,0).
    const Bytes square = contour({{100, 0}, {0, 700}, {600, 0}, {0, -700}}, 700, 700);
    const Bytes triangle = contour({{100, 700}, {600, 0}, {-300, -700}}, 700, 700);
    constexpr uint32_t kGlyphs = 3;

    std::vector<std::pair<std::string, Bytes>> tables;
    Bytes cmap;
    // cmap header: version 0 and one encoding record, for platform 3 encoding 1. Its subtable
    // starts at byte 12, just past the 4-byte header and the 8-byte record.
    be16(cmap, 0);
    be16(cmap, 1);
    be16(cmap, 3);
    be16(cmap, 1);
    be32(cmap, 12);
    // Each pair of code and glyph becomes its own one-code segment in ascending order. The 0xFFFF
    // segment is the closing segment that format 4 requires.
    const std::vector<std::pair<uint32_t, uint32_t>> map = {{0x41, 1}, {0x56, 2}, {0xE9, 1}, {0xFFFF, 0}};
    const uint32_t segments = static_cast<uint32_t>(map.size());
    be16(cmap, 4);
    // The format 4 length is 16 fixed bytes (a 14-byte header plus the reserved pad) and four
    // arrays of 2 bytes per segment: 16 + 4 x 8 = 48.
    be16(cmap, 16 + segments * 8);
    be16(cmap, 0);
    // segCountX2 is 8, then search range 8, entry selector 2 and range shift 0, as 4 segments
    // give: 2 x 4 = 8 and log2 4 = 2.
    be16(cmap, segments * 2);
    be16(cmap, 8);
    be16(cmap, 2);
    be16(cmap, 0);
    for (const auto& entry : map)
        be16(cmap, entry.first);
    // The reserved pad between the end codes and the start codes.
    be16(cmap, 0);
    for (const auto& entry : map)
        be16(cmap, entry.first);
    // idDelta is the glyph minus the code, modulo 65536. For 0x41, (1 - 0x41) & 0xFFFF = 0xFFC0,
    // and 0x41 + 0xFFC0 wraps to glyph 1. The closing segment gets 1, which maps 0xFFFF to 0.
    for (const auto& entry : map)
        be16(cmap, (entry.second - entry.first) & 0xFFFF);
    // idRangeOffset is zero for every segment, so the delta alone maps each code.
    for (size_t i = 0; i < map.size(); ++i)
        be16(cmap, 0);
    tables.emplace_back("cmap", cmap);

    Bytes glyf;
    // Glyph 0 has no bytes of its own; loca gives it an empty range in front of the square.
    glyf.insert(glyf.end(), square.begin(), square.end());
    glyf.insert(glyf.end(), triangle.begin(), triangle.end());
    tables.emplace_back("glyf", glyf);

    Bytes head;
    // Version and font revision are both 1.0 in 16.16 fixed point, and the checksum adjustment
    // stays 0.
    be32(head, 0x00010000);
    be32(head, 0x00010000);
    be32(head, 0);
    be32(head, 0x5F0F3CF5);
    be16(head, 0x000B);
    // 1000 units per em, so the 700-unit outlines fill 70% of the em.
    be16(head, 1000);
    // Sixteen zero bytes for the created and modified times.
    head.resize(head.size() + 16, 0);
    for (int bound : {0, 0, 800, 800})
        be16(head, static_cast<uint16_t>(bound));
    // Then macStyle 0, smallest readable size 8, direction hint 2, index-to-loc format 0 and glyph
    // data format 0. Format 0 means short loca offsets, matching the halved offsets below.
    be16(head, 0);
    be16(head, 8);
    be16(head, 2);
    be16(head, 0);
    be16(head, 0);
    tables.emplace_back("head", head);

    Bytes hhea;
    be32(hhea, 0x00010000);
    // hhea fields in order: ascender 800, descender -200, line gap 0, maximum advance 1000, two
    // zero side bearings, extent 800, caret slope rise 1 and run 0, caret offset 0, four reserved
    // fields and metric format 0.
    for (int value : {800, -200, 0, 1000, 0, 0, 800, 1, 0, 0, 0, 0, 0, 0, 0})
        be16(hhea, static_cast<uint16_t>(value));
    // The number of hMetrics equals the glyph count, so hmtx holds a full pair for each glyph.
    be16(hhea, kGlyphs);
    tables.emplace_back("hhea", hhea);

    Bytes hmtx;
    for (uint32_t i = 0; i < kGlyphs; ++i) {
        // Each glyph advances 800 units, with a left side bearing of 100, the x at which both
        // outlines start.
        be16(hmtx, 800);
        be16(hmtx, 100);
    }
    tables.emplace_back("hmtx", hmtx);

    Bytes kern;
    be16(kern, 0);
    be16(kern, 1);
    be16(kern, 0);
    // The subtable length is 26: 6 bytes of subtable header, 8 of format-0 header, and 6 per pair
    // for 2 pairs.
    be16(kern, 6 + 8 + 2 * 6);
    // Coverage 1 sets the horizontal bit and leaves the format byte at 0.
    be16(kern, 0x0001);
    // nPairs 2, search range 12 (6 bytes times the largest power of two not above 2), entry
    // selector 1 and range shift 0.
    be16(kern, 2);
    be16(kern, 12);
    be16(kern, 1);
    be16(kern, 0);
    // Pairs are keyed as left << 16 | right and kept in ascending key order, as binary search over
    // format 0 needs. Glyph 1 then glyph 2 kerns by -100, and glyph 2 then glyph 1 by -50.
    for (const auto& pair : std::vector<std::pair<uint32_t, int>>{{(1 << 16) | 2, -100}, {(2 << 16) | 1, -50}}) {
        be16(kern, pair.first >> 16);
        be16(kern, pair.first & 0xFFFF);
        be16(kern, static_cast<uint16_t>(pair.second));
    }
    tables.emplace_back("kern", kern);

    Bytes loca;
    // Four offsets for three glyphs, halved for the short format. Glyph 0 spans 0 to 0, glyph 1
    // the square and glyph 2 the triangle.
    for (size_t offset : {size_t{0}, size_t{0}, square.size(), square.size() + triangle.size()})
        be16(loca, static_cast<uint32_t>(offset / 2));
    tables.emplace_back("loca", loca);

    Bytes maxp;
    be32(maxp, 0x00010000);
    be16(maxp, kGlyphs);
    // After version 1.0 and numGlyphs 3 come maximum points 4 (the square), maximum contours 1, no
    // composite points or contours, zones 2, and zeros for the rest.
    for (int value : {4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})
        be16(maxp, static_cast<uint32_t>(value));
    tables.emplace_back("maxp", maxp);

    const uint32_t count = static_cast<uint32_t>(tables.size());
    Bytes font;
    // Table directory header: sfnt version 1.0, then the table count and the search fields.
    be32(font, 0x00010000);
    be16(font, count);
    be16(font, 64);
    be16(font, 3);
    be16(font, count * 16 - 64);
    // Table data starts after the 12-byte header and one 16-byte record per table: 12 + 16 x 8 =
    // 140 for the eight tables. The tables were added in ascending tag order, the order the
    // records need.
    size_t offset = 12 + 16 * tables.size();
    Bytes data;
    for (auto& [tag, table] : tables) {
        // The checksum sums the table, zero-padded to a multiple of four, as big-endian 32-bit
        // words with wrap-around. The record keeps the unpadded length while data receives the
        // padded bytes, so each following offset stays a multiple of four.
        uint32_t sum = 0;
        Bytes padded = table;
        padded.resize((padded.size() + 3) / 4 * 4, 0);
        for (size_t i = 0; i < padded.size(); i += 4)
            sum += static_cast<uint32_t>(padded[i] << 24 | padded[i + 1] << 16 | padded[i + 2] << 8 | padded[i + 3]);
        font.insert(font.end(), tag.begin(), tag.end());
        be32(font, sum);
        be32(font, static_cast<uint32_t>(offset + data.size()));
        be32(font, static_cast<uint32_t>(table.size()));
        data.insert(data.end(), padded.begin(), padded.end());
    }
    font.insert(font.end(), data.begin(), data.end());
    return font;
}

void writeTrueTypeFonts()
{
    const Bytes font = tinyTrueTypeFont();
    // Option byte (glyph collection; plain, outline or distance field), size.
    write("corpus/freetype/ascii-plain.bin", join({0x02, 20}, font));
    write("corpus/freetype/custom-outline.bin", join({0x07, 16}, font));
    write("corpus/freetype/nehe-distance-field.bin", join({0x09, 12}, font));
    write("corpus/freetype/dynamic-outline-3.bin", join({0x24, 30}, font));
}

void writeTextureDecoders()
{
    // Each seed has a file name, a decoder choice byte, a width and height each less one, and the
    // byte count of its block data.
    struct Seed {
        const char* name;
        unsigned char choice;
        unsigned char width;
        unsigned char height;
        size_t bytes;
    };
    // Sizes round the pixels up to whole blocks. A 5 x 3 ETC1 image is 2 x 1 blocks of 8 bytes, 6
    // x 5 DXT3 is 2 x 2 blocks of 16, and 2-bit PVRTC at 16 x 8 is 2 x 2 blocks of 8, since its
    // blocks are 8 x 4 pixels.
    const Seed seeds[] = {
        {"etc1-5x3", 0, 4, 2, 2 * 8},
        {"pvrtc2-16x8", 1, 15, 7, 2 * 2 * 8},
        {"pvrtc4-8x8", 2, 7, 7, 2 * 2 * 8},
        {"dxt1-8x8", 3, 7, 7, 4 * 8},
        {"dxt3-6x5", 4, 5, 4, 4 * 16},
        {"dxt5-4x4", 5, 3, 3, 16},
        {"atc-8x4", 6, 7, 3, 2 * 8},
        {"atc-explicit-4x4", 7, 3, 3, 16},
        {"atc-interpolated-4x8", 8, 3, 7, 2 * 16},
    };
    // Each seed passes the next value to noise, starting at 31 because of the pre-increment, so no
    // two files share a noise seed.
    unsigned seed = 30;
    for (const Seed& s : seeds) {
        // The decoder, then the width and height less one, little-endian.
        write(std::string("corpus/texture_decoders/") + s.name,
              join({s.choice, s.width, 0, s.height, 0}, noise(s.bytes, ++seed)));
    }
}

void writeSettings()
{
    // Untyped elements: boolean text, an integer, floats printed with six decimals, a string with
    // an escaped ampersand, and a blob element.
    write("corpus/settings/plain.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n<flag>true</flag>\n<count>42</count>\n"
          "<scale>1.500000</scale>\n<ratio>0.250000</ratio>\n<name>Player &amp; co</name>\n"
          "<blob>AAECAw==</blob>\n</userDefaultRoot>\n");
    // Here each element carries a type attribute. 3e38 sits just under the float maximum of about
    // 3.4e38, and the string element is empty.
    write("corpus/settings/typed.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n<flag type=\"bool\">false</flag>\n"
          "<count type=\"int\">-7</count>\n<scale type=\"float\">3e38</scale>\n<name type=\"string\"/>\n"
          "</userDefaultRoot>\n");
}

void writeTexts()
{
    // UTF-8 sequences of two, three and four bytes, placed among plain ASCII characters.
    write("corpus/text_utilities/utf8.txt", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \xE3\x80\x80z");
    write("corpus/text_utilities/rect.txt", "{{1.5,-2},{3,4}}");
    write("corpus/text_utilities/number.txt", "3.14159265358979");
    write("corpus/text_utilities/base64.txt", "SGVsbG8sIHdvcmxkIQ==");
    // A little-endian byte order mark, two ASCII characters, then a surrogate pair (0xD83D,
    // 0xDE00) stored low byte first.
    write("corpus/text_utilities/utf16.txt", Bytes{0xFF, 0xFE, 'h', 0, 'i', 0, 0x3D, 0xD8, 0x00, 0xDE});
}

void writeZips()
{
    // zipOpen takes a path of its own, so the folder is created here rather than through write.
    const std::string path = kFuzzFolder + "corpus/zip/archive.zip";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    const std::vector<std::pair<std::string, Bytes>> entries = {
        {"a.txt", bytesOf("hello, hello, hello")}, {"data/b.bin", noise(64, 40)}, {"empty", {}}};
    for (const auto& [name, contents] : entries) {
        zip_fileinfo info{};
        // Only a.txt is deflated, at best compression; the binary and empty entries are stored
        // with method 0.
        const bool deflate = name == "a.txt";
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, deflate ? Z_DEFLATED : 0,
                            deflate ? Z_BEST_COMPRESSION : 0);
        zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);

    // The archive's entry announcing 200 MiB, in its local and central headers.
    Bytes claims = readBytes(path);
    const std::string bytes(claims.begin(), claims.end());
    // Offset 22 of a local header and offset 24 of a central header hold the uncompressed size.
    // find takes the first match of each signature, which is a.txt's header, since a.txt was
    // written first.
    for (const auto& [signature, offset] : {std::pair<std::string, size_t>{"PK\x03\x04", 22}, {"PK\x01\x02", 24}}) {
        const size_t at = bytes.find(signature);
        // 200 << 20 = 209715200 bytes are claimed for a 19-byte text.
        putLittle32(claims, at + offset, 200u << 20);
    }
    write("regressions/zip/entry-announces-200mib.zip", claims);
}

void writeSounds()
{
    // Copied unchanged from the audio fixtures; the Ogg bytes are also kept for the two edited
    // files below.
    const Bytes ogg = readBytes(kAudioFixtures + "tone440.ogg");
    write("corpus/audio/tone440.ogg", ogg);
    write("corpus/audio/tone440.mp3", readBytes(kAudioFixtures + "tone440.mp3"));

    const std::string tone(ogg.begin(), ogg.end());
    // 1073741822 is 2^30 - 2, and 2147483647 is the largest 32-bit signed int.
    write("regressions/audio/last-granule-1073741822.ogg", bytesOf(oggWithLastGranule(tone, 1073741822)));
    write("regressions/audio/six-channels-rate-2147483647.ogg", bytesOf(oggWithFormat(tone, 6, 2147483647)));
}

// Relative to the working directory, like kFuzzFolder. main does not check this folder, so a
// missing resource reads as empty.
const std::string kResources = "resources/";

std::string resource(const std::string& name)
{
    const Bytes bytes = readBytes(kResources + name);
    return std::string(bytes.begin(), bytes.end());
}

// Files after their 16-bit little-endian lengths, as the targets of several
// files take them.
std::string parts(const std::vector<std::string>& files)
{
    // Each length is the low 16 bits of the size, so a file must stay under 65536 bytes to be
    // framed whole. A 300-byte file, for example, is preceded by 0x2C, 0x01.
    std::string joined;
    for (const std::string& file : files) {
        joined += static_cast<char>(file.size() & 0xFF);
        joined += static_cast<char>((file.size() >> 8) & 0xFF);
        joined += file;
    }
    return joined;
}

void writeUpdate()
{
    FixtureManifest manifest;
    manifest.version = "2";
    manifest.packageUrl = "https://127.0.0.1/pkg";
    manifest.remoteManifestUrl = "https://127.0.0.1/pkg/project.manifest";
    manifest.remoteVersionUrl = "https://127.0.0.1/version.manifest";
    manifest.assets["kept"] = {"kept"};
    manifest.assets["changed"] = {"changed", "dir/changed.txt"};
    manifest.assets["bundle.zip"] = {"zip", "", true};
    manifest.assets["bundle.zip"].downloadState = 1;
    write("corpus/manifest/project.manifest", manifestJson(manifest));
    write("corpus/manifest/version.manifest",
          "{\"version\": \"2\", \"groupVersions\": {\"a\": \"1\", \"b\": 2}, \"engineVersion\": \"3.8\"}");
    write("corpus/manifest/search-paths.manifest",
          "{\"version\": \"\", \"engineVersion\": \"3.8\", \"assets\": {}, \"searchPaths\": [\"res\", 7, \"x/\"]}");
    // Paths that stay inside once resolved, but not once cut at their zero
    // byte.
    FixtureManifest zeroBytes = manifest;
    zeroBytes.assets["victim"] = {"v", "../victim\\u0000/../game/victim"};
    zeroBytes.assets["added"] = {"a", "../added\\u0000/../game/added"};
    write("regressions/manifest/paths-with-zero-bytes.manifest", manifestJson(zeroBytes));

    // The body is 16 bytes, matching the head's Content-Length: 16.
    const std::string body = "0123456789abcdef";
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 16\r\nAccept-Ranges: bytes\r\n\r\n";
    // Two parts: the head alone, then the head with the body.
    write("corpus/download_headers/whole.bin", parts({head, head + body}));
    // The 206 part carries bytes 6 to 15, ten bytes, so its Content-Length is 16 - 6 = 10. The
    // third part holds the first six bytes.
    write("corpus/download_headers/resumed.bin",
          parts({head, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 6-15/16\r\nContent-Length: 10\r\n\r\n"
                           + body.substr(6),
                 body.substr(0, 6)}));
    // The first response ends at once with the zero chunk. The second sends one chunk of hex 10,
    // that is 16 bytes, the whole body.
    write("corpus/download_headers/chunked.bin",
          parts({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" + body + "\r\n0\r\n\r\n"}));
    // A redirect with an empty body, then a full response.
    write("corpus/download_headers/moved.bin",
          parts({"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", head + body}));

    write("corpus/update_archive/package.zip",
          makeZip({{"dir/", ""}, {"dir/a.txt", "alpha alpha alpha"}, {"b.bin", "\x01\x02\x03"}}));
    // makeZip is given '#' in place of the zero byte, and the next line turns every '#' byte in
    // the whole archive into zero.
    std::string zeroName = makeZip({{"../evil#/../game/evil", ""}});
    std::replace(zeroName.begin(), zeroName.end(), '#', '\0');
    write("regressions/update_archive/entry-name-with-zero-byte.zip", zeroName);
    // One MiB of zeros listed 200 times in 40 KiB.
    write("regressions/update_archive/entry-listed-200-times.zip",
          repeatZipEntry(makeZip({{"zeros.bin", std::string(1 << 20, '\0')}}), 200));
}

// Connect data, frames and disconnect data as the netkit target takes them.
std::string handshake(uint32_t connect, const std::vector<std::string>& frames, uint32_t disconnect)
{
    // Four bytes, lowest first, as NetkitFuzzer's word reads them.
    const auto word = [](uint32_t value) {
        std::string bytes;
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
        return bytes;
    };
    // The connect word comes first, then the frames each after a 16-bit length, then the
    // disconnect word, which the target reads from the final four bytes.
    return word(connect) + parts(frames) + word(disconnect);
}

void writeHandshakes()
{
    // The kit's magic and version 1; a close with reason 0; the password
    // frame (1) before messages, whose ids start at 48.
    constexpr uint32_t kConnect = 0x4E4B0001;
    constexpr uint32_t kClose = 0xC1050000;
    // The password frame is split into two literals because "\x01fuzz" would take the f as a
    // further hex digit of the escape.
    write("corpus/netkit/connected.bin", handshake(kConnect, {"\x01" "fuzz", "\x64hello", "\x02"}, kClose));
    // fuzzy is not the target's password. kClose | 7 puts reason 7 in the low bits.
    write("corpus/netkit/wrong-password.bin", handshake(kConnect, {"\x01" "fuzzy", "\x64hello"}, kClose | 7));
    // Version 2 in the low 16 bits, in the same magic-and-version layout as kConnect, with
    // disconnect data 0.
    write("corpus/netkit/other-version.bin", handshake(0x4E4B0002, {"\x01" "fuzz"}, 0));
}

void writeGameData()
{
    for (const char* model : {"building.mdl", "crystal.mdl", "robot.mdl", "sky.mdl"})
        write(std::string("corpus/model/") + model, resource(std::string("models/") + model));
    // Two parts, in the order ScriptsFuzzer reads them: materials first, then particles.
    write("corpus/scripts/sample.bin", parts({resource("shaders/shaders.all"), resource("shaders/particle.all")}));

    // The sample world cut to its first 16 x 16 heights; empty tables are
    // the sample's.
    std::string xml = resource("worlds/Sample/World.xml");
    // <Size X=" is 9 characters, and stoul reads the digits after it, stopping at the quote. The
    // replace below needs Y to equal X; otherwise find gives npos and replace throws, ending the
    // program.
    const size_t side = std::stoul(xml.substr(xml.find("<Size X=\"") + 9));
    const std::string sized = "X=\"" + std::to_string(side) + "\" Y=\"" + std::to_string(side) + "\"";
    xml.replace(xml.find(sized), sized.size(), "X=\"16\" Y=\"16\"");
    std::string heights;
    const std::string terrain = resource("worlds/Sample/Terrain.mz");
    // Heights are two bytes each, in rows of side samples, so row r starts at r x side x 2. Its
    // first 16 samples are 32 bytes, and 16 rows give 512 bytes; with a side of 256, row 1 starts
    // at byte 512.
    for (size_t row = 0; row < 16; ++row)
        heights += terrain.substr(row * side * 2, 16 * 2);
    // Four parts: the resized XML, the layer file, the cut heights and the passive entities.
    write("corpus/world/sample.bin", parts({xml, resource("worlds/Sample/Layer.mz"), heights,
                                            resource("worlds/Sample/PassiveEntities.bin")}));
    // Seven parts: the XML, three empty parts where the layer, heights and passive entities go,
    // then the prototypes, nations and resources.
    write("corpus/world/tables.bin", parts({xml, "", "", "", resource("worlds/EntityPrototypes.bin"),
                                            resource("worlds/Nations.xml"), resource("worlds/Resources.xml")}));
    // A header of 90-odd bytes declaring 8192 x 8192 samples, and a map of
    // large cells queried far out.
    // The sample interface's index pointed at one group of one dialog.
    std::string ui = resource("ui/ui.xml");
    // 21 is the length of RootDir="ui/dialogs/" including its quotes, so exactly that attribute is
    // swapped; a failed find throws here too.
    ui.replace(ui.find("RootDir=\"ui/dialogs/\""), 21, "RootDir=\"ui/f/\"");
    // 15 is the length of groups/main.xml.
    ui.replace(ui.find("groups/main.xml"), 15, "groups.xml");
    const std::string group = "<DialogsInfo>\n<StartMenu Id=\"1000\" AutoLoad=\"1\">"
                              "<NameFileDialog Value=\"Dialog.xml\"/></StartMenu>\n</DialogsInfo>\n";
    // The string tables' first texts.
    const auto firstTexts = [](std::string table) {
        // Keeps the text up to the first line break at or after byte 1200 and closes the root
        // element again. With no such break, find gives npos, npos + 1 is 0, and only the closing
        // tag is left.
        table.resize(table.find('\n', 1200) + 1);
        return table + "</Localization>\n";
    };
    // Six parts; the English seed below carries only the first two.
    write("corpus/interface/start-menu.bin",
          parts({ui, firstTexts(resource("ui/localization/ru.xml")), group, resource("ui/dialogs/StartMenu.xml"),
                 resource("ui/dialogs/rects.xml"), resource("ui/fonts.xml")}));
    write("corpus/interface/english-texts.bin", parts({ui, firstTexts(resource("ui/localization/en.xml"))}));

    write("corpus/game_sprite_sheets/hud.bin",
          parts({resource("textures/atlas/SpriteSheet.xml"), resource("textures/atlas/hud.plist")}));

    write("corpus/config/sample.bin", parts({resource("ClientConfig.xml"), resource("ClientGameSettings.xml"),
                                             resource("ClientRenderSettings.xml")}));

    // Records of a channel's log: a separator flag, the text's length in 32
    // bits little-endian, the text; flag 0xFF stands for no record.
    std::string log;
    const std::pair<char, std::string> records[] = {{1, "----------------------------  2026.12.14"},
                                                    {0, "10:00:00  Pilot> hello"},
                                                    {char(0xFF), ""},
                                                    {0, "10:00:05  x"}};
    // "10:00:05  x" is 11 characters, so its record is flag 0, then 0x0B, 0, 0, 0, then the text.
    // The 0xFF record is the flag byte alone.
    for (const auto& [flag, text] : records) {
        log += flag;
        if (flag == char(0xFF))
            continue;
        for (int shift = 0; shift < 32; shift += 8)
            log += static_cast<char>((text.size() >> shift) & 0xFF);
        log += text;
    }
    write("corpus/chat_history/ch_1.log", log);

    // A world of one part, the XML alone, declaring 8192 x 8192 terrain.
    write("regressions/world/terrain-8192-squared.bin",
          parts({"<World><Terrain Use=\"1\"><Size X=\"8192\" Y=\"8192\"/></Terrain></World>"}));
    // 65535 cells of 100000 span 6553500000 units, past the 32-bit range.
    write("regressions/world/cells-of-100000-at-3e9.bin",
          parts({"<World><Terrain Use=\"1\"><Size X=\"65535\" Y=\"2\" Cell=\"100000\"/></Terrain></World>"}));
    // A layer grid of 8 bytes, its origin near the end of the int range.
    Bytes origin(8);
    // 0x7FFFFF00 is 255 below the int maximum of 2147483647.
    putLittle32(origin, 0, 0x7FFFFF00u);
    putLittle32(origin, 4, 0x7FFFFF00u);
    // The first part is empty, so only the 8-byte layer part is given.
    write("regressions/world/layer-origin-near-int-max.bin", parts({"", std::string(origin.begin(), origin.end())}));
    // The same origin in a whole file, as a short one is refused now.
    Bytes nearMax(28 + 4 * 4);
    // Eleven 32-bit words: a 28-byte header of seven words, then four 4-byte cells for the 2 x 2
    // grid. 400 is 2 x 200, where the header below has 819200 = 4096 x 200.
    const uint32_t nearMaxHeader[] = {0x7FFFFF00u, 0x7FFFFF00u, 400, 400, 200, 2, 2, 0x1, 0x1, 0x0, 0x1};
    for (size_t i = 0; i < 11; ++i)
        putLittle32(nearMax, i * 4, nearMaxHeader[i]);
    write("regressions/world/layer-origin-near-int-max-whole.bin",
          parts({"", std::string(nearMax.begin(), nearMax.end())}));
    // A layer grid's header naming 4096 x 4096 cells of 200, alone (28
    // bytes) and with one cell (32 bytes).
    Bytes layer(32);
    // Eight words: the seven-word, 28-byte header and one 4-byte cell, so begin + 28 cuts off the
    // header alone.
    const uint32_t header[] = {0xFFFF0088u, 0xFFFF0088u, 819200, 819200, 200, 4096, 4096, 0x1};
    for (size_t i = 0; i < 8; ++i)
        putLittle32(layer, i * 4, header[i]);
    write("regressions/world/layer-4096-squared-header-only.bin",
          parts({"", std::string(layer.begin(), layer.begin() + 28)}));
    write("regressions/world/layer-4096-squared-one-cell.bin", parts({"", std::string(layer.begin(), layer.end())}));
}

} // namespace

int main()
{
    // Both folders are relative, so this checks that the working directory is the repository root
    // before anything is written.
    if (!std::filesystem::is_directory(kFuzzFolder) || !std::filesystem::is_directory(kAudioFixtures)) {
        std::fprintf(stderr, "run from the repository root\n");
        return 1;
    }
    // The sheet texture goes to the top of the fuzz folder, outside the corpus and regressions
    // trees.
    write("sheet.png", ninePatchPng(32));
    writeImages();
    writePropertyLists();
    writeSpriteSheets();
    writeBitmapFonts();
    writeTrueTypeFonts();
    writeTextureDecoders();
    writeSettings();
    writeTexts();
    writeZips();
    writeSounds();
    writeUpdate();
    writeGameData();
    writeHandshakes();
    return 0;
}
