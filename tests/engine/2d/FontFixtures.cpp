/*
 * Helpers for font tests that work on raw TrueType bytes and on images. Big-endian readers and a
 * writer walk the font's table directory, whose record count sits at byte 4 and whose 16-byte
 * records start at byte 12. With these the helpers patch a copy of the font's head or cmap table.
 * Another helper asks FreeType which BMP code units a font has glyphs for, and one saves a white
 * PNG for bitmap pages.
 */
#include "tests/engine/2d/FontFixtures.h"

#include "engine/renderer/Image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <vector>

namespace engine::testing {

namespace {

// Reads two bytes as an unsigned big-endian number; each byte is cast to unsigned char first so
// that a high bit does not sign-extend.
uint32_t big16(const std::string& bytes, size_t offset)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset])) << 8)
        | static_cast<unsigned char>(bytes[offset + 1]);
}

uint32_t big32(const std::string& bytes, size_t offset)
{
    return (big16(bytes, offset) << 16) | big16(bytes, offset + 2);
}

void putBig16(std::string& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<char>(value >> 8);
    bytes[offset + 1] = static_cast<char>(value & 0xFF);
}

} // namespace

std::u16string unitsWithGlyphs(const std::string& fontPath, size_t count)
{
    std::u16string units;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return units;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) == 0) {
        // Stops below 0xD800, where UTF-16 surrogates begin, so every unit found stands alone. A
        // glyph index of 0 means the font has no glyph for that code.
        for (char32_t ch = 0x21; ch < 0xD800 && units.size() < count; ++ch) {
            if (FT_Get_Char_Index(face, ch) != 0)
                units += static_cast<char16_t>(ch);
        }
        FT_Done_Face(face);
    }
    // The face is freed before the library, and an init failure returns an empty string.
    FT_Done_FreeType(library);
    return units;
}

namespace {

// Where the table with this tag starts, or 0 when the font has none.
size_t tableOffset(const std::string& font, const char* tag)
{
    if (font.size() < 12)
        return 0;
    const uint32_t tables = big16(font, 4);
    // Stops at the record count or at the first record that would run past the data, whichever
    // comes first; bytes 8 to 11 of a record hold the table's offset.
    for (uint32_t t = 0; t < tables && 12 + t * 16 + 16 <= font.size(); ++t) {
        if (font.compare(12 + t * 16, 4, tag) == 0)
            return big32(font, 12 + t * 16 + 8);
    }
    return 0;
}

} // namespace

std::string fontWithUnitsPerEm(const std::string& font, uint16_t unitsPerEm)
{
    std::string out = font;
    const size_t head = tableOffset(out, "head");
    if (head != 0 && head + 20 <= out.size())
        putBig16(out, head + 18, unitsPerEm);
    return out;
}

std::string fontWithCharmapsAs(const std::string& font, uint16_t platformId, uint16_t encodingId)
{
    std::string out = font;
    if (out.size() < 12)
        return out;
    const uint32_t tables = big16(out, 4);
    for (uint32_t t = 0; t < tables && 12 + t * 16 + 16 <= out.size(); ++t) {
        const size_t record = 12 + t * 16;
        // Without glyph names FreeType cannot make up a Unicode map of its own.
        if (out.compare(record, 4, "post") == 0)
            out.replace(record, 4, "xost");
        if (out.compare(record, 4, "cmap") != 0)
            continue;
        // The cmap table's count sits at offset 2, followed by 8-byte encoding records that each
        // begin with a platform ID and an encoding ID.
        const size_t cmap = big32(out, record + 8);
        const uint32_t maps = big16(out, cmap + 2);
        for (uint32_t m = 0; m < maps; ++m) {
            putBig16(out, cmap + 4 + m * 8, platformId);
            putBig16(out, cmap + 4 + m * 8 + 2, encodingId);
        }
    }
    return out;
}

bool writeWhitePng(const std::string& path, int width, int height)
{
    // Four bytes per pixel, all 255, give opaque white RGBA. With width 256 and height 64 that is
    // 65536 bytes.
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 255);
    auto* image = new Image;
    const bool saved = image->initWithRawData(pixels.data(), width, height) && image->saveToFile(path);
    // The image is released whether or not saving succeeded.
    image->release();
    return saved;
}

} // namespace engine::testing
