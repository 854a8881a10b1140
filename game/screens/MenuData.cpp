/*
 * Makes and frees the screens' state objects of one dialog manager. Each global is set only while
 * it is still null and cleared only when it names the object being freed. As a result, a second
 * manager never takes over or clears the first manager's globals.
 */
#include "game/screens/MenuData.h"

#include "game/screens/MenuDataGameMain.h"
#include "game/screens/MenuDataLogin.h"

namespace DlgWrk {

MenuData CreateMenuData(DialogManager& manager)
{
    MenuData data;
    data.game = new MenuDataGameMain();
    data.game->manager = &manager;
    if (!MenuDataGameMainInstance)
        MenuDataGameMainInstance = data.game;
    data.login = new MenuDataLogin();
    if (!MenuDataLoginInstance)
        MenuDataLoginInstance = data.login;
    data.game->set.Create();
    return data;
}

void DestroyMenuData(MenuData& data)
{
    if (data.game) {
        data.game->set.Destroy();
        if (MenuDataGameMainInstance == data.game)
            MenuDataGameMainInstance = nullptr;
        delete data.game;
        data.game = nullptr;
    }
    if (data.login) {
        if (MenuDataLoginInstance == data.login)
            MenuDataLoginInstance = nullptr;
        delete data.login;
        data.login = nullptr;
    }
}

} // namespace DlgWrk
