#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::fuzz {

// What every fuzz target starts from, set up on its first input: the
// director, the file utilities with a fresh scratch folder as the writable
// path, the GL stub in place of a driver and the configuration a capable
// GPU gives. Torn down, scratch folder and all, when the process exits.
void startEngine();

// The scratch folder, ending in '/'.
const std::string& scratchFolder();

// Writes bytes to a file of the scratch folder; its full path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

// A file committed beside the targets (tests/fuzz/<name>).
std::string committedFile(const std::string& name);

// As at the end of a frame: the autorelease pool lets go of what it holds.
void endFrame();

} // namespace engine::fuzz

// The entry point each target defines (libFuzzer's name).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
