#pragma once

#include <string>
#include <vector>

namespace engine::extension {

// Where an update gathers the files of the new version inside the storage
// folder, so that nothing installed changes before all of them are there.
// Downloads and unpacked archives wait under it at their asset paths; the
// commit moves them into place together, setting aside every installed file
// they replace and every file the new version drops, so that a commit that
// fails, or a manifest that cannot be installed after it, puts back exactly
// what it moved. Everything is renamed within the storage folder's file
// system, so no step needs more room than the staged files already take.
//
// Used by one thread at a time: the main thread while files arrive, the
// unpacking worker while it unpacks and commits.
class UpdateStaging {
public:
    // The storage folder, ending in '/'.
    explicit UpdateStaging(const std::string& storagePath);

    // Where the file of a resolved asset path waits.
    std::string stagedPath(const std::string& assetPath) const { return _newFolder + assetPath; }
    // Removes everything staged and set aside; the installed files stay.
    void clear();

    // Unpacks the staged archive of that asset path among the staged files:
    // the entries unpack into a folder of their own first and join the
    // staged files, replacing those of their names, only when the whole
    // archive unpacked. The archive itself goes either way.
    bool unpackArchive(const std::string& archivePath);

    // Moves the staged files into place, the installed ones they replace and
    // the dropped ones (resolved asset paths) aside. False when one could
    // not move: every move is undone and failedPath() names it.
    bool commit(const std::vector<std::string>& droppedPaths);
    // Undoes a commit, for a new manifest that could not be installed.
    void rollBack();
    const std::string& failedPath() const { return _failedPath; }

private:
    struct Move {
        std::string from;
        std::string to;
    };

    bool moveFile(const std::string& from, const std::string& to);
    // Creates the folder with its parents, noting the highest one it made.
    bool makeFolder(const std::string& folder);

    std::string _storagePath;
    std::string _folder;
    std::string _newFolder;
    std::string _unpackFolder;
    std::string _asideFolder;
    std::vector<Move> _moves;
    std::vector<std::string> _madeFolders;
    std::string _failedPath;
};

} // namespace engine::extension
