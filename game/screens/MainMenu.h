#pragma once

#include "game/ui/DialogEvents.h"

#include <functional>
#include <string>

class Browser;
class DialogItem;

// The start menu's worker: it shows the client's version, plays the menu
// music, fetches the published version file from the publisher's site and
// shows its text and, when the versions differ, the button to the new
// client. Both site buttons open their page in the user's browser and end
// the program.
int32_t Menu_Main(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);

// The client's version: major, minor, build (shown as 1.074.00).
constexpr int kClientVersion[3] = {1, 74, 0};
// The version file in the site's folder "client".
constexpr const char* kVersionFile = "client/version_2.xml";
constexpr const char* kNewClientPage = "new_client.html";

// Opens a web address in the user's browser; the application's opener by
// default. Tests put a recording one in its place (null restores it).
using UrlOpener = std::function<bool(const std::string&)>;
void SetMainMenuUrlOpener(UrlOpener opener);

// The publisher's site with a final "/": the client configuration's.
std::string GetSiteAddress();

// The open menu's root item, null while the menu is closed.
DialogItem* GetMainMenuRoot();

// The running menu's fetcher, null while the menu is closed.
Browser* GetMainMenuBrowser();

// Whether the version file's text names another client version: it parses
// as XML and has a "Version" element whose "v1", "v2", "v3" (0 when missing
// or unreadable) are not 1, 74, 0.
bool VersionFileNeedsUpdate(const std::string& text);
