#include "DescriptionReader.h"

#include <cstdio>
#include <fstream>

bool readDescription(const char* path, const StatementHandler& handle)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string statement;
        if (!(words >> statement))
            continue;
        if (!handle(statement, words)) {
            std::fprintf(stderr, "%s:%d: cannot read \"%s\"\n", path, number, line.c_str());
            return false;
        }
    }
    return true;
}
