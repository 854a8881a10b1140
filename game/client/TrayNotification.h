#pragma once

#include <functional>
#include <string>

// Desktop notifications while the game window is minimised (system and
// chat messages). Each shows on a short-lived thread of its own for at most
// 8 s; while one with a title shows, another with that title is not shown
// (a lock file "Korvant-NotifyUser-" + title in $XDG_RUNTIME_DIR, else in
// the writable folder, keeps it so across processes). A click on it
// restores the window on the main thread.

// What notifications need of the desktop; tests replace it (a display
// without a window manager never minimises a window).
struct TrayNotificationHooks {
    // Whether the game window is minimised; false without a window.
    std::function<bool()> isIconified;
    // Restores the minimised window; main thread.
    std::function<void()> restoreWindow;
    // Shows one notification and returns once it is gone, at the latest
    // after the expiry: the action the user chose ("default" for a click on
    // the notification), else empty. Runs on the notification's thread.
    std::function<std::string(const std::string& title, const std::string& text, int expiryMs)> notifier;
};

// Members left empty take the defaults: the director's GL view, and
// RunNotifySend.
void SetTrayNotificationHooks(TrayNotificationHooks hooks);

// Main thread. Shows the notification when the window is minimised, both
// texts are non-empty and no notification with this title is showing.
void ShowTrayNotification(const std::string& title, const std::string& text);

// Notifications whose threads have not ended yet.
int TrayNotificationsShowing();

// Runs notify-send (an argument vector, no shell) with the expiry, the
// action "default" and --wait, and gives the action it reports; ends it
// when it outlasts the expiry. Without notify-send: a log line and empty.
std::string RunNotifySend(const std::string& title, const std::string& text, int expiryMs);

// At process exit: ends the notify-send processes still showing, so none
// outlives the game.
void ReleaseTrayNotifications();
