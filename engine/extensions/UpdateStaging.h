#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine::extension {

// Where an update gathers the files of the new version inside the storage
// folder, so that nothing installed changes before all of them are there.
// Downloads and unpacked archives wait under it at their asset paths; the
// commit moves them into place together, setting aside every installed file
// they replace and every file the new version drops, and installs the new
// manifest last. Everything is renamed within the storage folder's file
// system, so no step needs more room than the staged files already take.
//
// A commit that a run does not finish (a kill, a crash, a power loss) is
// completed by the next start: before the first move a record names every
// move, and recover() finds it. Until the new manifest is installed, the
// record is rolled back: every file moved in goes back among the staged
// files and every file set aside back into place, which leaves the
// installed version whole and the new one staged for a resume. Once the
// manifest is installed, the commit is finished instead. Nothing set aside
// is overwritten or removed while the record stands.
//
// Used by one thread at a time: the main thread while files arrive and at a
// start, the unpacking worker while it unpacks and commits; and by one
// manager at a time, the one that holds the storage folder's lock.
class UpdateStaging {
public:
    enum class CommitResult {
        // The new version and its manifest are in place.
        Installed,
        // Nothing was installed; the installed version is as it was.
        Failed,
        // A move failed and a file could not be put back: the record stays,
        // and the next recover() tries again.
        Stuck,
    };

    // The storage folder, ending in '/'.
    explicit UpdateStaging(const std::string& storagePath);

    // Where the file of a resolved asset path waits; an archive waits apart
    // from the files it unpacks to, and stays until the update is
    // installed, so that they can be checked and unpacked again.
    std::string stagedPath(const std::string& assetPath, bool archive = false) const
    {
        return (archive ? _archiveFolder : _newFolder) + assetPath;
    }

    // The staging folder and its own folders are made real folders before
    // anything is written in them: a link or a file in the place of one is
    // removed, never followed, with a log line. False when one cannot be.
    bool prepare();
    // Removes everything staged and set aside; the installed files stay.
    // Refused while a commit record stands: what it set aside may be the
    // only copy of an installed file.
    bool clear();

    // Makes ready the place of a file that is to arrive below the staging
    // folder: every folder on its way there is made a real folder, and a
    // link at the place itself or at the place followed by partialSuffix
    // (where a download keeps what it has so far) is removed, each with a
    // log line; a link is never followed. False when the path is not below
    // the staging folder or a folder cannot be made.
    bool makeWayFor(const std::string& path, const std::string& partialSuffix = {});
    // A regular file below the staging folder, reached through real
    // folders; a link at it or on its way is removed, with a log line.
    bool isStagedFile(const std::string& path);

    // Unpacks the staged archive of that asset path among the staged files:
    // the entries unpack into a folder of their own first and join the
    // staged files, replacing those of their names, only when the whole
    // archive unpacked; entries then lists them (resolved asset paths,
    // folders ending in '/'). An archive that fails is removed.
    bool unpackArchive(const std::string& archivePath, std::vector<std::string>* entries);

    // Installs the staged files of the update and the new manifest (its
    // text). stagedPaths names what the update staged (resolved asset
    // paths, folders ending in '/'): anything else below the staged files
    // is removed, never installed, with a log line, and a staged file that
    // is missing fails the commit. Writes the manifest beside the staged
    // files and flushes them all, records the commit, moves the dropped
    // files (resolved asset paths, each once) and the installed files the
    // staged ones replace aside and the staged ones into place, installs
    // the manifest over "project.manifest", removes the temporary manifest
    // and then the record and the staging folder. A move that fails rolls
    // the commit back; failedPath() names it.
    CommitResult commit(const std::string& version, const std::string& manifest,
                        const std::vector<std::string>& stagedPaths, const std::vector<std::string>& droppedPaths);
    const std::string& failedPath() const { return _failedPath; }

    // A commit has begun and is not complete.
    bool hasRecord() const;
    // A record stands that no start can read (a hand edit, a damaged disk):
    // nothing is guessed from it, and no update installs while it stands.
    bool hasUnreadableRecord() const;
    // Completes the commit that an earlier run left, whatever it got to:
    // rolled back before its manifest was installed, finished after. True
    // when no record is left; false, with a log line per file, when a file
    // could not be put back or the record cannot be read: the record stays
    // for the next call. Without a record, what a finished commit may have
    // left (the files set aside, an unpacking) goes, and so does all of the
    // staging folder when no temporary manifest could resume it.
    bool recover();

    // Called after each step of a commit or of its completion with the
    // step's name ("record", "aside <path>", "in <path>", "manifest", ...):
    // a seam for tests that end the process there.
    using StepHook = std::function<void(const std::string& step)>;
    static void setStepHook(StepHook hook);

private:
    enum class Kind { Drop, Folder, Replace, Add };
    struct Entry {
        Kind kind;
        std::string path;
    };

    // Below the staged files, removes everything but these (with a log
    // line each) and checks that each of the files is there.
    bool removeForeignEntries(const std::set<std::string>& stagedFiles, const std::set<std::string>& stagedFolders);
    bool moveIn(const Entry& entry);
    // Takes every recorded move back, the last first; true when all were.
    bool rollBack(const std::vector<Entry>& entries);
    bool putBack(const Entry& entry);
    // The record, once the staged files and the manifest are on the disk.
    bool writeRecord(const std::string& version, const std::vector<Entry>& entries);
    bool readRecord(std::string* version, std::vector<Entry>* entries) const;
    bool removeRecord();
    // The manifest is in place: what is left of the commit goes.
    bool finish();
    // No record stands: what no commit or resume has a use for goes.
    bool removeLeftovers();

    std::string _storagePath;
    std::string _folder;
    std::string _newFolder;
    std::string _unpackFolder;
    std::string _archiveFolder;
    std::string _asideFolder;
    std::string _recordPath;
    std::string _manifestCopy;
    std::string _failedPath;
};

} // namespace engine::extension
