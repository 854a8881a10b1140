#pragma once

#include "game/client/LoginMessages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the login screen shows of the client's notices until the screen
// itself is built: status keys are recorded, answers and connection errors
// are appended, as localised text, to the "ConsoleDisplay" of an open
// "Login".

// The login screen's status text becomes the localised text of the key.
void LoginShowStatus(const char* key);
// The keys shown so far, for the tests.
std::vector<std::string>& GetLoginStatusKeys();

// The login screen shows the login response (version refused, hero list, no
// hero, ban, other refusals). Here the response goes to the sink, when the
// tests have set one, for the length of the call.
void LoginApplyResponse(const LoginResponse& response);
std::function<void(const LoginResponse&)>& GetLoginResponseSink();

// The answer to a hero request, as the interface hands it on with the world
// name: appends the text of its key ("login_response_%d" of its kind). The
// kinds shown so far are kept for the tests.
void LoginShowResponse(const LoginResponse& response);
std::vector<uint8_t>& GetShownLoginResponses();
// Appends the localised text of the key.
void LoginShowConnectError(const char* key);
