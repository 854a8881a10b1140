/*
 * Walks the objects mapped into the process to find GL driver libraries, then takes an extra
 * pinned reference to each so they stay mapped.
 */
#include "tests/support/GLDriver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace engine::testing {

namespace {

int collectDriverPath(dl_phdr_info* info, size_t, void* paths)
{
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        static_cast<std::vector<std::string>*>(paths)->push_back(info->dlpi_name);
    return 0;
}

} // namespace

std::vector<std::string> loadedGLDriverPaths()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(collectDriverPath, &paths);
    return paths;
}

void keepGLDriversLoaded()
{
    // RTLD_NOLOAD opens only a library already mapped, and RTLD_NODELETE keeps it mapped after its
    // last close.
    for (const std::string& path : loadedGLDriverPaths())
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace engine::testing
