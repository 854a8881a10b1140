#include "engine/2d/BMFontConfiguration.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// What a number in a line turned out to be. A number outside its field's
// range is refused: the whole line is skipped then, as a line that cannot
// be read at all is.
enum class Number { kAbsent, kRefused, kRead };

// A decimal integer at pos (after white space, with at most one sign), as
// scanf's "%d" reads it; pos moves past it.
template <typename T>
Number readInteger(std::string_view text, size_t& pos, T& out)
{
    static_assert(sizeof(T) <= 4, "fields of 32 bits at most");
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    size_t start = pos;
    bool negative = false;
    if (start < text.size() && (text[start] == '-' || text[start] == '+')) {
        negative = text[start] == '-';
        ++start;
    }
    if (start >= text.size() || text[start] < '0' || text[start] > '9')
        return Number::kAbsent;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), magnitude);
    pos = static_cast<size_t>(end - text.data());
    // Every field fits in 32 bits, so a magnitude beyond them is refused
    // before it is negated.
    if (error != std::errc() || magnitude > UINT32_MAX)
        return Number::kRefused;
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (value < static_cast<int64_t>(std::numeric_limits<T>::min())
        || value > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return Number::kRefused;
    out = static_cast<T>(value);
    return Number::kRead;
}

// A decimal number at pos, as scanf's "%f" reads it; only finite floats
// are taken.
Number readFloat(std::string_view text, size_t& pos, float& out)
{
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    size_t start = pos;
    if (start < text.size() && text[start] == '+')
        ++start;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error == std::errc::invalid_argument)
        return Number::kAbsent;
    pos = static_cast<size_t>(end - text.data());
    if (error != std::errc() || !std::isfinite(value))
        return Number::kRefused;
    out = value;
    return Number::kRead;
}

// Finds keys in order: each key is searched from where the previous value
// began, so the keys of a line must come in the expected order and anything
// between them is skipped. Remembers whether any value was refused.
class KeyReader {
public:
    explicit KeyReader(std::string_view line)
        : _line(line)
    {
    }

    template <typename T>
    bool integer(std::string_view key, T& out)
    {
        size_t pos = 0;
        return seek(key, pos) && take(readInteger(_line, pos, out));
    }

    bool number(std::string_view key, float& out)
    {
        size_t pos = 0;
        return seek(key, pos) && take(readFloat(_line, pos, out));
    }

    // The position of the value after the key.
    bool seek(std::string_view key, size_t& valuePos)
    {
        const size_t at = _line.find(key, _pos);
        if (at == std::string_view::npos)
            return false;
        _pos = at + key.size();
        valuePos = _pos;
        return true;
    }

    bool refused() const { return _refused; }

private:
    bool take(Number number)
    {
        _refused = _refused || number == Number::kRefused;
        return number == Number::kRead;
    }

    std::string_view _line;
    size_t _pos = 0;
    bool _refused = false;
};

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    auto* configuration = new BMFontConfiguration;
    if (!configuration->parseConfigFile(fntFile)) {
        configuration->release();
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

BMFontConfiguration::~BMFontConfiguration() = default;

void BMFontConfiguration::addDefinition(const BMFontDef& definition)
{
    // A later definition of the same character takes the earlier one's place.
    _fontDefDictionary[definition.charID] = definition;
    _characterSet.insert(definition.charID);
}

bool BMFontConfiguration::parseConfigFile(const std::string& fntFile)
{
    const Data data = FileUtils::getInstance()->getDataFromFile(fntFile);
    if (!data.getBytes() || data.getSize() <= 0 || data.getBytes()[0] == 0)
        return false;
    const auto size = static_cast<size_t>(data.getSize());
    if (size >= 3 && std::memcmp(data.getBytes(), "BMF", 3) == 0) {
        parseBinaryConfigFile(data.getBytes(), size, fntFile);
        return true;
    }

    const std::string_view text(reinterpret_cast<const char*>(data.getBytes()), size);
    size_t begin = 0;
    // Every line, the last one too when the file does not end with a line feed.
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;

        if (line.starts_with("info face"))
            parseInfoArguments(line);
        else if (line.starts_with("common lineHeight"))
            parseCommonArguments(line);
        else if (line.starts_with("page id"))
            parseImageFileName(line, fntFile);
        else if (line.starts_with("chars c"))
            continue;
        else if (line.starts_with("char"))
            parseCharacterDefinition(line);
        else if (line.starts_with("kerning first"))
            parseKerningEntry(line);
    }
    return true;
}

void BMFontConfiguration::parseInfoArguments(std::string_view line)
{
    KeyReader reader(line);
    size_t pos = 0;
    if (!reader.seek("padding=", pos))
        return;
    // Top, right, bottom, left in the text; as far as they are there.
    int values[4] = {};
    size_t count = 0;
    for (; count < 4; ++count) {
        if (count > 0) {
            if (pos >= line.size() || line[pos] != ',')
                break;
            ++pos;
        }
        const Number number = readInteger(line, pos, values[count]);
        if (number == Number::kRefused)
            return;
        if (number == Number::kAbsent)
            break;
    }
    int* const order[] = {&_padding.top, &_padding.right, &_padding.bottom, &_padding.left};
    for (size_t i = 0; i < count; ++i)
        *order[i] = values[i];
}

void BMFontConfiguration::parseCommonArguments(std::string_view line)
{
    // scaleW, scaleH and pages follow; nothing uses them.
    KeyReader reader(line);
    int height = 0;
    if (reader.integer("lineHeight=", height))
        _commonHeight = height;
}

void BMFontConfiguration::parseImageFileName(std::string_view line, const std::string& fntFile)
{
    // Only one page is supported: each page line replaces the image.
    const size_t open = line.find('"');
    if (open == std::string_view::npos)
        return;
    size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) {
        close = line.size();
        while (close > open + 1 && isSpace(line[close - 1]))
            --close;
    }
    const std::string fileName(line.substr(open + 1, close - open - 1));
    if (fileName.empty())
        return;
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(fileName, fntFile);
}

void BMFontConfiguration::parseCharacterDefinition(std::string_view line)
{
    KeyReader reader(line);
    BMFontDef definition;
    if (!reader.integer("id=", definition.charID))
        return;
    // The values that are there, in order; the page and channel are not read.
    if (reader.number("x=", definition.rect.origin.x) && reader.number("y=", definition.rect.origin.y)
        && reader.number("width=", definition.rect.size.width)
        && reader.number("height=", definition.rect.size.height) && reader.integer("xoffset=", definition.xOffset)
        && reader.integer("yoffset=", definition.yOffset)) {
        reader.integer("xadvance=", definition.xAdvance);
    }
    if (!reader.refused())
        addDefinition(definition);
}

void BMFontConfiguration::parseKerningEntry(std::string_view line)
{
    KeyReader reader(line);
    int first = 0;
    int second = 0;
    int amount = 0;
    if (reader.integer("first=", first) && reader.integer("second=", second) && reader.integer("amount=", amount))
        _kerningDictionary[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] = amount;
}

void BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size, const std::string& fntFile)
{
    constexpr size_t kHeader = 4; // "BMF" and the format version
    constexpr size_t kBlockHeader = 5; // type and payload size
    constexpr size_t kCharRecord = 20;
    constexpr size_t kKerningRecord = 10;

    size_t pos = kHeader;
    while (pos < size) {
        if (size - pos < kBlockHeader)
            break;
        const unsigned char type = data[pos];
        const size_t blockSize = readLittleEndian32(data + pos + 1);
        pos += kBlockHeader;
        if (blockSize > size - pos)
            break;
        const unsigned char* block = data + pos;
        pos += blockSize;

        switch (type) {
        case 1: // info
            if (blockSize >= 11) {
                _padding.top = block[7];
                _padding.right = block[8];
                _padding.bottom = block[9];
                _padding.left = block[10];
            }
            break;
        case 2: // common
            if (blockSize >= 2)
                _commonHeight = static_cast<int>(readLittleEndian16(block));
            break;
        case 3: { // pages: the first name
            const auto* end = static_cast<const unsigned char*>(std::memchr(block, 0, blockSize));
            const size_t length = end ? static_cast<size_t>(end - block) : blockSize;
            if (length > 0) {
                const std::string fileName(reinterpret_cast<const char*>(block), length);
                _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(fileName, fntFile);
            }
            break;
        }
        case 4: // chars
            for (size_t i = 0; i + kCharRecord <= blockSize; i += kCharRecord) {
                const unsigned char* record = block + i;
                BMFontDef definition;
                definition.charID = readLittleEndian32(record);
                auto field = [record](size_t offset) { return static_cast<float>(readLittleEndian16(record + offset)); };
                definition.rect = Rect(field(4), field(6), field(8), field(10));
                definition.xOffset = static_cast<int16_t>(readLittleEndian16(record + 12));
                definition.yOffset = static_cast<int16_t>(readLittleEndian16(record + 14));
                definition.xAdvance = static_cast<int16_t>(readLittleEndian16(record + 16));
                addDefinition(definition);
            }
            break;
        case 5: // kerning pairs
            for (size_t i = 0; i + kKerningRecord <= blockSize; i += kKerningRecord) {
                const unsigned char* record = block + i;
                _kerningDictionary[kerningKey(readLittleEndian32(record), readLittleEndian32(record + 4))] =
                    static_cast<int16_t>(readLittleEndian16(record + 8));
            }
            break;
        default:
            break;
        }
    }
}

} // namespace engine
