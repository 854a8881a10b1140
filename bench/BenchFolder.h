#pragma once

#include "engine/platform/FileUtils.h"
#include "tools/records/TextRecords.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A temporary resource folder for one benchmark run: the only search path
// while it lives, removed with its files at the end.
class BenchFolder {
public:
    BenchFolder()
    {
        char pattern[] = "/tmp/korvant-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        _folder = pattern;
        engine::FileUtils::getInstance()->setSearchPaths({_folder + "/"});
    }
    ~BenchFolder() { std::filesystem::remove_all(_folder); }

    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    // Writes a file below the folder, creating its parent folders.
    void write(const std::string& relativePath, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path path = std::filesystem::path(_folder) / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::string _folder;
};

// The bytes of a record file the run needs; the reason of a failure ends the
// run.
using RecordFileBuild = bool (*)(const std::vector<TextRecord>& records, std::vector<uint8_t>& bytes,
                                 std::string& error);
inline std::vector<uint8_t> recordFileBytes(const std::vector<TextRecord>& records, RecordFileBuild build)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!build(records, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return bytes;
}
