#pragma once

#include <string>

namespace engine::testing {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes. path() ends in '/'.
class TempDir {
public:
    TempDir();
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    // Writes a file below the folder, creating its parent folders.
    std::string write(const std::string& relativePath, const std::string& contents) const;

private:
    std::string _path;
};

} // namespace engine::testing
