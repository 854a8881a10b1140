#pragma once

#include <string>

namespace engine::extension {

// A path that a manifest or an update archive names, relative to the
// storage folder: no leading '/', no backslash or drive, no control
// character (a zero byte would cut the name the file calls see short of the
// one checked), and inside the folder once "." and ".." are resolved.
bool isAssetPathInStorage(const std::string& storagePath, const std::string& relativePath);

// Unpacks an update's ZIP archive into the folder that holds it; entries
// keep their folders below it and replace existing files. Any entry that
// would land outside the storage folder fails the archive, and so does an
// archive that unpacks to more than deflate could make of its size (entries
// that share their data, a small archive filling the disk). Every name is
// checked before anything is written, and an archive that fails part-way
// takes away the files and folders it made. Runs on a worker.
bool unpackAssetArchive(const std::string& zip, const std::string& storagePath);

} // namespace engine::extension
