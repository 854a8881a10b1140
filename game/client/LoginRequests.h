#pragma once

#include <string>

struct LoginCredentials;
struct LoginResponseEntry;

// The login screen's requests. Each is dropped while there is no connection.

// 152: logs the account in with the salted digest, then waits for the login
// response. The login constant becomes the identity digest first.
void SendLoginRequest(const LoginCredentials& account);
// 150: plays the hero of the entry, then waits for the hero response.
void SendLoginHero(const LoginResponseEntry& entry);
// 151: creates a hero of the name for the account (no wait).
void SendCreateHero(const LoginCredentials& account, const char* heroName, bool flag);

// The login digest of the account as the request sends it: over the login
// constant, the password digest and the server's text (empty before 51).
std::string MakeAccountDigest(const LoginCredentials& account, const std::string& loginConstant,
                              const std::string& serverText);
