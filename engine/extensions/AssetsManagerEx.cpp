/*
 * Runs a hot update of the game's files between two manifests: the installed one, chosen from the
 * shipped and the cached copy, and a remote one fetched after an optional version file.
 * _updateState advances through update() and the downloader callbacks: version, manifest, a diff
 * naming the files to stage, downloads checked by digest, then a pool task that rechecks, unpacks
 * archives and commits the staging. A FolderLock on the storage folder is held while downloads are
 * in flight or the state is UPDATING or UNZIPPING, and let go when idle with the installed
 * manifest's text noted.
 */
#include "engine/extensions/AssetsManagerEx.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/extensions/AssetArchive.h"
#include "engine/extensions/UpdateStaging.h"
#include "engine/network/Downloader.h"
#include "engine/platform/FileUtils.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace engine::extension {

namespace {

// Used as the asset id of events about search paths, which have no key of their own.
constexpr char kSearchPathsId[] = "searchPaths";
// What a file is called while it downloads.
constexpr char kTempSuffix[] = ".tmp";

// The log lines pass these texts through printablePath, since the path comes from a manifest; the
// events carry them as they are.
std::string refusedPathText(const std::string& path)
{
    return "Refused a path outside the storage folder: " + path;
}

std::string ownPathText(const std::string& path)
{
    return "Refused a path of the update's own files: " + path;
}

// Shown as "@manifest : <text>"; true whether the other update is another
// copy's or an earlier try's of this one, still committing.
constexpr char kStorageBusyText[] = "Another copy of the game, or an earlier try of this update, is updating the "
                                    "game's files; try again once it has finished";

} // namespace

// The new manager is autoreleased, so a caller that keeps it must retain it.
AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath)
{
    auto* manager = new AssetsManagerEx(manifestUrl, storagePath);
    manager->autorelease();
    return manager;
}

// The event name holds the manager's address as 16 hex digits, so two live managers dispatch under
// different names.
AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath)
    : _eventName(StringUtils::format("__cc_assets_manager_%016" PRIXPTR, reinterpret_cast<uintptr_t>(this)))
    , _eventDispatcher(Director::getInstance()->getEventDispatcher())
    , _fileUtils(FileUtils::getInstance())
    // What an update installs, the executable among it, and the manifests
    // that vouch for it come only over verified https.
    , _downloader(std::make_shared<network::Downloader>(network::DownloaderHints{6, 45, kTempSuffix, true, {}}))
    , _manifestUrl(manifestUrl)
{
    // The callbacks capture this as a raw pointer; the destructor clears them before anything else
    // goes.
    _downloader->onTaskError = [this](const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                                      const std::string& errorStr) {
        onError(task, errorCode, errorCodeInternal, errorStr);
    };
    // Only the running and the expected totals are passed on, as doubles; the per-call byte count
    // is dropped.
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t totalBytesReceived,
                                         int64_t totalBytesExpected) {
        onProgress(static_cast<double>(totalBytesExpected), static_cast<double>(totalBytesReceived),
                   task.requestURL, task.identifier);
    };
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask& task) {
        onSuccess(task.requestURL, task.storagePath, task.identifier);
    };
    // The storage path comes first: the lock, the staging and every cache path are built from the
    // normalised _storagePath.
    setStoragePath(storagePath);
    _storageLock = std::make_unique<FolderLock>(_storagePath);
    // The outcome of this first attempt is kept; holdStorage reuses it instead of trying again
    // when the folder was another's at construction.
    _lockAtStart = _storageLock->tryLock();
    // Before anything reads the installed manifest: an update that a run
    // ended while it moved its files into place is put back or finished,
    // unless that update may still be running in another's hands.
    if (!isLockedOut())
        _staging->recover();
    initManifests(manifestUrl);
}

AssetsManagerEx::~AssetsManagerEx()
{
    // No callback may reach a manager that is going.
    _downloader->onTaskError = nullptr;
    _downloader->onTaskProgress = nullptr;
    _downloader->onFileTaskSuccess = nullptr;
    // The temporary manifest may be the very object of the local or remote one; releasing it only
    // when distinct keeps one object from being released twice.
    if (_tempManifest != _localManifest && _tempManifest != _remoteManifest)
        safeRelease(_tempManifest);
    safeRelease(_localManifest);
    safeRelease(_remoteManifest);
    _downloader.reset();
    // Only once the downloads have stopped writing.
    _storageLock.reset();
}

// "data" becomes "data/", so each cache path below is a plain concatenation; an empty path stays
// empty and gets no '/'.
void AssetsManagerEx::setStoragePath(const std::string& storagePath)
{
    _storagePath = storagePath;
    if (!_storagePath.empty() && _storagePath.back() != '/')
        _storagePath += '/';
    _fileUtils->createDirectory(_storagePath);
    _cacheVersionPath = _storagePath + VERSION_FILENAME;
    _cacheManifestPath = _storagePath + MANIFEST_FILENAME;
    _tempManifestPath = _storagePath + TEMP_MANIFEST_FILENAME;
    // Replacing _staging discards any staging made for an earlier path.
    _staging = std::make_unique<UpdateStaging>(_storagePath);
}

void AssetsManagerEx::initManifests(const std::string& manifestUrl)
{
    _inited = true;
    _localManifest = new Manifest();
    loadLocalManifest(manifestUrl);
    _tempManifest = new Manifest(_tempManifestPath);
    // A temporary manifest file that exists but does not load is deleted so no resume reads it,
    // except in a folder another holds.
    if (!_tempManifest->isLoaded() && _fileUtils->isFileExist(_tempManifestPath) && !isLockedOut())
        _fileUtils->removeFile(_tempManifestPath);
    // The remote manifest starts empty and reports not loaded until parseManifest fills it.
    _remoteManifest = new Manifest();
}

void AssetsManagerEx::loadLocalManifest(const std::string& manifestUrl)
{
    Manifest* cached = nullptr;
    if (_fileUtils->isFileExist(_cacheManifestPath)) {
        cached = new Manifest(_cacheManifestPath);
        // A cached manifest that fails to load is not used, and its file is deleted unless the
        // folder is another's.
        if (!cached->isLoaded()) {
            if (!isLockedOut())
                _fileUtils->removeFile(_cacheManifestPath);
            safeRelease(cached);
        }
    }
    _localManifest->parse(manifestUrl);
    if (_localManifest->isLoaded()) {
        if (cached) {
            // Versions compare as strings, byte by byte: a shipped "1.5" against a cached "1.4"
            // gives a positive result and the cached files are dropped; otherwise the cached
            // manifest becomes the local one.
            if (std::strcmp(_localManifest->getVersion().c_str(), cached->getVersion().c_str()) > 0) {
                // The shipped manifest is newer than what was downloaded:
                // start afresh, in the folder this manager holds locked.
                if (!isLockedOut())
                    _fileUtils->emptyDirectory(_storagePath);
            } else {
                // After the swap, cached holds the shipped manifest, which the release below
                // frees.
                std::swap(_localManifest, cached);
            }
        }
        // _assets points into the current local manifest and is re-pointed wherever _localManifest
        // changes.
        _assets = &_localManifest->getAssets();
        _localManifest->prependSearchPaths();
    }
    safeRelease(cached);
    // Nobody listens yet during construction; callers test the loaded flag.
    if (!_localManifest->isLoaded())
        dispatchUpdateEvent(Code::ERROR_NO_LOCAL_MANIFEST);
}

void AssetsManagerEx::update()
{
    // Another's folder may hold no manifest yet (a first installation, a
    // full one): that, not the manifest, is what stops the update.
    if (isLockedOut()) {
        refuseLock(_lockAtStart);
        return;
    }
    if (!_inited || !_localManifest->isLoaded()) {
        dispatchUpdateEvent(Code::ERROR_NO_LOCAL_MANIFEST);
        releaseStorageIfIdle();
        return;
    }
    // Running, or done: nothing to start, and while unpacking the record is
    // the commit's own, not one cut short.
    const bool running = _updateState == State::DOWNLOADING_VERSION || _updateState == State::DOWNLOADING_MANIFEST
                         || _updateState == State::UPDATING || _updateState == State::UNZIPPING
                         || _updateState == State::UP_TO_DATE;
    // Only when nothing is running is the lock taken and a standing commit record checked; either
    // refusal has already sent an ERROR_UPDATING event.
    if (!running && (!holdStorage() || refuseWhileCommitStands())) {
        releaseStorageIfIdle();
        return;
    }
    // Tells parseVersion and parseManifest to go on to the next step instead of stopping after
    // NEW_VERSION_FOUND.
    _waitToUpdate = true;
    switch (_updateState) {
    case State::UNCHECKED:
        _updateState = State::PREDOWNLOAD_VERSION;
        [[fallthrough]];
    case State::PREDOWNLOAD_VERSION:
        downloadVersion();
        break;
    case State::VERSION_LOADED:
        parseVersion();
        break;
    case State::PREDOWNLOAD_MANIFEST:
        downloadManifest();
        break;
    case State::MANIFEST_LOADED:
        parseManifest();
        break;
    case State::NEED_UPDATE:
    case State::FAIL_TO_UPDATE:
        // A remote manifest still loaded goes straight to the update; an empty one is fetched
        // first.
        if (_remoteManifest->isLoaded()) {
            startUpdate();
        } else {
            _waitToUpdate = true;
            _updateState = State::PREDOWNLOAD_MANIFEST;
            downloadManifest();
        }
        break;
    case State::UPDATING:
    case State::UNZIPPING:
    case State::UP_TO_DATE:
        _waitToUpdate = false;
        break;
    default:
        break;
    }
    // Unlocks again when nothing was left running, for example in UP_TO_DATE or after a step that
    // ended at once.
    releaseStorageIfIdle();
}

void AssetsManagerEx::downloadVersion()
{
    // Only from the two states before the fetch; a repeated call while the file downloads does
    // nothing.
    if (_updateState != State::UNCHECKED && _updateState != State::PREDOWNLOAD_VERSION)
        return;
    const std::string& url = _localManifest->getVersionFileUrl();
    if (!url.empty()) {
        _updateState = State::DOWNLOADING_VERSION;
        startTask(url, _cacheVersionPath, VERSION_ID);
    } else {
        // With no version URL the version check is skipped and the full manifest decides.
        _updateState = State::PREDOWNLOAD_MANIFEST;
        downloadManifest();
    }
}

void AssetsManagerEx::parseVersion()
{
    if (_updateState != State::VERSION_LOADED)
        return;
    _remoteManifest->parseVersion(_cacheVersionPath);
    // An unreadable version file is not fatal: the manifest is fetched to decide.
    if (!_remoteManifest->isVersionLoaded()) {
        _updateState = State::PREDOWNLOAD_MANIFEST;
        downloadManifest();
    } else if (_localManifest->versionEquals(_remoteManifest)) {
        // Equal versions leave nothing to resume, so the staged leftovers and the temporary
        // manifest go.
        forgetUnfinishedUpdate();
        _updateState = State::UP_TO_DATE;
        dispatchUpdateEvent(Code::ALREADY_UP_TO_DATE);
    } else {
        _updateState = State::NEED_UPDATE;
        dispatchUpdateEvent(Code::NEW_VERSION_FOUND);
        // Without _waitToUpdate the state stays NEED_UPDATE and only the event is sent.
        if (_waitToUpdate) {
            _updateState = State::PREDOWNLOAD_MANIFEST;
            downloadManifest();
        }
    }
}

void AssetsManagerEx::downloadManifest()
{
    if (_updateState != State::PREDOWNLOAD_MANIFEST)
        return;
    const std::string& url = _localManifest->getManifestFileUrl();
    if (!url.empty()) {
        _updateState = State::DOWNLOADING_MANIFEST;
        // The remote manifest is written over the temporary manifest's file; parseManifest reads
        // it from there.
        startTask(url, _tempManifestPath, MANIFEST_ID);
    } else {
        dispatchUpdateEvent(Code::ERROR_DOWNLOAD_MANIFEST);
        // Back to UNCHECKED, so a later update() starts again from the version file.
        _updateState = State::UNCHECKED;
    }
}

void AssetsManagerEx::parseManifest()
{
    if (_updateState != State::MANIFEST_LOADED)
        return;
    _remoteManifest->parse(_tempManifestPath);
    if (!_remoteManifest->isLoaded()) {
        dispatchUpdateEvent(Code::ERROR_PARSE_MANIFEST);
        _updateState = State::UNCHECKED;
    } else if (_localManifest->versionEquals(_remoteManifest)) {
        // The manifest just fetched goes with any unfinished update.
        forgetUnfinishedUpdate();
        _updateState = State::UP_TO_DATE;
        dispatchUpdateEvent(Code::ALREADY_UP_TO_DATE);
    } else {
        _updateState = State::NEED_UPDATE;
        dispatchUpdateEvent(Code::NEW_VERSION_FOUND);
        if (_waitToUpdate)
            startUpdate();
    }
}

void AssetsManagerEx::startUpdate()
{
    if (_updateState != State::NEED_UPDATE)
        return;
    _updateState = State::UPDATING;
    _failedUnits.clear();
    _downloadUnits.clear();
    _compressedFiles.clear();
    _droppedPaths.clear();
    _downloadedSize.clear();
    _downloadedSum = 0;
    _totalToDownload = 0;
    _totalWaitToDownload = 0;
    _percent = 0;
    _percentByFile = 0;
    _sizeCollected = 0;
    _totalSize = 0;
    _totalEnabled = false;
    _totalUnknown = false;
    _pathsRefused = false;
    // Refused search paths only set _pathsRefused and send events; the update still runs and fails
    // at its end.
    refuseSearchPathsOutsideStorage();

    // A resume needs a loaded temporary manifest for the very version now offered; its per-asset
    // states tell what is still to fetch.
    const bool resuming =
        _tempManifest && _tempManifest->isLoaded() && _tempManifest->versionEquals(_remoteManifest);
    _stagedFetchedAgain = false;
    if (!resuming) {
        // What another update staged is of no use to this one.
        _staging->clear();
        if (_tempManifest != _remoteManifest) {
            safeRelease(_tempManifest);
            // From here the temporary manifest is the remote object itself, so download states are
            // recorded on it; the destructor and adoptRemoteManifest allow for that sharing.
            _tempManifest = _remoteManifest;
        }
    }
    // The difference names the files to stage and, on a resume too, the
    // dropped ones, which go only once the whole new version is in place.
    const std::map<std::string, Manifest::AssetDiff> diff = _localManifest->genDiff(_remoteManifest);
    const std::string& packageUrl = _remoteManifest->getPackageUrl();
    DownloadUnits changed;
    for (const auto& [key, entry] : diff) {
        // A refused path gives an empty string and the asset is skipped, but _pathsRefused makes
        // the batch fail at its end.
        const std::string path = checkedAssetPath(key, entry.asset.path);
        if (path.empty())
            continue;
        // Deleted assets are only listed here; the commit removes them.
        if (entry.type == Manifest::DiffType::DELETED)
            _droppedPaths.push_back(path);
        else
            changed[key] = DownloadUnit{packageUrl + entry.asset.path, _staging->stagedPath(path, entry.asset.compressed), key};
    }
    if (resuming) {
        DownloadUnits unfinished;
        _tempManifest->genResumeAssetsList(&unfinished);
        // A unit also in the changed set takes the unit just built, with its current URL and
        // staging path; one absent from the diff is re-checked and moved into the staging by
        // stageUnit; one in the diff but refused or deleted is dropped.
        for (auto& [key, unit] : unfinished) {
            const auto known = changed.find(key);
            if (known != changed.end())
                _downloadUnits[key] = known->second;
            else if (diff.find(key) == diff.end() && stageUnit(&unit))
                _downloadUnits[key] = unit;
        }
        // What the earlier run staged is part of the update as well.
        _updateUnits = _downloadUnits;
        // insert keeps keys already there, so a unit to fetch wins over its twin, and changed
        // files staged by an earlier run join the commit without a new download.
        _updateUnits.insert(changed.begin(), changed.end());
    } else {
        // An empty diff still goes through checkBatchEnd, which commits the new manifest alone or
        // fails on refused search paths.
        if (diff.empty()) {
            _waitToUpdate = false;
            checkBatchEnd();
            return;
        }
        // Assets outside the diff are marked done, so a saved temporary manifest never asks for
        // them on a resume.
        for (const auto& [key, asset] : _remoteManifest->getAssets()) {
            if (diff.find(key) == diff.end())
                _tempManifest->setAssetDownloadState(key, Manifest::SUCCESSED);
        }
        _downloadUnits = changed;
        _updateUnits = changed;
    }
    // Both counters start at the unit count; each success or failure within the batch lowers the
    // waiting one.
    _totalWaitToDownload = _totalToDownload = static_cast<int>(_downloadUnits.size());
    batchDownload();
    dispatchUpdateEvent(Code::UPDATE_PROGRESSION, {},
                        resuming ? StringUtils::format(
                                       "Resuming from previous unfinished update, %d files remains to be finished.",
                                       _totalToDownload)
                                 : StringUtils::format("Start to update %d files from remote package.",
                                                       _totalToDownload));
    _waitToUpdate = false;
    // Nothing to fetch (only deletions, or nothing left to resume).
    checkBatchEnd();
}

// Gives the resolved asset path, or empty after logging and sending ERROR_UPDATING: "a/./b.png"
// gives "a/b.png", "../x" fails the storage check, and "." resolves to empty and is refused as the
// storage folder itself.
std::string AssetsManagerEx::checkedAssetPath(const std::string& key, const std::string& path)
{
    std::string resolved;
    std::string refusal;
    if (!isAssetPathInStorage(_storagePath, path)) {
        refusal = refusedPathText(path);
    } else {
        resolved = resolveAssetPath(path);
        // An empty path names the storage folder itself.
        if (resolved.empty() || isUpdateOwnPath(resolved)) {
            resolved.clear();
            refusal = ownPathText(path);
        }
    }
    if (resolved.empty()) {
        _pathsRefused = true;
        log("AssetsManagerEx: asset %s: %s\n", printablePath(key).c_str(), printablePath(refusal).c_str());
        dispatchUpdateEvent(Code::ERROR_UPDATING, key, refusal);
    }
    return resolved;
}

bool AssetsManagerEx::stageUnit(DownloadUnit* unit)
{
    const std::string& target = unit->storagePath;
    // A path recorded under the storage folder is made relative first: with _storagePath "/s/",
    // "/s/a/b.png" becomes "a/b.png"; any other path is checked as it stands.
    const std::string relative =
        target.compare(0, _storagePath.size(), _storagePath) == 0 ? target.substr(_storagePath.size()) : target;
    const std::string path = checkedAssetPath(unit->customId, relative);
    if (path.empty())
        return false;
    const auto& assets = _tempManifest->getAssets();
    const auto asset = assets.find(unit->customId);
    // The compressed flag comes from the temporary manifest; an asset it no longer lists is staged
    // as not compressed.
    unit->storagePath = _staging->stagedPath(path, asset != assets.end() && asset->second.compressed);
    return true;
}

void AssetsManagerEx::refuseSearchPathsOutsideStorage()
{
    for (const std::string& searchPath : _remoteManifest->getSearchPaths()) {
        // Each search path outside the folder is reported on its own, and any one of them fails
        // the update.
        if (Manifest::isSearchPathInside(searchPath))
            continue;
        _pathsRefused = true;
        const std::string refusal = refusedPathText(searchPath);
        log("AssetsManagerEx: %s: %s\n", kSearchPathsId, printablePath(refusal).c_str());
        // Named by the manifest's member, as an asset by its key.
        dispatchUpdateEvent(Code::ERROR_UPDATING, kSearchPathsId, refusal);
    }
}

void AssetsManagerEx::updateAssets(const DownloadUnits& units)
{
    if (!_inited) {
        dispatchUpdateEvent(Code::ERROR_NO_LOCAL_MANIFEST);
        return;
    }
    // Does nothing while a batch or commit runs or while either manifest is missing.
    if (_updateState == State::UPDATING || _updateState == State::UNZIPPING || !_localManifest->isLoaded()
        || !_remoteManifest->isLoaded())
        return;
    if (!holdStorage() || refuseWhileCommitStands()) {
        releaseStorageIfIdle();
        return;
    }
    // Given units replace the batch and the waiting count restarts at their number; with none
    // given and nothing waiting, the batch ends at once.
    if (!units.empty()) {
        _updateState = State::UPDATING;
        _downloadUnits = units;
        _totalWaitToDownload = static_cast<int>(units.size());
        batchDownload();
    } else if (_totalWaitToDownload == 0) {
        // Paths the manifest names outside the storage folder fail every try.
        if (_pathsRefused)
            failBatch();
        else
            updateSucceed();
    }
    releaseStorageIfIdle();
}

void AssetsManagerEx::downloadFailedAssets()
{
    // A copy: the batch that follows changes _failedUnits through fileFailed and fileArrived while
    // updateAssets still reads its argument.
    const DownloadUnits failed = _failedUnits;
    updateAssets(failed);
}

void AssetsManagerEx::batchDownload()
{
    // A refused address fails its unit at once, and the retry that a failed
    // batch may start replaces the units.
    const DownloadUnits units = _downloadUnits;
    // Nothing is written through a link planted at the staging folder or
    // below it, nor through one at a partial download; the staging may
    // have gone since a unit first failed.
    _staging->prepare();
    // makeWayFor gets the same suffix the downloader gives partial files, before each task starts.
    for (const auto& [key, unit] : units) {
        _staging->makeWayFor(unit.storagePath, kTempSuffix);
        startTask(unit.srcUrl, unit.storagePath, unit.customId);
    }
}

void AssetsManagerEx::startTask(const std::string& url, const std::string& storagePath, const std::string& identifier)
{
    // Before the task: a refused one may end at once.
    ++_tasksInFlight;
    _downloader->createDownloadFileTask(url, storagePath, identifier);
}

void AssetsManagerEx::onError(const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                              const std::string& errorStr)
{
    --_tasksInFlight;
    // VERSION_ID and MANIFEST_ID are reserved identifiers; any other is an asset key.
    if (task.identifier == VERSION_ID) {
        // The version file is optional.
        _updateState = State::PREDOWNLOAD_MANIFEST;
        downloadManifest();
    } else if (task.identifier == MANIFEST_ID) {
        dispatchUpdateEvent(Code::ERROR_DOWNLOAD_MANIFEST, task.identifier, errorStr, errorCodeInternal, errorCode);
    } else {
        fileFailed(task.identifier, errorStr, errorCodeInternal, errorCode);
    }
    // Every finished task, failed or not, may be the last thing that kept the lock held.
    releaseStorageIfIdle();
}

void AssetsManagerEx::fileFailed(const std::string& customId, const std::string& message, int curleCode,
                                 int curlmCode)
{
    // A failure for a key outside the current batch only sends its event; it neither counts down
    // nor ends the batch.
    const auto unit = _downloadUnits.find(customId);
    const bool inBatch = unit != _downloadUnits.end();
    if (inBatch) {
        // Kept so that downloadFailedAssets retries exactly these units.
        _failedUnits[customId] = unit->second;
        --_totalWaitToDownload;
    }
    dispatchUpdateEvent(Code::ERROR_UPDATING, customId, message, curleCode, curlmCode);
    if (inBatch)
        checkBatchEnd();
}

void AssetsManagerEx::onProgress(double total, double downloaded, const std::string&, const std::string& customId)
{
    if (customId == VERSION_ID || customId == MANIFEST_ID) {
        if (total <= 0)
            return;
        // 512 of 2048 bytes gives 25.
        _percent = static_cast<float>(100 * downloaded / total);
        dispatchUpdateEvent(Code::UPDATE_PROGRESSION, customId);
        return;
    }
    const auto known = _downloadedSize.find(customId);
    if (known != _downloadedSize.end()) {
        // Each report carries one file's running total, so only the growth since its last report
        // is added: reports of 100 and then 300 bytes add 100, then 200.
        _downloadedSum += downloaded - known->second;
        known->second = downloaded;
    } else {
        _tempManifest->setAssetDownloadState(customId, Manifest::DOWNLOADING);
        _downloadedSize[customId] = downloaded;
        _downloadedSum += downloaded;
        // A file's expected size counts once, at its first report; one that reports none makes the
        // total unknown, and no byte percentage is sent for the batch.
        if (total > 0)
            _totalSize += total;
        else
            _totalUnknown = true;
        // Only once every unit of the batch has reported is the total complete enough to use.
        if (++_sizeCollected == _totalToDownload)
            _totalEnabled = true;
    }
    if (_totalEnabled && !_totalUnknown && _totalSize > 0 && _updateState == State::UPDATING) {
        const float current = static_cast<float>(100 * _downloadedSum / _totalSize);
        // An event goes out only when the whole percent changes: 41.2 to 41.9 sends none, 42.0
        // sends one.
        if (static_cast<int>(current) != static_cast<int>(_percent)) {
            _percent = current;
            dispatchUpdateEvent(Code::UPDATE_PROGRESSION, customId);
        }
    }
}

bool AssetsManagerEx::digestMatches(const std::string& path, const std::string& customId) const
{
    // The remote manifest is asked first; the temporary one supplies digests for keys the remote
    // one lacks.
    const Manifest* manifests[] = {_remoteManifest, _tempManifest};
    std::string expected;
    for (const Manifest* manifest : manifests) {
        if (!manifest)
            continue;
        const auto asset = manifest->getAssets().find(customId);
        if (asset != manifest->getAssets().end()) {
            expected = asset->second.md5;
            break;
        }
    }
    // An asset with no digest is never accepted.
    if (expected.empty())
        return false;
    if (!_fileDigest) {
        log("AssetsManagerEx: no file digest is set, %s is not installed\n", path.c_str());
        return false;
    }
    // Hex digests compare without regard to letter case.
    return StringUtils::equalsIgnoreCase(_fileDigest(path), expected);
}

void AssetsManagerEx::onSuccess(const std::string&, const std::string& storagePath, const std::string& customId)
{
    --_tasksInFlight;
    // The version and manifest downloads advance the state machine; any other success is an asset.
    if (customId == VERSION_ID) {
        _updateState = State::VERSION_LOADED;
        parseVersion();
    } else if (customId == MANIFEST_ID) {
        _updateState = State::MANIFEST_LOADED;
        parseManifest();
    } else {
        fileArrived(storagePath, customId);
    }
    releaseStorageIfIdle();
}

void AssetsManagerEx::fileArrived(const std::string& storagePath, const std::string& customId)
{
    // A file unlike its digest is deleted and handled as a failed download of its unit.
    if (!digestMatches(storagePath, customId)) {
        _fileUtils->removeFile(storagePath);
        fileFailed(customId, "The file's digest differs from the manifest: " + storagePath, 0, 0);
        return;
    }
    const auto& assets = _remoteManifest->getAssets();
    const auto asset = assets.find(customId);
    if (asset != assets.end()) {
        _tempManifest->setAssetDownloadState(customId, Manifest::SUCCESSED);
        // Compressed assets are listed by resolved path for failBatch to unpack; updateSucceed
        // takes its archives from _updateUnits instead.
        if (asset->second.compressed)
            _compressedFiles.push_back(resolveAssetPath(asset->second.path));
    }
    if (_downloadUnits.find(customId) != _downloadUnits.end()) {
        --_totalWaitToDownload;
        // Share of the batch done by file count: 10 units with 4 still waiting gives 60.
        _percentByFile =
            static_cast<float>(100.0 * (_totalToDownload - _totalWaitToDownload) / (_totalToDownload > 0 ? _totalToDownload : 1));
        dispatchUpdateEvent(Code::UPDATE_PROGRESSION);
    }
    dispatchUpdateEvent(Code::ASSET_UPDATED, customId);
    // A unit retried with success leaves the failed set.
    _failedUnits.erase(customId);
    checkBatchEnd();
}

void AssetsManagerEx::checkBatchEnd()
{
    // The batch ends only while UPDATING and once nothing is waiting.
    if (_updateState != State::UPDATING || _totalWaitToDownload > 0)
        return;
    if (!_failedUnits.empty() || _pathsRefused)
        failBatch();
    else
        updateSucceed();
}

void AssetsManagerEx::failBatch()
{
    if (_pathsRefused) {
        // Refused again on every try: nothing of it is kept.
        _compressedFiles.clear();
        forgetUnfinishedUpdate();
    } else {
        // Archives that arrived are unpacked into the staging; one that fails goes back among the
        // failed units.
        decompressDownloadedZip();
        // Saved so that a later run resumes with the files still missing.
        _tempManifest->saveToFile(_tempManifestPath);
    }
    _updateState = State::FAIL_TO_UPDATE;
    dispatchUpdateEvent(Code::UPDATE_FAILED);
}

void AssetsManagerEx::decompressDownloadedZip()
{
    std::vector<std::string> entries;
    for (const std::string& path : _compressedFiles) {
        if (!_staging->unpackArchive(path, &entries)) {
            // The matching asset returns to UNSTARTED and joins _failedUnits, so a retry fetches
            // it again.
            markArchiveUnfinished(path);
            dispatchUpdateEvent(Code::ERROR_DECOMPRESS, {}, "Unable to decompress file " + _staging->stagedPath(path, true));
        }
    }
    _compressedFiles.clear();
}

void AssetsManagerEx::markArchiveUnfinished(const std::string& path)
{
    // Only the first compressed asset whose resolved path matches is marked.
    for (const auto& [key, asset] : _remoteManifest->getAssets()) {
        if (!asset.compressed || !isAssetPathInStorage(_storagePath, asset.path) || resolveAssetPath(asset.path) != path)
            continue;
        if (_tempManifest)
            _tempManifest->setAssetDownloadState(key, Manifest::UNSTARTED);
        _failedUnits[key] =
            DownloadUnit{_remoteManifest->getPackageUrl() + asset.path, _staging->stagedPath(path, true), key};
        return;
    }
}

void AssetsManagerEx::updateSucceed()
{
    // UNZIPPING keeps update() and updateAssets from starting anything and keeps the lock held
    // until the callback runs.
    _updateState = State::UNZIPPING;

    struct Staged {
        std::string key;
        std::string path;
        std::string md5;
    };
    struct Unpacking {
        // Every archive of the update, unpacked afresh from its checked
        // copy, whatever an earlier unpacking left among the staged files.
        std::vector<std::string> archives;
        // Asset paths the commit removes.
        std::vector<std::string> dropped;
        // The staged files and archives the manifest gives a digest for;
        // an archive's entries have none of their own.
        std::vector<Staged> staged;
        // What the commit installs: the asset paths of the staged files,
        // and the entries of the archives as they unpack.
        std::vector<std::string> stagedPaths;
        FileDigest digest;
        std::string version;
        std::string manifest;
        std::string tempManifest;
        std::string tempManifestPath;
        // The archive whose unpacking failed; the task stops there without committing.
        std::string failedArchive;
        // Staged files gone or unlike their digest since they arrived.
        std::vector<std::string> changedKeys;
        // Stays Failed when the task stops early, but the callback checks failedArchive and
        // changedKeys before the result.
        UpdateStaging::CommitResult result = UpdateStaging::CommitResult::Failed;
    };
    // Held on the heap so both the pool task and its callback reach it; the callback deletes it.
    auto* unpacking = new Unpacking;
    _compressedFiles.clear();
    unpacking->dropped = _droppedPaths;
    const auto& assets = _remoteManifest->getAssets();
    // Keys the remote manifest lacks are neither checked nor committed.
    for (const auto& [key, unit] : _updateUnits) {
        const auto asset = assets.find(key);
        if (asset == assets.end())
            continue;
        // Every unit's staged file gets its digest checked; a compressed asset's resolved path
        // joins the archives to unpack, any other the paths to install.
        unpacking->staged.push_back({key, unit.storagePath, asset->second.md5});
        (asset->second.compressed ? unpacking->archives : unpacking->stagedPaths)
            .push_back(resolveAssetPath(asset->second.path));
    }
    // The task reads only these copies, never the manager's own fields.
    unpacking->digest = _fileDigest;
    unpacking->version = _remoteManifest->getVersion();
    unpacking->manifest = _remoteManifest->toText();
    if (_tempManifest) {
        // Marked done before the text is taken, so the copy written by the task lists every file
        // as fetched.
        for (const auto& [key, unit] : _updateUnits)
            _tempManifest->setAssetDownloadState(key, Manifest::SUCCESSED);
        unpacking->tempManifest = _tempManifest->toText();
    }
    unpacking->tempManifestPath = _tempManifestPath;
    // The main thread leaves the staging alone while the state is UNZIPPING.
    UpdateStaging* staging = _staging.get();
    // Alive until the result is reported, whoever lets go of it meanwhile.
    retain();
    // The last lambda is the task run by the pool; the first is the callback that reads its
    // outcome once the task has finished.
    AsyncTaskPool::getInstance()->enqueueTask(
        AsyncTaskPool::TASK_OTHER,
        [this, unpacking](void*) {
            using Result = UpdateStaging::CommitResult;
            // What the commit could not put in place, if anything.
            const std::string path = _staging->failedPath();
            // Outcomes are checked in the order the task can stop: a failed archive, changed
            // staged files, then the commit's result.
            if (!unpacking->failedArchive.empty()) {
                const std::string zip = _staging->stagedPath(unpacking->failedArchive, true);
                abandonUpdate();
                dispatchUpdateEvent(Code::ERROR_DECOMPRESS, {}, "Unable to decompress file " + zip);
            } else if (!unpacking->changedKeys.empty()) {
                // Changed staged files are fetched again, once, without giving up the rest of the
                // update.
                fetchChangedAgain(unpacking->changedKeys);
            } else if (unpacking->result == Result::Installed) {
                adoptRemoteManifest();
                _updateState = State::UP_TO_DATE;
                dispatchUpdateEvent(Code::UPDATE_FINISHED);
            } else if (unpacking->result == Result::Stuck) {
                // The record keeps what was set aside for the next start.
                _failedUnits.clear();
                // Nothing is left to download; the next start settles the record.
                _updateState = State::FAIL_TO_UPDATE;
                dispatchUpdateEvent(Code::ERROR_UPDATING, path,
                                    "Unable to put the installed file back; the next start tries again: " + path);
            } else if (path == MANIFEST_FILENAME) {
                // A failed path naming the manifest file means the new manifest could not be
                // installed.
                abandonUpdate();
                dispatchUpdateEvent(Code::ERROR_UPDATING, MANIFEST_ID,
                                    "Unable to install the manifest " + _cacheManifestPath);
            } else {
                abandonUpdate();
                dispatchUpdateEvent(Code::ERROR_UPDATING, path, "Unable to put the file in place: " + path);
            }
            // Deleted only after the task is done with it; the lock can then go once the state has
            // left UNZIPPING, and release() balances the retain above.
            delete unpacking;
            releaseStorageIfIdle();
            release();
        },
        nullptr,
        [unpacking, staging] {
            for (const Staged& file : unpacking->staged) {
                // A link in the place of a staged file is removed, never read.
                if (!staging->isStagedFile(file.path) || !unpacking->digest
                    || !StringUtils::equalsIgnoreCase(unpacking->digest(file.path), file.md5))
                    unpacking->changedKeys.push_back(file.key);
            }
            // Any changed file stops the task before unpacking or commit; the callback fetches
            // those keys again.
            if (!unpacking->changedKeys.empty())
                return;
            std::vector<std::string> entries;
            for (const std::string& archive : unpacking->archives) {
                // The first archive that fails ends the task with nothing committed.
                if (!staging->unpackArchive(archive, &entries)) {
                    unpacking->failedArchive = archive;
                    return;
                }
                // The archive's entries, as unpackArchive lists them, join the paths to install.
                unpacking->stagedPaths.insert(unpacking->stagedPaths.end(), entries.begin(), entries.end());
            }
            // Every file marked done: a start that puts this commit back
            // resumes it without fetching anything again.
            if (!unpacking->tempManifest.empty())
                FileUtils::getInstance()->writeStringToFile(unpacking->tempManifest, unpacking->tempManifestPath);
            // Read by the callback once the task has returned.
            unpacking->result =
                staging->commit(unpacking->version, unpacking->manifest, unpacking->stagedPaths, unpacking->dropped);
        });
}

void AssetsManagerEx::fetchChangedAgain(const std::vector<std::string>& keys)
{
    // A second round of changes after a fresh fetch ends the update.
    if (_stagedFetchedAgain) {
        // Changed again after arriving anew: something else writes there.
        const std::string path = _updateUnits[keys.front()].storagePath;
        abandonUpdate();
        dispatchUpdateEvent(Code::ERROR_UPDATING, keys.front(), "The staged file changed after it arrived: " + path);
        return;
    }
    _stagedFetchedAgain = true;
    _downloadUnits.clear();
    // Only the changed keys are fetched; _updateUnits still holds every unit, so the next commit
    // covers them all.
    for (const std::string& key : keys) {
        const DownloadUnit& unit = _updateUnits[key];
        log("AssetsManagerEx: the staged file %s is gone or unlike its digest; it is fetched again\n",
            printablePath(unit.storagePath).c_str());
        _fileUtils->removeFile(unit.storagePath);
        if (_tempManifest)
            _tempManifest->setAssetDownloadState(key, Manifest::UNSTARTED);
        _downloadUnits[key] = unit;
    }
    // Back to UPDATING with byte progress started afresh; when this batch succeeds, updateSucceed
    // runs again.
    _updateState = State::UPDATING;
    _downloadedSize.clear();
    _downloadedSum = 0;
    _sizeCollected = 0;
    _totalSize = 0;
    _totalEnabled = false;
    _totalUnknown = false;
    _totalWaitToDownload = _totalToDownload = static_cast<int>(_downloadUnits.size());
    batchDownload();
}

bool AssetsManagerEx::refuseWhileCommitStands()
{
    // A record still standing after recover means an earlier commit could not be settled, and no
    // new update goes on top of it.
    if (!_staging->hasRecord())
        return false;
    if (_staging->hasUnreadableRecord())
        refuseUpdate("The record of an update cut short cannot be read, so no update can be installed; a full "
                     "installation installs the game anew");
    else
        refuseUpdate("Unable to put back the files of an update cut short; the next start tries again");
    return true;
}

void AssetsManagerEx::refuseUpdate(const std::string& message)
{
    _updateState = State::FAIL_TO_UPDATE;
    dispatchUpdateEvent(Code::ERROR_UPDATING, MANIFEST_ID, message);
}

bool AssetsManagerEx::holdStorage()
{
    // Already held: nothing more to check.
    if (_storageLock->isLocked())
        return true;
    // Another's when the manager was made: so for as long as it lives. Let
    // go when the last update ended: another may have had it since.
    const FolderLock::Result lock = isLockedOut() ? _lockAtStart : _storageLock->tryLock();
    if (lock != FolderLock::Result::Taken) {
        refuseLock(lock);
        return false;
    }
    // A commit another copy left cut short is completed, as at a start.
    _staging->recover();
    // The installed manifest's text is compared with what releaseStorageIfIdle noted; any
    // difference, a file appearing or going among them, means the folder changed while it was
    // free.
    if (installedManifest() != _manifestAtRelease) {
        refuseUpdate("The game's files changed while this update waited; try the update again");
        // The lock is let go so the refusal leaves the folder as it was found.
        _storageLock->unlock();
        return false;
    }
    return true;
}

void AssetsManagerEx::refuseLock(FolderLock::Result lock)
{
    refuseUpdate(lock == FolderLock::Result::Busy
                     ? std::string(kStorageBusyText)
                     : "Unable to lock the storage folder " + _storagePath + ": " + _storageLock->error());
}

void AssetsManagerEx::releaseStorageIfIdle()
{
    // Kept while a download is in flight or a batch or commit runs.
    if (!_storageLock->isLocked() || _tasksInFlight > 0 || _updateState == State::UPDATING
        || _updateState == State::UNZIPPING)
        return;
    // Noted before unlocking so that holdStorage can tell a change made while the folder was free.
    _manifestAtRelease = installedManifest();
    _storageLock->unlock();
}

std::optional<std::string> AssetsManagerEx::installedManifest() const
{
    // A missing file gives nullopt, distinct from an empty file's text.
    if (!_fileUtils->isFileExist(_cacheManifestPath))
        return std::nullopt;
    return _fileUtils->getStringFromFile(_cacheManifestPath);
}

void AssetsManagerEx::forgetUnfinishedUpdate()
{
    // The temporary manifest first: one without its staged files would
    // resume as if they were there.
    _fileUtils->removeFile(_tempManifestPath);
    _staging->clear();
}

void AssetsManagerEx::abandonUpdate()
{
    forgetUnfinishedUpdate();
    // Every unit of the update counts as failed, so downloadFailedAssets fetches the whole update
    // again now that the staging is gone, and each goes back to UNSTARTED.
    _failedUnits = _updateUnits;
    if (_tempManifest) {
        for (const auto& [key, unit] : _updateUnits)
            _tempManifest->setAssetDownloadState(key, Manifest::UNSTARTED);
    }
    _updateState = State::FAIL_TO_UPDATE;
}

void AssetsManagerEx::adoptRemoteManifest()
{
    // The remote manifest becomes the installed one; a temporary manifest
    // that was the same object goes with it, and an empty remote one keeps
    // a later check from finding none.
    if (_tempManifest == _remoteManifest)
        _tempManifest = nullptr;
    safeRelease(_localManifest);
    _localManifest = _remoteManifest;
    _remoteManifest = new Manifest();
    _assets = &_localManifest->getAssets();
    _localManifest->prependSearchPaths();
}

void AssetsManagerEx::dispatchUpdateEvent(Code code, const std::string& assetId, const std::string& message,
                                          int curleCode, int curlmCode)
{
    // Every event carries the current _percent and _percentByFile, whatever its code.
    EventAssetsManagerEx event(_eventName, this, code, _percent, _percentByFile, assetId, message, curleCode,
                               curlmCode);
    _eventDispatcher->dispatchEvent(&event);
}

} // namespace engine::extension
