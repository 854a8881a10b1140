#pragma once

#include "tests/support/ReadFile.h"

#include <cstdint>
#include <string>

namespace engine::testing {

// Installed with the build's packages (fonts-dejavu-core).
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The first count UTF-16 units from '!' upwards that the font has glyphs for.
std::u16string unitsWithGlyphs(const std::string& fontPath, size_t count);

// A copy of a TrueType font whose character-map records all claim the given
// platform and encoding (3, 3 makes every map a GB2312 one), and without
// glyph names.
std::string fontWithCharmapsAs(const std::string& font, uint16_t platformId, uint16_t encodingId);

// A copy of a TrueType font whose head table claims these units per em: a
// small number makes every glyph huge at any size.
std::string fontWithUnitsPerEm(const std::string& font, uint16_t unitsPerEm);

// Saves a white, opaque PNG of the given size (a bitmap font page or a
// character map's cells); false when it could not be written.
bool writeWhitePng(const std::string& path, int width, int height);

} // namespace engine::testing
