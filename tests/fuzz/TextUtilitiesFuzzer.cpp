// The text utilities: UTF-8 and UTF-16 conversions both ways, the
// per-character string, text to numbers (as every number parser of the
// engine reads them), geometry texts and base64.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/2d/GeometryStrings.h"
#include "engine/base/Base64.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Utf8Chars.h"
#include "engine/base/Utils.h"
#include "engine/base/Value.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::u16string utf16;
    // The UTF-16 text is converted back only when the first conversion succeeds.
    if (StringUtils::UTF8ToUTF16(text, utf16)) {
        std::string back;
        StringUtils::UTF16ToUTF8(utf16, back);
    }
    // The raw bytes are also read as 16-bit units in native byte order, with an odd last byte
    // dropped: 5 bytes give 2 units.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    std::string utf8;
    StringUtils::UTF16ToUTF8(units, utf8);
    for (char16_t unit : units) {
        StringUtils::isUnicodeSpace(unit);
        StringUtils::isCJKUnicode(unit);
    }
    StringUtils::replaceInvalidUtf8(text);

    Utf8Chars chars(text);
    // The text is inserted into the middle of its own characters, then the first character is
    // erased. Results are discarded; only the calls are exercised.
    chars.insert(chars.size() / 2, text);
    chars.erase(0);
    chars.toString();

    utils::atof(text.c_str());
    const Value value(text);
    value.asInt();
    value.asFloat();
    value.asDouble();
    value.asBool();
    PointFromString(text);
    SizeFromString(text);
    RectFromString(text);

    unsigned char* decoded = nullptr;
    // Re-encoding runs only when decoding produced a buffer. Both buffers are released with free,
    // which does nothing for a null pointer.
    const int decodedLength = base64Decode(data, static_cast<unsigned>(size), &decoded);
    char* encoded = nullptr;
    if (decoded)
        base64Encode(decoded, static_cast<unsigned>(decodedLength), &encoded);
    std::free(decoded);
    std::free(encoded);
    return 0;
}
