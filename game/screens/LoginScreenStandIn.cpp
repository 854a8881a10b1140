/*
 * Records the login screen's notices and shows some of them as localised text in the
 * "ConsoleDisplay" of an open "Login" dialog. Status keys and shown response kinds build up in
 * static vectors that last for the whole program. LoginApplyResponse passes a response on only to
 * a sink installed through GetLoginResponseSink.
 */
#include "game/screens/LoginScreenStandIn.h"

#include "game/client/Client.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogText.h"

#include <cstdio>

namespace {

// If there is no client, no open "Login" root, no "ConsoleDisplay" or a console that is not text,
// the call returns and the notice is dropped.
void appendToConsole(const std::string& key)
{
    if (!GlobalClient)
        return;
    DialogManager& manager = GlobalClient->dialogManager;
    DialogInfo* login = manager.GetDialogInfo("Login");
    if (!login || !login->openRoot)
        return;
    DialogItem* console = login->openRoot->FindChild("ConsoleDisplay");
    DialogText* text = console ? console->AsText() : nullptr;
    if (!text)
        return;
    text->AppendReadyText(manager.GetLocalization().Get(key));
    text->AppendNewLine();
}

} // namespace

void LoginShowStatus(const char* key)
{
    // A null key is stored as an empty string, so each call adds exactly one entry.
    GetLoginStatusKeys().emplace_back(key ? key : "");
}

std::vector<std::string>& GetLoginStatusKeys()
{
    static std::vector<std::string> keys;
    return keys;
}

void LoginApplyResponse(const LoginResponse& response)
{
    if (GetLoginResponseSink())
        GetLoginResponseSink()(response);
}

std::function<void(const LoginResponse&)>& GetLoginResponseSink()
{
    static std::function<void(const LoginResponse&)> sink;
    return sink;
}

std::vector<uint8_t>& GetShownLoginResponses()
{
    static std::vector<uint8_t> kinds;
    return kinds;
}

void LoginShowResponse(const LoginResponse& response)
{
    GetShownLoginResponses().push_back(response.kind);
    char key[32];
    // For example, kind 3 gives the key "login_response_3".
    std::snprintf(key, sizeof key, "login_response_%d", response.kind);
    appendToConsole(key);
}

void LoginShowConnectError(const char* key)
{
    appendToConsole(key ? key : "");
}
