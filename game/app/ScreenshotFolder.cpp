/*
 * Works out where screenshots go. The pictures folder comes from the XDG user-dirs file or
 * defaults to Pictures under HOME, and an application folder is made below it; the writable
 * folder's screenshots/ serves when that fails. The result is computed once per process under a
 * once_flag, so the client's localisation at the first call decides the folder for the rest of the
 * run.
 */
#include "game/app/ScreenshotFolder.h"

#include "game/base/PlainFileName.h"
#include "game/client/Client.h"

#include "engine/platform/FileUtils.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace {

const char* const kAppNameKey = "app_name";
const char* const kFallbackFolder = "screenshots/";

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string withoutTrailingSlashes(std::string path)
{
    // A lone "/" is kept so that the root folder does not become an empty path; "/home/u//"
    // becomes "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder a user-dirs.dirs line names: "$HOME/..." or an absolute path
// in double quotes; empty for anything else.
std::string picturesEntry(const std::string& line, const std::string& home)
{
    const std::string key = "XDG_PICTURES_DIR=";
    const size_t start = line.find_first_not_of(" \t");
    // Blanks may come before the key; a line starting with '#' fails the compare and is skipped.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
        return {};
    const size_t open = start + key.size();
    const size_t close = line.find('"', open + 1);
    // The value must begin with a quote right after '='. The closing quote is searched from the
    // character after the opening one, so an empty value "" is found and then rejected below.
    if (open >= line.size() || line[open] != '"' || close == std::string::npos)
        return {};
    const std::string value = line.substr(open + 1, close - open - 1);
    const std::string homePrefix = "$HOME";
    if (value.compare(0, homePrefix.size(), homePrefix) == 0) {
        const std::string rest = value.substr(homePrefix.size());
        // $HOME must be followed by '/' or by nothing, so "$HOMEX" is rejected; with HOME=/home/u,
        // "$HOME/Pics" gives /home/u/Pics.
        if (home.empty() || (!rest.empty() && rest[0] != '/'))
            return {};
        return withoutTrailingSlashes(home + rest);
    }
    return !value.empty() && value[0] == '/' ? withoutTrailingSlashes(value) : std::string();
}

} // namespace

std::string UserPicturesFolder()
{
    const std::string home = withoutTrailingSlashes(environment("HOME"));
    std::string config = environment("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config, and without HOME
    // there is no config folder at all.
    if (config.empty() || config[0] != '/')
        config = home.empty() ? std::string() : home + "/.config";
    if (!config.empty()) {
        std::ifstream in(withoutTrailingSlashes(config) + "/user-dirs.dirs");
        std::string line;
        std::string found;
        // Every valid line replaces the one before, so the last XDG_PICTURES_DIR line wins; a
        // missing file reads as no lines.
        while (std::getline(in, line)) {
            const std::string entry = picturesEntry(line, home);
            if (!entry.empty())
                found = entry;
        }
        if (!found.empty())
            return found;
    }
    return home.empty() ? std::string() : home + "/Pictures";
}

std::string MakeScreenshotFolder(const std::string& pictures, const std::string& appName,
                                 const std::string& writable)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The name comes from downloadable localisation: it may only name a
    // folder right below the pictures.
    if (!pictures.empty() && IsPlainFileName(appName)) {
        const std::string folder = withoutTrailingSlashes(pictures) + "/" + appName + "/";
        if (files->createDirectory(folder))
            return folder;
    }
    const std::string folder = writable + kFallbackFolder;
    files->createDirectory(folder);
    return folder;
}

std::string GetScreenshotFolder()
{
    static std::once_flag s_once;
    static std::string s_folder;
    std::call_once(s_once, [] {
        const Client* client = GlobalClient;
        // Without a client the key itself serves as the folder name.
        const std::string appName =
            client ? client->dialogManager.GetLocalization().Get(kAppNameKey) : std::string(kAppNameKey);
        s_folder = MakeScreenshotFolder(UserPicturesFolder(), appName,
                                        engine::FileUtils::getInstance()->getWritablePath());
    });
    return s_folder;
}
