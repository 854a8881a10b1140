// Replays inputs through a fuzz target's entry point without libFuzzer: every
// file below the folders named on the command line (folders that do not
// exist hold nothing), in name order. An input that crashes or trips a
// sanitizer ends the program as it would end the fuzzer; an input of any
// size that asks for a block of 64 MiB or more fails the run, as
// libFuzzer's -malloc_limit_mb=64 fails it.

#include "tests/fuzz/FuzzEngine.h"
#include "tests/support/AllocationWatch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> inputsBelow(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// The sanitizer refuses a larger block at the allocation itself, before it
// is made; the watch below adds the block of exactly 64 MiB that libFuzzer
// refuses too. (GCC's runtime knows no malloc_limit_mb.)
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64";
}

int main(int argc, char** argv)
{
    using engine::testing::AllocationWatch;
    size_t replayed = 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path& file : inputsBelow(argv[i])) {
            std::ifstream stream(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            AllocationWatch watch;
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            if (!watch.withinSmallInputLimit()) {
                std::fprintf(stderr, "%s: %zu bytes asked for a block of %zu bytes\n", file.c_str(), bytes.size(),
                             watch.largest());
                ++failures;
            }
            ++replayed;
        }
    }
    std::printf("replayed %zu inputs, %d over the allocation limit\n", replayed, failures);
    if (replayed == 0) {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
