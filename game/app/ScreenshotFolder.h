#pragma once

#include <string>

// Where screenshots go: a folder named by the localised "app_name" in the
// user's pictures folder, else "screenshots/" of the writable folder.

// XDG_PICTURES_DIR of user-dirs.dirs (in $XDG_CONFIG_HOME, else
// ~/.config), else $HOME/Pictures; without a trailing '/'. Empty without a
// home folder.
std::string UserPicturesFolder();

// <pictures>/<appName>/ when the name is one plain folder name and the
// folder exists or can be made, else <writable>screenshots/ (made when
// missing; a failure to make it is ignored). With a trailing '/'.
std::string MakeScreenshotFolder(const std::string& pictures, const std::string& appName,
                                 const std::string& writable);

// MakeScreenshotFolder for this user and the client's localisation,
// computed at the first call and kept.
std::string GetScreenshotFolder();
