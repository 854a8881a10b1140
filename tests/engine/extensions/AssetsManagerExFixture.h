/*
 * A gtest fixture for AssetsManagerEx, with a loopback HTTPS update server, a temporary storage
 * folder and a record of every event raised by managers made here. Tests build FixtureManifest
 * values with published, serve them with publish or put them on disk with install. They make
 * managers with makeManager, then pump the director's scheduler with runUntil or runUntilSettled
 * until an event code or end state shows up. TearDown removes the listeners, releases the managers
 * and drains the autorelease pool. The free functions list the files below a folder so whole trees
 * can be compared.
 */
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Scheduler.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/extensions/EventListenerAssetsManagerEx.h"
#include "engine/network/Downloader.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/StandInDigest.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

// One event's code, asset id, message and two percentages, copied in the listener for the tests to
// read afterwards.
struct Seen {
    extension::EventAssetsManagerEx::EventCode code;
    std::string assetId;
    std::string message;
    float percent;
    float percentByFile;
};

// An update server on loopback with a storage folder to keep in step, and
// the events of every manager made here.
class AssetsManagerExTest : public ::testing::Test {
protected:
    using Code = extension::EventAssetsManagerEx::EventCode;
    using State = extension::AssetsManagerEx::State;

    void SetUp() override
    {
        Director* director = Director::getInstance();
        // Dispatch is switched on so that the listeners added in makeManager hear the managers'
        // events.
        director->getEventDispatcher()->setEnabled(true);
        scheduler = director->getScheduler();
        ASSERT_TRUE(server.ok());
        // Downloads trust the test server's certificate; TearDown puts the empty setting back.
        network::Downloader::setSSLVerification(HttpsTestServer::certificateFile());
        // Paths are built by appending to folders, so both storage and dir.path() end with '/'.
        storage = dir.path() + "game/";
    }

    void TearDown() override
    {
        // Listeners are removed before the managers they report on are released.
        for (extension::EventListenerAssetsManagerEx* listener : listeners)
            Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        for (extension::AssetsManagerEx* manager : managers)
            manager->release();
        // Drains whatever the test left in the current autorelease pool.
        PoolManager::getInstance()->getCurrentPool()->clear();
        network::Downloader::setSSLVerification("");
    }

    // A manifest of the server's package, at the given version; of the
    // fixture's server unless another is given.
    FixtureManifest published(const std::string& version, const HttpsTestServer* on = nullptr) const
    {
        const HttpsTestServer& updates = on ? *on : server;
        FixtureManifest manifest;
        manifest.version = version;
        manifest.packageUrl = updates.url("/pkg/");
        manifest.remoteManifestUrl = updates.url("/pkg/project.manifest");
        return manifest;
    }

    // The manifest at its usual place, the files below its package URL.
    void publish(const FixtureManifest& manifest, HttpsTestServer* on = nullptr)
    {
        HttpsTestServer& updates = on ? *on : server;
        updates.setFile("/pkg/project.manifest", manifestJson(manifest));
        // Stripping the server's base URL from the package URL leaves its path, "/pkg/" here. An
        // asset keyed "f" is therefore served at "/pkg/f" unless it gives its own path.
        const std::string package = manifest.packageUrl.substr(updates.url("").size());
        for (const auto& [key, asset] : manifest.assets)
            updates.setFile(package + (asset.path.empty() ? key : asset.path), asset.content);
    }

    // The manifest and its files as a finished earlier update left them.
    void install(const FixtureManifest& manifest, const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        writeAt(folder + "project.manifest", manifestJson(manifest));
        for (const auto& [key, asset] : manifest.assets) {
            const std::string path = asset.path.empty() ? key : asset.path;
            // Paths containing ".." are not written, so install never writes outside the folder;
            // such assets are still listed in the manifest.
            if (path.find("..") == std::string::npos)
                writeAt(folder + path, asset.content);
        }
    }

    static void writeAt(const std::string& path, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* file = std::fopen(path.c_str(), "wb");
        // A fatal assertion here returns only from writeAt, and the calling test goes on.
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }

    extension::AssetsManagerEx* makeManager(const std::string& folder, const std::string& manifestUrl = {})
    {
        // With no URL given, the local manifest is the project.manifest installed in the folder.
        extension::AssetsManagerEx* manager =
            extension::AssetsManagerEx::create(manifestUrl.empty() ? folder + "project.manifest" : manifestUrl, folder);
        // The extra retain keeps the manager alive through pool draining; TearDown or dropManager
        // releases it.
        manager->retain();
        manager->setFileDigest(standInFileDigest);
        managers.push_back(manager);
        // The callback captures this, which is why TearDown removes every listener before the
        // fixture goes.
        auto* listener = extension::EventListenerAssetsManagerEx::create(manager, [this](extension::EventAssetsManagerEx* event) {
            events.push_back({event->getEventCode(), event->getAssetId(), event->getMessage(), event->getPercent(),
                              event->getPercentByFile()});
        });
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        listeners.push_back(listener);
        return manager;
    }

    size_t count(Code code) const
    {
        return static_cast<size_t>(
            std::count_if(events.begin(), events.end(), [code](const Seen& seen) { return seen.code == code; }));
    }

    std::vector<std::string> assetIds(Code code) const
    {
        std::vector<std::string> ids;
        for (const Seen& seen : events) {
            if (seen.code == code)
                ids.push_back(seen.assetId);
        }
        return ids;
    }

    // Pumps the main thread until one of the codes arrives.
    bool runUntil(std::set<Code> codes)
    {
        // Each step advances the scheduler by a tenth of a second and sleeps a millisecond, so
        // work the manager has scheduled runs on this thread. Stepping stops once an event with
        // one of the codes is recorded; the result is whatever waitFor returns.
        return waitFor(
            [&] {
                return std::any_of(events.begin(), events.end(),
                                   [&](const Seen& seen) { return codes.count(seen.code) != 0; });
            },
            [&] {
                scheduler->update(0.1f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    }

    // Until the manager has installed the update or given it up.
    bool runUntilSettled(extension::AssetsManagerEx* manager)
    {
        // UP_TO_DATE and FAIL_TO_UPDATE are the two states a run settles in.
        return waitFor([&] { return manager->getState() == State::UP_TO_DATE || manager->getState() == State::FAIL_TO_UPDATE; },
                       [&] {
                           scheduler->update(0.1f);
                           std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       });
    }

    // The manager goes as a run that ends does, with what it has not finished.
    void dropManager(extension::AssetsManagerEx* manager)
    {
        // The pool is drained first, so nothing the test autoreleased outlives the manager's
        // release.
        PoolManager::getInstance()->getCurrentPool()->clear();
        const auto at = std::find(managers.begin(), managers.end(), manager);
        ASSERT_NE(at, managers.end());
        // managers and listeners are filled in step, so one index finds the manager's listener.
        Director::getInstance()->getEventDispatcher()->removeEventListener(listeners[at - managers.begin()]);
        listeners.erase(listeners.begin() + (at - managers.begin()));
        managers.erase(at);
        manager->release();
    }

    bool runToEnd()
    {
        // The codes after which a run makes no further progress by itself.
        return runUntil({Code::UPDATE_FINISHED, Code::UPDATE_FAILED, Code::ALREADY_UP_TO_DATE,
                         Code::ERROR_DECOMPRESS, Code::ERROR_DOWNLOAD_MANIFEST, Code::ERROR_PARSE_MANIFEST});
    }

    size_t fileRequests(const HttpTestServer* on = nullptr) const
    {
        size_t files = 0;
        for (const auto& request : (on ? *on : server).requests()) {
            // Only asset fetches count; the GETs of the manifest and the version file are left
            // out.
            if (request.method == "GET" && request.path != "/pkg/project.manifest" && request.path != "/version")
                ++files;
        }
        return files;
    }

    Scheduler* scheduler = nullptr;
    HttpsTestServer server;
    TempDir dir;
    std::string storage;
    std::vector<Seen> events;
    std::vector<extension::AssetsManagerEx*> managers;
    std::vector<extension::EventListenerAssetsManagerEx*> listeners;
};

// The files below a folder, relative to it, folders ending in '/'.
inline std::set<std::string> filesBelow(const std::string& folder)
{
    std::set<std::string> names;
    // Folders carry a trailing '/', so an empty folder left behind shows up too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        names.insert(entry.is_directory() ? name + "/" : name);
    }
    return names;
}

// What filesBelow lists for these files and their folders.
inline std::set<std::string> withFolders(const std::map<std::string, std::string>& files)
{
    std::set<std::string> names;
    for (const auto& [path, content] : files) {
        names.insert(path);
        // Each '/' adds the folder up to it: "a/b/c.txt" adds "a/" and "a/b/".
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            names.insert(path.substr(0, slash + 1));
    }
    return names;
}

// The files below a folder that are not the manager's own.
inline std::set<std::string> assetFilesBelow(const std::string& folder)
{
    std::set<std::string> names = filesBelow(folder);
    const std::string staging = std::string(extension::AssetsManagerEx::STAGING_FOLDERNAME) + "/";
    // The temporary manifest and anything under the staging folder belong to the manager, not to
    // the installed version.
    std::erase_if(names, [&](const std::string& name) {
        return name == extension::AssetsManagerEx::TEMP_MANIFEST_FILENAME || name.compare(0, staging.size(), staging) == 0;
    });
    return names;
}

// Where an update stages the file of an asset path.
inline std::string staged(const std::string& storage, const std::string& path)
{
    // For example, "f0" is staged at storage + STAGING_FOLDERNAME + "/new/f0".
    return storage + extension::AssetsManagerEx::STAGING_FOLDERNAME + "/new/" + path;
}

inline std::string versionOf(const std::string& manifestPath)
{
    extension::Manifest* manifest = new extension::Manifest(manifestPath);
    // A manifest that fails to load reports "(not loaded)", so a version comparison fails with a
    // readable value.
    const std::string version = manifest->isLoaded() ? manifest->getVersion() : "(not loaded)";
    manifest->release();
    return version;
}

} // namespace engine::testing
