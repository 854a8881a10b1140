/*
 * Decides whether the downloaded executable in the update root should replace the running one and,
 * if so, hands over to an update copy. The checks run in order: the file must be readable, its MD5
 * must equal the installed manifest's entry for it (ignoring case), and it must differ from the
 * running file. Only then is the copy written, made executable and started, after which the
 * application is asked to quit.
 */
#include "game/app/SelfUpdateExecutable.h"

#include "game/app/AppDelegate.h"
#include "game/client/QuitApplication.h"
#include "game/base/Md5.h"
#include "game/app/ProcessStart.h"
#include "game/app/UpdateCopyName.h"
#include "game/app/UpdateScreen.h"

#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/extensions/Manifest.h"
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The downloaded executable's name in the update root and in the manifest.
const char* const kDownloadedExecutable = "Korvant.exe";
constexpr mode_t kExecutableMode = 0755;

std::string digestOf(const engine::Data& data)
{
    return Md5HexString(data.getBytes(), static_cast<size_t>(data.getSize()));
}

// The installed manifest's digest of the executable; empty when it has none.
std::string installedDigest(const std::string& root)
{
    // The manifest is reference counted and released below. A manifest that did not load, or that
    // has no entry for the executable, yields an empty digest.
    auto* manifest = new engine::extension::Manifest(root + engine::extension::AssetsManagerEx::MANIFEST_FILENAME);
    std::string digest;
    const auto& assets = manifest->getAssets();
    const auto asset = assets.find(kDownloadedExecutable);
    if (manifest->isLoaded() && asset != assets.end())
        digest = asset->second.md5;
    manifest->release();
    return digest;
}

} // namespace

bool SelfUpdateExecutable()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string root = GetUpdateRoot();
    const std::string downloaded = root + kDownloadedExecutable;
    const engine::Data downloadedBytes = files->getDataFromFile(downloaded);
    if (downloadedBytes.getSize() <= 0)
        return false;
    const std::string downloadedDigest = digestOf(downloadedBytes);

    // Only what the update vouched for is ever run.
    if (!engine::StringUtils::equalsIgnoreCase(installedDigest(root), downloadedDigest)) {
        engine::log("self-update: %s does not match the installed manifest; not run", downloaded.c_str());
        return false;
    }

    const std::string running = RunningExecutablePath();
    const engine::Data runningBytes = running.empty() ? engine::Data() : files->getDataFromFile(running);
    // Equal digests mean the running executable already is the downloaded one, so there is nothing
    // to replace; an unreadable running file also stops here.
    if (runningBytes.getSize() <= 0 || digestOf(runningBytes) == downloadedDigest)
        return false;

    const std::string copy = UpdateCopyPath(running);
    // A running path with no file name gives no copy path, and nothing is written.
    if (copy.empty())
        return false;
    // There is no elevated restart here: without the copy the game goes on.
    if (!files->writeDataToFile(downloadedBytes, copy)) {
        engine::log("self-update: cannot write %s", copy.c_str());
        return false;
    }
    if (chmod(copy.c_str(), kExecutableMode) != 0) {
        engine::log("self-update: cannot make %s executable: %s", copy.c_str(), std::strerror(errno));
        return false;
    }
    // The single argument "replace" sends the copy into its replace step; if the start fails, the
    // game goes on and does not quit.
    if (!StartDetached(copy, {"replace"}))
        return false;
    QuitApplication();
    return true;
}
