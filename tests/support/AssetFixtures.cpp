/*
 * Builds test inputs for the asset code: manifest and version JSON written by hand from a
 * FixtureManifest, and ZIP archives made with minizip and then patched byte by byte. little and
 * putLittle read and write the ZIP format's little-endian fields, and directoryRecord locates an
 * entry's central directory record. Each patching function works on a copy and returns an empty
 * string when the archive's layout does not match what it expects.
 */
#include "tests/support/AssetFixtures.h"

#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <minizip/zip.h>

#include <cstdint>
#include <cstdio>

namespace engine::testing {

namespace {

// Yields the version member and any remote URLs without braces, shared by the manifest and the
// version file.
std::string versionPart(const FixtureManifest& manifest)
{
    std::string json = "\"version\": \"" + manifest.version + "\"";
    if (!manifest.remoteManifestUrl.empty())
        json += ", \"remoteManifestUrl\": \"" + manifest.remoteManifestUrl + "\"";
    if (!manifest.remoteVersionUrl.empty())
        json += ", \"remoteVersionUrl\": \"" + manifest.remoteVersionUrl + "\"";
    return json;
}

} // namespace

std::string manifestJson(const FixtureManifest& manifest, FixtureDigest digest)
{
    std::string json = "{" + versionPart(manifest);
    if (!manifest.packageUrl.empty())
        json += ", \"packageUrl\": \"" + manifest.packageUrl + "\"";
    json += ", \"assets\": {";
    bool first = true;
    for (const auto& [key, asset] : manifest.assets) {
        // Puts a comma before every asset but the first.
        json += first ? "" : ", ";
        first = false;
        // An asset's own md5 wins; an empty one is replaced by digest(content).
        json += "\"" + key + "\": {\"md5\": \"" + (asset.md5.empty() ? digest(asset.content) : asset.md5) + "\"";
        if (!asset.path.empty())
            json += ", \"path\": \"" + asset.path + "\"";
        if (asset.compressed)
            json += ", \"compressed\": true";
        // -1 leaves the member out; 0 and above are written as numbers.
        if (asset.downloadState >= 0)
            json += ", \"downloadState\": " + std::to_string(asset.downloadState);
        json += "}";
    }
    json += "}";
    // An empty list leaves out the whole searchPaths member.
    if (!manifest.searchPaths.empty()) {
        json += ", \"searchPaths\": [";
        for (size_t i = 0; i < manifest.searchPaths.size(); ++i)
            json += (i > 0 ? ", \"" : "\"") + manifest.searchPaths[i] + "\"";
        json += "]";
    }
    return json + "}";
}

std::string versionJson(const FixtureManifest& manifest)
{
    return "{" + versionPart(manifest) + "}";
}

std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    TempDir dir;
    const std::string path = dir.path() + "archive.zip";
    // The archive is written to a file in a temporary directory and read back as bytes.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    // Returns empty when minizip cannot create the file.
    if (!zip)
        return {};
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        // The zeroed info gives every entry a zero timestamp and no attributes.
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        if (!content.empty())
            zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return readFile(path);
}

namespace {

// Reads width bytes as little-endian; bytes 50 4b 05 06 give 0x06054b50, the
// end-of-central-directory signature.
uint32_t little(const std::string& bytes, size_t at, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

void putLittle(std::string& bytes, size_t at, size_t width, uint32_t value)
{
    for (size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string repeatZipEntry(const std::string& zip, size_t copies)
{
    constexpr size_t kEndRecord = 22;
    constexpr size_t kDirectoryRecord = 46;
    // Copies must fit the 16-bit entry counts; the archive is assumed to have no comment, so its
    // end record is its last 22 bytes.
    if (zip.size() < kEndRecord || copies == 0 || copies > 0xFFFF)
        return {};
    const size_t end = zip.size() - kEndRecord;
    // Offset 16 of the end record is where the central directory starts.
    const size_t directory = little(zip, end + 16, 4);
    // Offset 10 is the total entry count, which must be exactly 1.
    if (little(zip, end, 4) != 0x06054b50 || little(zip, end + 10, 2) != 1 || directory >= end)
        return {};
    // Everything between the directory start and the end record is taken as the single entry's
    // record.
    const std::string record = zip.substr(directory, end - directory);
    const size_t nameLength = little(record, 28, 2);
    // Offset 28 is the name length; the name needs three characters to hold the copy number.
    if (record.size() < kDirectoryRecord + nameLength || nameLength < 3)
        return {};
    std::string out = zip.substr(0, directory);
    for (size_t i = 0; i < copies; ++i) {
        std::string copy = record;
        char digits[8];
        // Copy 1234 is numbered 234, so names repeat after 1000 copies.
        std::snprintf(digits, sizeof digits, "%03zu", i % 1000);
        copy.replace(kDirectoryRecord + nameLength - 3, 3, digits, 3);
        out += copy;
    }
    std::string tail = zip.substr(end);
    // The entry counts at offsets 8 and 10 and the directory size at 12 are rewritten; the
    // directory start is unchanged, so 100 copies of a 60-byte record give a size of 6000.
    putLittle(tail, 8, 2, static_cast<uint32_t>(copies));
    putLittle(tail, 10, 2, static_cast<uint32_t>(copies));
    putLittle(tail, 12, 4, static_cast<uint32_t>(record.size() * copies));
    return out + tail;
}

namespace {

constexpr size_t kEndRecord = 22;
constexpr size_t kDirectoryRecord = 46;
constexpr size_t kLocalHeader = 30;

// Where the central directory's record of an entry starts, or npos.
size_t directoryRecord(const std::string& zip, size_t index)
{
    if (zip.size() < kEndRecord)
        return std::string::npos;
    const size_t end = zip.size() - kEndRecord;
    if (little(zip, end, 4) != 0x06054b50 || index >= little(zip, end + 10, 2))
        return std::string::npos;
    size_t record = little(zip, end + 16, 4);
    // Each record is 46 bytes plus its name, extra and comment lengths, read from offsets 28, 30
    // and 32; the walk stops before it would run past the end record.
    for (size_t i = 0; i < index && record + kDirectoryRecord <= end; ++i)
        record += kDirectoryRecord + little(zip, record + 28, 2) + little(zip, record + 30, 2) + little(zip, record + 32, 2);
    return record + kDirectoryRecord <= end ? record : std::string::npos;
}

} // namespace

std::string damageZipEntry(const std::string& zip, size_t index, bool checksum)
{
    const size_t record = directoryRecord(zip, index);
    // Offset 20 is the compressed size; an entry with no data has nothing to damage.
    if (record == std::string::npos || little(zip, record + 20, 4) == 0)
        return {};
    // Offset 42 gives the entry's local header.
    const size_t local = little(zip, record + 42, 4);
    if (local + kLocalHeader > zip.size())
        return {};
    // Data follows the 30-byte local header, its name (length at 26) and its extra field (length
    // at 28).
    const size_t data = local + kLocalHeader + little(zip, local + 26, 2) + little(zip, local + 28, 2);
    if (data >= zip.size())
        return {};
    std::string damaged = zip;
    if (checksum) {
        // The checksum sits at offset 16 in the central record and 14 in the local header; both
        // get the same value with its lowest bit flipped, so the headers still agree with each
        // other but not with the data.
        const uint32_t wrong = little(zip, record + 16, 4) ^ 1u;
        putLittle(damaged, record + 16, 4, wrong);
        putLittle(damaged, local + 14, 4, wrong);
    } else {
        // Sets the two block-type bits after the final-block bit to 11, the reserved type.
        damaged[data] = static_cast<char>(damaged[data] | 0x06);
    }
    return damaged;
}

std::string markZipEntryAsLink(const std::string& zip, size_t index)
{
    // The high byte 3 marks Unix as the host system, and the low byte 20 is the version that wrote
    // the entry.
    constexpr uint32_t kMadeOnUnix = 3 << 8 | 20;
    // Octal 0120777: the symbolic-link file type with all permission bits set.
    constexpr uint32_t kLinkMode = 0120777;
    const size_t record = directoryRecord(zip, index);
    if (record == std::string::npos)
        return {};
    std::string marked = zip;
    putLittle(marked, record + 4, 2, kMadeOnUnix);
    // Offset 38 holds the external attributes, whose high 16 bits carry the Unix mode.
    putLittle(marked, record + 38, 4, kLinkMode << 16);
    return marked;
}

} // namespace engine::testing
