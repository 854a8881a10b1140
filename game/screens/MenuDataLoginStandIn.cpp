/*
 * Records the status keys shown and hands login responses to a sink the tests may set, both held
 * in function-local statics made on first use.
 */
#include "game/screens/MenuDataLoginStandIn.h"

namespace DlgWrk {

MenuDataLogin* MenuDataLoginInstance = nullptr;

} // namespace DlgWrk

void LoginShowStatus(const char* key)
{
    // A null key is stored as an empty string.
    GetLoginStatusKeys().emplace_back(key ? key : "");
}

void LoginApplyResponse(const LoginResponse& response)
{
    // With no sink set, the response is dropped.
    if (GetLoginResponseSink())
        GetLoginResponseSink()(response);
}

std::function<void(const LoginResponse&)>& GetLoginResponseSink()
{
    static std::function<void(const LoginResponse&)> sink;
    return sink;
}

std::vector<std::string>& GetLoginStatusKeys()
{
    static std::vector<std::string> keys;
    return keys;
}
