#pragma once

class DialogManager;

namespace DlgWrk {

struct MenuDataGameMain;
struct MenuDataLogin;

// The screens' state objects of one dialog manager. The first manager's
// objects are the ones the globals name (a tool or test may make a second
// manager beside the client's).
struct MenuData {
    MenuDataGameMain* game = nullptr;
    MenuDataLogin* login = nullptr;
};

// Called when a dialog manager is made (the screens' state it keeps,
// InstallScreens.cpp): the in-game panel's object, the login screen's, then
// the panel's set of the other screens'.
MenuData CreateMenuData(DialogManager& manager);
// Called when that state is freed, once the manager's dialogs are gone: the
// set first, then the panel's and the login screen's objects; their globals
// are cleared.
void DestroyMenuData(MenuData& data);

} // namespace DlgWrk
