/*
 * Streams the file's whole buffer into a string; a file that cannot be opened yields an empty one.
 */
#include "tests/support/ReadFile.h"

#include <fstream>
#include <sstream>

namespace engine::testing {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace engine::testing
