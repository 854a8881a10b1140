#pragma once

#include <string>
#include <string_view>

class Browser;
class DialogItem;

// The help browser "Help" (worker Menu_Help, ScreenWorkers.h): the help
// site's pages, fetched while the screen is open, with a history of ten.

// Whether a page's link may be opened: a plain page name of the help site
// (ASCII letters, digits, '_', '-', '.' and '/'), neither empty, nor
// starting with '/', nor holding ".." or "//". Anything else (another
// site, a scheme, a query) is refused.
bool IsHelpPageName(std::string_view name);

// The address of a page: the help site's base address (the client
// configuration's, ending in "/") followed by the page name.
std::string GetHelpPageAddress(std::string_view page);

// The open screen's browser; null while the screen is closed.
Browser* GetHelpBrowser();
