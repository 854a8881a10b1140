#include "game/app/AppDelegate.h"

int main()
{
    // The delegate is the single application; run returns after the last
    // (purging) frame once the window is closed.
    int result = 0;
    {
        AppDelegate app;
        result = app.run();
    }
    return result;
}
