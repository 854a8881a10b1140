#pragma once

#include "tests/fuzz/FuzzEngine.h"

#include "engine/platform/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::fuzz {

// An input that holds several files: each after its length as 16 bits,
// little-endian, the length cut to what is left. Parts the input does not
// reach are empty; there are always count of them.
inline std::vector<std::string_view> splitParts(const uint8_t* data, size_t size, size_t count)
{
    std::vector<std::string_view> parts(count);
    size_t at = 0;
    for (size_t i = 0; i < count && at + 2 <= size; ++i) {
        const size_t length = std::min<size_t>(static_cast<size_t>(data[at] | data[at + 1] << 8), size - at - 2);
        parts[i] = std::string_view(reinterpret_cast<const char*>(data) + at + 2, length);
        at += 2 + length;
    }
    return parts;
}

// Once per process: the folders made below the scratch folder, and the
// scratch folder in front of the other search paths given.
inline void searchScratchFirst(const std::vector<std::string>& folders, std::vector<std::string> after = {})
{
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& folder : folders)
        files->createDirectory(scratchFolder() + folder);
    after.insert(after.begin(), scratchFolder());
    files->setSearchPaths(after);
}

// The input's parts as the scratch folder's files of those names, one part
// a name; an empty part removes its file when emptyRemoves. The file
// utilities forget what they found before.
inline void writeParts(const uint8_t* data, size_t size, const std::vector<const char*>& names,
                       bool emptyRemoves = false)
{
    const std::vector<std::string_view> parts = splitParts(data, size, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (parts[i].empty() && emptyRemoves)
            FileUtils::getInstance()->removeFile(scratchFolder() + names[i]);
        else
            writeScratchFile(names[i], reinterpret_cast<const uint8_t*>(parts[i].data()), parts[i].size());
    }
    FileUtils::getInstance()->purgeCachedEntries();
}

} // namespace engine::fuzz
