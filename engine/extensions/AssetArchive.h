#pragma once

#include <string>

namespace engine::extension {

// A path that a manifest or an update archive names, relative to the
// storage folder: no leading '/', no backslash or drive, no control
// character (a zero byte would cut the name the file calls see short of the
// one checked), and inside the folder once "." and ".." are resolved.
bool isAssetPathInStorage(const std::string& storagePath, const std::string& relativePath);

// A path isAssetPathInStorage accepts with "." and ".." resolved and a
// trailing '/' kept: "a/./b/../c" gives "a/c", "a/../b/" gives "b/".
std::string resolveAssetPath(const std::string& relativePath);

// Whether a resolved path is, or lies below, one of the files the update
// keeps for itself in the storage folder: the manifests, the version file
// and the staging folder. No asset and no archive entry may name them.
bool isUpdateOwnPath(const std::string& resolvedPath);

// A path or name from a manifest as a log line shows it: every control
// character as '?', so that none reaches the terminal.
std::string printablePath(const std::string& path);

// Unpacks an update's ZIP archive. archivePath is where the archive belongs
// in the storage folder (resolved); its entries keep their folders below
// the archive's folder and are written at intoFolder followed by their
// resolved path. Any entry that would land outside the storage folder, on
// one of the update's own files or on the archive itself, or that is a
// link, fails the archive, and so does an archive that unpacks to more than
// deflate could make of its size (entries that share their data, a small
// archive filling the disk). Every name is checked before anything is
// written; what an archive that fails part-way wrote stays in intoFolder
// for the caller to remove. Runs on a worker.
bool unpackAssetArchive(const std::string& zip, const std::string& archivePath, const std::string& intoFolder);

} // namespace engine::extension
