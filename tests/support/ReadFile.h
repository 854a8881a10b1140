#pragma once

#include <string>

namespace engine::testing {

// The whole file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

} // namespace engine::testing
