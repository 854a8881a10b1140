/*
 * Starts the engine once per process for the fuzz targets and gives them a scratch folder.
 * startEngine makes a unique temporary folder, registers its removal at exit, then installs the GL
 * stub, creates the director, points writable files at the folder and gathers GPU information. The
 * other functions build paths from the stored folder or empty the autorelease pool.
 */
#include "tests/fuzz/FuzzEngine.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/FileUtils.h"
#include "tests/fuzz/GLStub.h"
#include "tests/support/EngineTestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine::fuzz {

namespace {

// Empty until the first startEngine; once set, it also marks the engine as started.
std::string s_scratch;

void stopEngine()
{
    testing::resetEngineSingletons();
    std::error_code ignored;
    // The error_code overload keeps a failed removal at exit from throwing.
    std::filesystem::remove_all(s_scratch, ignored);
}

} // namespace

void startEngine()
{
    if (!s_scratch.empty())
        return;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvant-fuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, hence the mutable string; no target can run without
    // the folder, so failure aborts.
    if (!mkdtemp(pattern.data()))
        std::abort();
    s_scratch = pattern + "/";
    std::atexit(stopEngine);

    installGLStub();
    Director::getInstance();
    FileUtils::getInstance()->setWritablePath(s_scratch);
    Configuration::getInstance()->gatherGPUInfo();
}

const std::string& scratchFolder()
{
    return s_scratch;
}

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = s_scratch + name;
    // trunc replaces an earlier input of the same name; the temporary stream closes at the end of
    // the statement, so the file is complete before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return path;
}

std::string committedFile(const std::string& name)
{
    return std::string(KORVANT_FUZZ_DIR) + name;
}

void endFrame()
{
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace engine::fuzz
