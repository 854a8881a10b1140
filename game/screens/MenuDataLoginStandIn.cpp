#include "game/screens/MenuDataLoginStandIn.h"

namespace DlgWrk {

MenuDataLogin* MenuDataLoginInstance = nullptr;

} // namespace DlgWrk

void LoginShowStatus(const char* key)
{
    GetLoginStatusKeys().emplace_back(key ? key : "");
}

std::vector<std::string>& GetLoginStatusKeys()
{
    static std::vector<std::string> keys;
    return keys;
}
