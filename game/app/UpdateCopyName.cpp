/*
 * Both directions split the path the same way, so a copy path fed back to UpdateTargetPath gives
 * the original path with its folder and extension unchanged.
 */
#include "game/app/UpdateCopyName.h"

#include <string_view>

namespace {

constexpr std::string_view kCopySuffix = "Update";

struct PathParts {
    std::string folder; // up to and including the last '/'
    std::string stem;
    std::string extension; // from the file name's last '.', or empty
};

PathParts split(const std::string& path)
{
    PathParts parts;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    parts.folder = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    // A leading dot starts a hidden name, not an extension.
    const size_t dot = name.rfind('.');
    // ".config" keeps its whole name as the stem, while "a.b.c" splits into the stem "a.b" and the
    // extension ".c".
    if (dot == std::string::npos || dot == 0) {
        parts.stem = name;
    } else {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

} // namespace

std::string UpdateCopyPath(const std::string& executablePath)
{
    const PathParts parts = split(executablePath);
    // A path that ends in '/' has an empty name and gets no copy path.
    if (parts.stem.empty())
        return {};
    return parts.folder + parts.stem + std::string(kCopySuffix) + parts.extension;
}

std::string UpdateTargetPath(const std::string& copyPath)
{
    const PathParts parts = split(copyPath);
    const std::string_view stem = parts.stem;
    // The stem must be longer than the suffix, so a file named just "Update" has no target;
    // "gameUpdate.exe" gives "game.exe".
    if (stem.size() <= kCopySuffix.size() || stem.substr(stem.size() - kCopySuffix.size()) != kCopySuffix)
        return {};
    return parts.folder + std::string(stem.substr(0, stem.size() - kCopySuffix.size())) + parts.extension;
}
