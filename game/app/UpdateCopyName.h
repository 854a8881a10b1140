#pragma once

#include <string>

// The executable's self-update writes the new executable beside the running
// one under the copy's name, and the copy moves itself back over the
// original. Only the file name counts, never a folder above it.

// The copy's path: the file name's stem + "Update" + its extension
// ("dir/Korvant.exe" gives "dir/KorvantUpdate.exe", "dir/korvant"
// gives "dir/korvantUpdate").
std::string UpdateCopyPath(const std::string& executablePath);

// The original's path when the path is an update copy's ("dir/korvantUpdate"
// gives "dir/korvant"), else the empty text.
std::string UpdateTargetPath(const std::string& copyPath);
