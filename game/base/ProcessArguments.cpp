/*
 * Keeps a copy of the command line in a function-local vector, filled by SetProcessArguments and
 * read by the two getters.
 */
#include "game/base/ProcessArguments.h"

#include <algorithm>

namespace {

std::vector<std::string>& arguments()
{
    // Function-local, so the vector is constructed on first use from whichever function reaches it
    // first.
    static std::vector<std::string> s_arguments;
    return s_arguments;
}

} // namespace

void SetProcessArguments(int argc, char** argv)
{
    std::vector<std::string>& list = arguments();
    list.clear();
    // Stops at argc or at the first null entry, whichever comes first; a null argv leaves the list
    // empty.
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        list.emplace_back(argv[i]);
}

const std::vector<std::string>& GetProcessArguments()
{
    return arguments();
}

bool HasProcessArgument(const std::string& word)
{
    const std::vector<std::string>& list = arguments();
    // The search starts after element 0, so the program's own path never matches.
    return list.size() > 1 && std::find(list.begin() + 1, list.end(), word) != list.end();
}
