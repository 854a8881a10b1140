#include "game/app/AppDelegate.h"
#include "game/base/CrashReporter.h"
#include "game/base/ProcessArguments.h"
#include "game/app/ReplaceStep.h"
#include "game/client/TrayNotification.h"
#include "game/app/UserDefaultData.h"
#include "game/screens/InstallScreens.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // Before any other game code, so that reports cover all of it.
    StartCrashReporter();
    std::atexit(ReleaseTrayNotifications);

    SetProcessArguments(argc, argv);

    // The second step of the self-update: no window, no settings.
    if (HasProcessArgument("replace")) {
        PerformReplaceStep();
        return 0;
    }

    // The delegate is the single application; run returns after the last
    // (purging) frame once the window is closed.
    int result = 0;
    {
        InstallScreens();
        AppDelegate app;
        InstallUserDefaultData();
        app.updateNeeded = true;
        result = app.run();
    }
    return result;
}
