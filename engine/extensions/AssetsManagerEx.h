#pragma once

#include "engine/base/Ref.h"
#include "engine/extensions/EventAssetsManagerEx.h"
#include "engine/extensions/Manifest.h"
#include "engine/platform/FolderLock.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class EventDispatcher;
class FileUtils;
} // namespace engine

namespace engine::network {
class Downloader;
class DownloadTask;
} // namespace engine::network

namespace engine::extension {

class UpdateStaging;

// Keeps a storage folder of downloaded assets in step with a manifest on an
// update server: loads the installed manifest, fetches the optional version
// file and the remote manifest, downloads the files that changed (recording
// each one's state in a temporary manifest so that an interrupted update
// resumes), checks each file against its digest, unpacks archives, and only
// with every file in place installs the new manifest and puts its folders in
// front of the search paths. Every step is an EventAssetsManagerEx under
// getEventName(); all of it runs on the main thread except the unpacking
// and the commit after a clean download.
//
// Nothing installed changes before the whole new version is there: files
// arrive and archives unpack in a staging folder inside the storage folder,
// and move into place together just before the new manifest is installed,
// the files they replace and the files the new version drops set aside
// until it is. A failure at any step leaves the installed version as it
// was. Paths from manifests and archives never leave the storage folder nor
// name the manager's own files (one that would fails the update), and a
// file is staged only when its digest matches the manifest's "md5".
//
// One update at a time on a storage folder: a manager takes the folder's
// lock when it is made, before it completes a commit an earlier run left,
// and holds it while its update runs; it lets go once the update has
// ended (installed, found current, failed) and takes it again when asked
// to go on. A manager that finds the lock another's (another copy of the
// game, another manager of this one) touches nothing in the folder, and its
// update reports ERROR_UPDATING until a new manager is made.
class AssetsManagerEx : public Ref {
public:
    enum class State : int {
        UNCHECKED = 0,
        PREDOWNLOAD_VERSION = 1,
        DOWNLOADING_VERSION = 2,
        VERSION_LOADED = 3,
        PREDOWNLOAD_MANIFEST = 4,
        DOWNLOADING_MANIFEST = 5,
        MANIFEST_LOADED = 6,
        NEED_UPDATE = 7,
        UPDATING = 8,
        UNZIPPING = 9,
        UP_TO_DATE = 10,
        FAIL_TO_UPDATE = 11,
    };

    // Task identifiers of the version file and the remote manifest.
    static constexpr const char* VERSION_ID = "@version";
    static constexpr const char* MANIFEST_ID = "@manifest";
    // Files in the storage folder.
    static constexpr const char* VERSION_FILENAME = "version.manifest";
    static constexpr const char* MANIFEST_FILENAME = "project.manifest";
    static constexpr const char* TEMP_MANIFEST_FILENAME = "project.manifest.temp";
    // The folder where an update gathers its files until all are there.
    static constexpr const char* STAGING_FOLDERNAME = "project.manifest.staging";

    // The digest of the file at a full path as hexadecimal text (either
    // case), empty when it cannot be read.
    using FileDigest = std::function<std::string(const std::string& path)>;

    // Autoreleased. The manifest name is looked up through the search paths;
    // the storage folder is created. Without a usable installed manifest the
    // manager exists but getLocalManifest()->isLoaded() is false.
    static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);

    ~AssetsManagerEx() override;

    // Starts or continues the update from the current state.
    void update();
    // Fetches again the files that failed in the last batch.
    void downloadFailedAssets();

    // How arrived files are checked; until one is set no file is installed.
    void setFileDigest(FileDigest digest) { _fileDigest = std::move(digest); }

    State getState() const { return _updateState; }
    const Manifest* getLocalManifest() const { return _localManifest; }
    // The storage folder was another's when the manager was made (or its
    // lock could not be taken): the manager touches nothing in it, and its
    // update says so, whether an installed manifest loaded or not.
    bool isLockedOut() const { return _lockAtStart != FolderLock::Result::Taken; }
    const Manifest* getRemoteManifest() const { return _remoteManifest; }
    const std::string& getStoragePath() const { return _storagePath; }
    // "__cc_assets_manager_" and the manager's address.
    const std::string& getEventName() const { return _eventName; }

protected:
    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);

    // Downloader callbacks, on the main thread.
    virtual void onError(const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                         const std::string& errorStr);
    virtual void onProgress(double total, double downloaded, const std::string& url, const std::string& customId);
    virtual void onSuccess(const std::string& srcUrl, const std::string& storagePath, const std::string& customId);

private:
    using Code = EventAssetsManagerEx::EventCode;

    void setStoragePath(const std::string& storagePath);
    void initManifests(const std::string& manifestUrl);
    void loadLocalManifest(const std::string& manifestUrl);
    void downloadVersion();
    void parseVersion();
    void downloadManifest();
    void parseManifest();
    void startUpdate();
    void updateAssets(const DownloadUnits& units);
    void batchDownload();
    // A batch without outstanding files ends: UPDATE_FAILED with failed
    // ones, else the update succeeded.
    void checkBatchEnd();
    // A file downloaded: installed among the staged files when its digest
    // matches.
    void fileArrived(const std::string& storagePath, const std::string& customId);
    // A unit that failed counts as finished.
    void fileFailed(const std::string& customId, const std::string& message, int curleCode, int curlmCode);
    // On a worker: unpacks the archives, checks every staged file against
    // its digest again and commits the update, the remote manifest with it.
    void updateSucceed();
    // The staged files of these keys changed after they arrived (between
    // two runs, say): fetched again once, else the update fails.
    void fetchChangedAgain(const std::vector<std::string>& keys);
    // After the commit: the remote manifest is the installed one.
    void adoptRemoteManifest();
    // While a commit cut short could not be completed, nothing else is
    // installed: ERROR_UPDATING, and true.
    bool refuseWhileCommitStands();
    // The storage folder's lock for the next step of the update, taken
    // again when an earlier update let it go; false, with ERROR_UPDATING,
    // when another holds it or the folder changed meanwhile.
    bool holdStorage();
    // Lets the lock go once nothing of the update runs: no download, no
    // batch, no unpacking.
    void releaseStorageIfIdle();
    // FAIL_TO_UPDATE and ERROR_UPDATING for the installed manifest.
    void refuseUpdate(const std::string& message);
    // The update refused for the lock it could not take.
    void refuseLock(FolderLock::Result lock);
    // The installed manifest's bytes, none when there is none.
    std::optional<std::string> installedManifest() const;
    void startTask(const std::string& url, const std::string& storagePath, const std::string& identifier);
    // An update that cannot be installed: nothing of it is kept, and a try
    // again fetches all of it anew. State FAIL_TO_UPDATE.
    void abandonUpdate();
    // Removes the temporary manifest and the staging folder.
    void forgetUnfinishedUpdate();
    // A batch that ends with failed files or refused paths: UPDATE_FAILED,
    // the installed manifest stays.
    void failBatch();
    void decompressDownloadedZip();
    // The archive's asset is to be fetched again: unfinished in the
    // temporary manifest and among the failed units.
    void markArchiveUnfinished(const std::string& archivePath);
    // The path resolved, or empty when it is refused (ERROR_UPDATING):
    // outside the storage folder or naming the manager's own files.
    std::string checkedAssetPath(const std::string& key, const std::string& path);
    // Points a resumed unit into the staging folder; false when refused.
    bool stageUnit(DownloadUnit* unit);
    // Reports, with ERROR_UPDATING, the remote manifest's search paths that
    // leave the storage folder.
    void refuseSearchPathsOutsideStorage();
    bool digestMatches(const std::string& path, const std::string& customId) const;
    void dispatchUpdateEvent(Code code, const std::string& assetId = {}, const std::string& message = {},
                             int curleCode = 0, int curlmCode = 0);

    std::string _eventName;
    EventDispatcher* _eventDispatcher = nullptr;
    FileUtils* _fileUtils = nullptr;
    State _updateState = State::UNCHECKED;
    std::shared_ptr<network::Downloader> _downloader;
    const std::map<std::string, Manifest::Asset>* _assets = nullptr;
    std::string _storagePath;
    std::string _cacheVersionPath;
    std::string _cacheManifestPath;
    std::string _tempManifestPath;
    std::string _manifestUrl;
    // One reference each; the temporary manifest may be the remote one.
    Manifest* _localManifest = nullptr;
    Manifest* _tempManifest = nullptr;
    Manifest* _remoteManifest = nullptr;
    bool _waitToUpdate = false;
    DownloadUnits _downloadUnits;
    DownloadUnits _failedUnits;
    // Every unit of the update as it started.
    DownloadUnits _updateUnits;
    // Resolved asset paths: the archives still to unpack, the files the new
    // version drops.
    std::vector<std::string> _compressedFiles;
    std::vector<std::string> _droppedPaths;
    std::unique_ptr<UpdateStaging> _staging;
    std::unique_ptr<FolderLock> _storageLock;
    // Not Taken: the lock was another's, or could not be taken, when the
    // manager was made, and it stays so for the manager's life.
    FolderLock::Result _lockAtStart = FolderLock::Result::Taken;
    // The installed manifest when the lock was let go: a manager that
    // takes it again goes on only when it is still so.
    std::optional<std::string> _manifestAtRelease;
    // Download tasks whose end has not been reported yet.
    int _tasksInFlight = 0;
    float _percent = 0;
    float _percentByFile = 0;
    bool _totalEnabled = false;
    // A file whose size the server did not tell: no overall percentage.
    bool _totalUnknown = false;
    int _sizeCollected = 0;
    double _totalSize = 0;
    std::map<std::string, double> _downloadedSize;
    double _downloadedSum = 0;
    int _totalToDownload = 0;
    int _totalWaitToDownload = 0;
    bool _inited = false;
    // The remote manifest names a path outside the storage folder: the
    // update fails whatever else arrives.
    bool _pathsRefused = false;
    // The staged files that changed were fetched again once in this update.
    bool _stagedFetchedAgain = false;
    FileDigest _fileDigest;
};

} // namespace engine::extension
