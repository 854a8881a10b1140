#pragma once

#include <functional>
#include <string>
#include <vector>

struct LoginResponse;

namespace DlgWrk {

// The login screen's state as the client's connection notice reaches it:
// the request to log in waits until the connection is accepted. The screens
// replace this file.
struct MenuDataLogin {
    bool connected = false;
};

// The login screen's state; null while it does not exist.
extern MenuDataLogin* MenuDataLoginInstance;

} // namespace DlgWrk

// The login screen's status text becomes the localised text of the key.
void LoginShowStatus(const char* key);
// The keys shown so far, for the tests.
std::vector<std::string>& GetLoginStatusKeys();

// The login screen shows the login response (version refused, hero list, no
// hero, ban, other refusals). Here the response goes to the sink, when the
// tests have set one, for the length of the call.
void LoginApplyResponse(const LoginResponse& response);
std::function<void(const LoginResponse&)>& GetLoginResponseSink();
