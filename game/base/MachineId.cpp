#include "game/base/MachineId.h"

#include <cctype>
#include <fstream>

namespace {

constexpr size_t kDigits = 32;
const char* const kNoIdentifier = "BAD_UNIQUE";

// The digits of one file, or empty.
std::string readDigits(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // A little more than an id with its line end: anything longer is not one.
    char buffer[kDigits + 4] = {};
    in.read(buffer, sizeof buffer);
    std::string text(buffer, static_cast<size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.size() != kDigits)
        return {};
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return text;
}

} // namespace

std::string ReadMachineGuid(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        const std::string digits = readDigits(path);
        if (digits.empty())
            continue;
        std::string guid = digits.substr(0, 8) + '-' + digits.substr(8, 4) + '-' + digits.substr(12, 4) + '-'
            + digits.substr(16, 4) + '-' + digits.substr(20, 12);
        // The registry's string value came with its terminating zero, and the
        // server expects it.
        guid.push_back('\0');
        return guid;
    }
    return kNoIdentifier;
}

std::string GetMachineId()
{
    static const std::string s_id = ReadMachineGuid({"/etc/machine-id", "/var/lib/dbus/machine-id"});
    return s_id;
}
