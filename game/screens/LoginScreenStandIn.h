#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the login screen shows of the client's notices until the screen
// itself is built: status keys are recorded, answers and connection errors
// are appended, as localised text, to the "ConsoleDisplay" of an open
// "Login".

// The answer to a hero request as the interface hands it on: the answer's
// kind and the world name.
struct LoginResponse {
    uint8_t kind = 0;
    std::string text;
};

// The login screen's status text becomes the localised text of the key.
void LoginShowStatus(const char* key);
// The keys shown so far, for the tests.
std::vector<std::string>& GetLoginStatusKeys();

// Appends the text of the answer's key ("login_response_%d" of its kind).
void LoginShowResponse(const LoginResponse& response);
// Appends the localised text of the key.
void LoginShowConnectError(const char* key);
