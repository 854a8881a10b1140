/*
 * Defines the login screen's global and reads the login dialog data once from the "Login" element
 * of the dialog manager's data.
 */
#include "game/screens/MenuDataLogin.h"

#include "game/screens/ScreenWorkers.h"
#include "game/client/ObserverDialog.h"

#include <tinyxml2.h>

namespace DlgWrk {

MenuDataLogin* MenuDataLoginInstance = nullptr;

MenuDataLogin::MenuDataLogin() = default;
MenuDataLogin::~MenuDataLogin() = default;

bool MenuDataLogin::Data::Init(DialogManager& manager)
{
    // Later calls return at once, so the data is read only on the first call.
    if (initialised)
        return true;
    const tinyxml2::XMLElement* element = FindDataElement(manager, "Login");
    // Without the element or its "TimeWaitServer" child the wait keeps its earlier value, 0 at
    // first; a missing "Value" attribute reads as 0.
    if (const tinyxml2::XMLElement* wait = element ? element->FirstChildElement("TimeWaitServer") : nullptr)
        timeWaitServer = wait->IntAttribute("Value", 0);
    // All three animations are loaded even when the element is null, each with the same callback.
    LoadAnimation(animation, element, "Animation", "Menu_Login_Animation", Menu_Login_Animation);
    LoadAnimation(registerPanel, element, "AnimationRegPanel", "Menu_Login_Animation", Menu_Login_Animation);
    LoadAnimation(authorisePanel, element, "AnimationAuthPanel", "Menu_Login_Animation", Menu_Login_Animation);
    initialised = 1;
    // Always reports success.
    return true;
}

} // namespace DlgWrk
