// Writes the prototype file of the sample resources from its text source.
//
// Regenerate (from the repository root, with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target resource-prototypes
// or build/<dir>/tools/make-prototypes resources/worlds/EntityPrototypes.txt
//   resources/worlds/EntityPrototypes.bin

#include "tools/prototypes/PrototypeWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s source.txt out.bin\n", argv[0]);
        return 2;
    }
    std::ifstream source(argv[1], std::ios::binary);
    if (!source) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << source.rdbuf();

    std::vector<PrototypeRecord> records;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ParsePrototypeText(text.str(), records, error) || !BuildPrototypeFile(records, bytes, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
