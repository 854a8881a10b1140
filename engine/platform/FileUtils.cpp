/*
 * Implements the engine's file access: resolving resource names to full paths, reading whole files
 * and ZIP entries, and writing raw bytes and property lists. A relative name goes through the
 * lookup dictionary, then every search path paired with every resolution folder, and the first
 * existing file wins; hits are cached by name. The search configuration and the cache share one
 * shared mutex: lookups hold it shared, setters hold it exclusive and purge the cache, and a
 * generation counter stops a lookup that overlapped a purge from caching its answer. Reads funnel
 * through readWithStdio via readWholeFile or getFileData, and writes funnel through
 * writeDataToFile, which reports a failed close as a failed write.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/ControlCharacters.h"
#include "engine/base/DeflateLimits.h"
#include "engine/base/DictMaker.h"
#include "engine/platform/FileUtilsPosix.h"

#include <minizip/unzip.h>
#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace engine {

namespace {

// Process-wide and atomic, so the flag is shared by every instance and can be read from loader
// threads without the lookup mutex.
std::atomic<bool> s_missingFileNotify{true};

// A ZIP entry may announce any size; nothing the engine unpacks in one piece
// comes close to this.
constexpr uLong kMaxZipEntrySize = 256u * 1024u * 1024u;

constexpr const char* kPlistDocType =
    "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

// An empty string is left empty, so the "" resolution entry keeps adding nothing to a path.
void ensureTrailingSlash(std::string& path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
}

// Reads through the C library: the bytes actually read count, an error fails.
bool readWithStdio(const std::string& path, const char* mode, bool text, unsigned char** outBytes,
                   ssize_t* outSize)
{
    *outBytes = nullptr;
    *outSize = 0;
    // The mode is passed through unchanged; text only decides whether a terminating zero is added
    // after the bytes.
    FILE* fp = std::fopen(path.c_str(), mode);
    if (!fp)
        return false;
    struct stat st {};
    // The size comes from fstat on the open descriptor, so it describes the file that was actually
    // opened; directories and negative sizes are refused before allocating.
    if (fstat(fileno(fp), &st) != 0 || S_ISDIR(st.st_mode) || st.st_size < 0) {
        std::fclose(fp);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    // One spare byte leaves room for the text terminator even when the whole file is read; a
    // zero-byte file still gets a non-null buffer and succeeds with size 0.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size + 1));
    if (!buffer) {
        std::fclose(fp);
        return false;
    }
    // Fewer bytes than the stat size (for example a file that shrank after fstat) are not an
    // error: got, not size, becomes the result length.
    const size_t got = std::fread(buffer, 1, size, fp);
    const bool failed = std::ferror(fp) != 0;
    std::fclose(fp);
    if (failed) {
        std::free(buffer);
        return false;
    }
    if (text)
        buffer[got] = 0;
    *outBytes = buffer;
    *outSize = static_cast<ssize_t>(got);
    return true;
}

// Declared ahead because arrays and dicts recurse back into it for their items.
tinyxml2::XMLElement* makeElementForValue(const Value& value, tinyxml2::XMLDocument& doc);

tinyxml2::XMLElement* makeElementForArray(const ValueVector& array, tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLElement* root = doc.NewElement("array");
    for (const Value& item : array) {
        // Items of a type with no plist element come back null and are left out of the array.
        if (tinyxml2::XMLElement* element = makeElementForValue(item, doc))
            root->InsertEndChild(element);
    }
    return root;
}

tinyxml2::XMLElement* makeElementForDict(const ValueMap& dict, tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLElement* root = doc.NewElement("dict");
    // A plist dict alternates a key element and its value element, so the key is inserted first
    // and the value directly after it.
    for (const auto& [key, value] : dict) {
        tinyxml2::XMLElement* keyElement = doc.NewElement("key");
        keyElement->InsertEndChild(doc.NewText(key.c_str()));
        root->InsertEndChild(keyElement);
        if (tinyxml2::XMLElement* element = makeElementForValue(value, doc))
            root->InsertEndChild(element);
    }
    return root;
}

tinyxml2::XMLElement* makeElementForValue(const Value& value, tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLElement* element = nullptr;
    // Scalars get a named element whose text is the value's string form; containers recurse and
    // return their own element.
    switch (value.getType()) {
    case Value::Type::INTEGER:
        element = doc.NewElement("integer");
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        element = doc.NewElement("real");
        break;
    case Value::Type::STRING:
        element = doc.NewElement("string");
        break;
    case Value::Type::BOOLEAN:
        // A boolean is written as an empty element whose name is the value's string form, with no
        // text inside.
        return doc.NewElement(value.asString().c_str());
    case Value::Type::VECTOR:
        return makeElementForArray(value.asValueVector(), doc);
    case Value::Type::MAP:
        return makeElementForDict(value.asValueMap(), doc);
    default:
        // Any other type produces no element, and the callers skip it.
        return nullptr;
    }
    element->InsertEndChild(doc.NewText(value.asString().c_str()));
    return element;
}

// Prints the document in memory and writes it with the checked writer, so a
// full disk is reported rather than taken for a saved file.
bool saveDocument(tinyxml2::XMLDocument& doc, FileUtils& files, const std::string& fullPath)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero, so "<a/>" gives 5 and 4 bytes are written.
    const int length = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    return files.writeStringToFile(std::string(printer.CStr(), static_cast<size_t>(length)), fullPath);
}

bool writePlist(tinyxml2::XMLElement* body, tinyxml2::XMLDocument& doc, FileUtils& files,
                const std::string& fullPath)
{
    // Order of children: XML declaration, the plist DOCTYPE, then a plist root with version 1.0
    // holding the single array or dict body.
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    doc.InsertEndChild(doc.NewUnknown(kPlistDocType));
    tinyxml2::XMLElement* root = doc.NewElement("plist");
    root->SetAttribute("version", "1.0");
    doc.InsertEndChild(root);
    root->InsertEndChild(body);
    return saveDocument(doc, files, fullPath);
}

// Splits a path into its components with "." and ".." resolved. A ".." that
// climbs above a relative start is kept so the result never looks inside.
std::vector<std::string> normalizedComponents(const std::string& path)
{
    std::vector<std::string> parts;
    const bool absolute = !path.empty() && path[0] == '/';
    size_t start = 0;
    // Using <= runs one more pass after the last slash, so the final component is read even
    // without a trailing '/'.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        // Empty parts from "//", a leading '/' or a trailing '/' and "." parts add nothing.
        if (part.empty() || part == ".") {
            // nothing
        } else if (part == "..") {
            // Examples: "a/../../b" yields [.., b]; "/../b" yields [b], because an absolute path
            // cannot climb above the root; "x/../.." yields [..].
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return parts;
}

} // namespace

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

// Builds the POSIX implementation on first call and runs its init; if init fails the object is
// deleted and null returned, so a later call tries again.
FileUtils* FileUtils::getInstance()
{
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new FileUtilsPosix();
        if (!s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

bool FileUtils::init()
{
    std::unique_lock lock(_lookupMutex);
    // The default resource root as the only search path and "" as the only resolution means a name
    // is first looked for directly under the root.
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

// The caller must hold _lookupMutex exclusively. Bumping the generation makes any lookup that
// began before this purge fail the check in cachePath.
void FileUtils::purgeCacheLocked()
{
    _fullPathCache.clear();
    ++_cacheGeneration;
}

void FileUtils::purgeCachedEntries()
{
    std::unique_lock lock(_lookupMutex);
    purgeCacheLocked();
}

// A shared lock cannot be upgraded, so callers search under the shared lock, release it, and
// insert here. Example: a lookup reads generation 3, setSearchPaths purges and sets 4, and the
// lookup's cachePath(…, 3) is then dropped.
void FileUtils::cachePath(const std::string& name, const std::string& fullPath, uint64_t generation)
{
    std::unique_lock lock(_lookupMutex);
    if (generation == _cacheGeneration)
        _fullPathCache.emplace(name, fullPath);
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    if (filename.empty())
        return {};
    ssize_t size = 0;
    unsigned char* bytes = nullptr;
    if (!readWholeFile(getInstance()->fullPathForFilename(filename), true, &bytes, &size))
        return {};
    // The string ends at the first zero byte, relying on the terminator that text mode writes
    // after the bytes read.
    std::string text(reinterpret_cast<const char*>(bytes));
    std::free(bytes);
    return text;
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    Data data;
    if (filename.empty())
        return data;
    ssize_t size = 0;
    unsigned char* bytes = nullptr;
    if (!readWholeFile(getInstance()->fullPathForFilename(filename), false, &bytes, &size))
        return data;
    // Data takes the malloc'ed buffer; an empty file's one-byte buffer is freed here instead and
    // the Data stays empty.
    if (size > 0)
        data.fastSet(bytes, size);
    else
        std::free(bytes);
    return data;
}

bool FileUtils::readWholeFile(const std::string& fullPath, bool text, unsigned char** bytes, ssize_t* size)
{
    return readWithStdio(getFopenPath(fullPath), text ? "rt" : "rb", text, bytes, size);
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size)
{
    *size = 0;
    if (filename.empty() || !mode)
        return nullptr;
    unsigned char* bytes = nullptr;
    // Any mode without 'b' counts as text, so a zero follows the bytes; *size still excludes it.
    const bool text = std::strchr(mode, 'b') == nullptr;
    if (!readWithStdio(getFopenPath(fullPathForFilename(filename)), mode, text, &bytes, size))
        return nullptr;
    return bytes;
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size)
{
    *size = 0;
    if (zipFilePath.empty())
        return nullptr;
    unzFile file = unzOpen(getFopenPath(zipFilePath).c_str());
    if (!file)
        return nullptr;

    // The sizes an entry announces are checked against the archive before
    // its size is allocated.
    const uLong archiveSize = static_cast<uLong>(std::max(getFileSize(zipFilePath), 0L));
    unsigned char* buffer = nullptr;
    // Entry names longer than this buffer are cut; only the info fields are used afterwards.
    char entryName[260];
    unz_file_info info {};
    // Every bound must hold before allocating: the announced size at most 256 MiB, the compressed
    // size no larger than the archive file, and the announced size divided by kMaxDeflateRatio no
    // larger than the compressed size.
    if (unzLocateFile(file, filename.c_str(), 1) == UNZ_OK
        && unzGetCurrentFileInfo(file, &info, entryName, sizeof entryName, nullptr, 0, nullptr, 0) == UNZ_OK
        && info.uncompressed_size <= kMaxZipEntrySize && info.compressed_size <= archiveSize
        && info.uncompressed_size / kMaxDeflateRatio <= info.compressed_size && unzOpenCurrentFile(file) == UNZ_OK) {
        const uLong expected = info.uncompressed_size;
        // At least one byte is allocated, so an empty entry gives a non-null buffer with size 0.
        buffer = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
        uLong total = 0;
        bool ok = buffer != nullptr;
        while (ok && total < expected) {
            // Reading continues until the announced size is filled; 0 (entry ended early) or a
            // negative error code fails the whole read.
            const int got = unzReadCurrentFile(file, buffer + total, static_cast<unsigned>(expected - total));
            if (got <= 0)
                ok = false;
            else
                total += static_cast<uLong>(got);
        }
        // Closing an entry read to its end checks its checksum.
        if (unzCloseCurrentFile(file) != UNZ_OK)
            ok = false;
        if (ok) {
            *size = static_cast<ssize_t>(expected);
        } else {
            std::free(buffer);
            buffer = nullptr;
        }
    }
    // The archive is closed on every path, and the caller owns the buffer only when it is returned
    // non-null.
    unzClose(file);
    return buffer;
}

std::string FileUtils::fullPathForFilename(const std::string& filename)
{
    if (filename.empty())
        return {};
    if (isAbsolutePath(filename))
        return filename;

    // The search runs under the shared lock so worker threads can resolve names in parallel;
    // generation records the state the answer belongs to.
    uint64_t generation = 0;
    std::string found;
    {
        std::shared_lock lock(_lookupMutex);
        auto cached = _fullPathCache.find(filename);
        if (cached != _fullPathCache.end())
            return cached->second;
        generation = _cacheGeneration;
        const std::string newFilename = lookupFilename(filename);
        // Search paths form the outer loop and resolutions the inner one: with paths [A/, R/] and
        // resolutions [hd/, ""], "img/a.png" is tried as A/img/hd/a.png, A/img/a.png,
        // R/img/hd/a.png, R/img/a.png.
        for (const std::string& searchPath : _searchPathArray) {
            for (const std::string& resolution : _searchResolutionsOrderArray) {
                found = getPathForFilename(newFilename, resolution, searchPath);
                if (!found.empty())
                    break;
            }
            if (!found.empty())
                break;
        }
    }
    // Misses are not cached, so a file that appears later is still found.
    if (!found.empty())
        cachePath(filename, found, generation);
    return found;
}

std::string FileUtils::lookupFilename(const std::string& filename) const
{
    // Reads _filenameLookupDict without locking; every caller here holds _lookupMutex.
    auto it = _filenameLookupDict.find(filename);
    if (it == _filenameLookupDict.end())
        return filename;
    return it->second.asString();
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    std::unique_lock lock(_lookupMutex);
    purgeCacheLocked();
    _filenameLookupDict = filenameLookupDict;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty())
        return;
    // A file without the two dictionaries is not a lookup dictionary.
    auto metadata = dict.find("metadata");
    auto filenames = dict.find("filenames");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP || filenames == dict.end()
        || filenames->second.getType() != Value::Type::MAP)
        return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    // Only version 1 is accepted; any other version leaves the current dictionary untouched.
    if (version == meta.end() || version->second.asInt() != 1)
        return;
    // Replacing the dictionary also purges the cache, since cached paths may have come from the
    // old mapping.
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    const size_t slash = relativeFile.rfind('/');
    // "maps/level1.plist" with "tiles.png" gives "maps/tiles.png"; without a slash the folder is
    // empty and the looked-up name comes back alone.
    std::string folder = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    std::shared_lock lock(_lookupMutex);
    return folder + lookupFilename(filename);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    std::unique_lock lock(_lookupMutex);
    purgeCacheLocked();
    _searchResolutionsOrderArray.clear();
    bool existDefault = false;
    for (std::string entry : searchResolutionsOrder) {
        if (entry.empty())
            existDefault = true;
        ensureTrailingSlash(entry);
        _searchResolutionsOrderArray.push_back(std::move(entry));
    }
    // "" is appended last when no entry gave it, so the bare folder is always tried after the
    // listed ones.
    if (!existDefault)
        _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    // Unlike setSearchResolutionsOrder, this does not purge, so names already cached keep their
    // earlier answer.
    std::string entry = order;
    ensureTrailingSlash(entry);
    std::unique_lock lock(_lookupMutex);
    if (front)
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), std::move(entry));
    else
        _searchResolutionsOrderArray.push_back(std::move(entry));
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const
{
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    std::unique_lock lock(_lookupMutex);
    purgeCacheLocked();
    _searchPathArray.clear();
    bool existDefaultRootPath = false;
    for (const std::string& entry : searchPaths) {
        // A relative entry is taken below the root: "levels" becomes root + "levels/". The
        // comparison with the root happens after the slash is added.
        std::string path = isAbsolutePath(entry) ? entry : _defaultResRootPath + entry;
        ensureTrailingSlash(path);
        if (path == _defaultResRootPath)
            existDefaultRootPath = true;
        _searchPathArray.push_back(std::move(path));
    }
    if (!existDefaultRootPath)
        _searchPathArray.push_back(_defaultResRootPath);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const
{
    return _searchPathArray;
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    // Not guarded by _lookupMutex.
    _writablePath = writablePath;
}

void FileUtils::setMissingFileNotify(bool notify)
{
    s_missingFileNotify = notify;
}

bool FileUtils::isMissingFileNotify() const
{
    return s_missingFileNotify;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path)
{
    std::unique_lock lock(_lookupMutex);
    _defaultResRootPath = path;
}

std::string FileUtils::getDefaultResourceRootPath() const
{
    std::shared_lock lock(_lookupMutex);
    return _defaultResRootPath;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return {};
    // Parsing is DictMaker's; a name found nowhere gives an empty map without trying to parse.
    DictMaker maker;
    return maker.readDictionaryFromFile(fullPath);
}

ValueMap FileUtils::getValueMapFromData(const char* filedata, int filesize)
{
    DictMaker maker;
    return maker.readDictionaryFromData(filedata, filesize);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return {};
    DictMaker maker;
    return maker.readArrayFromFile(fullPath);
}

bool FileUtils::writeToFile(const ValueMap& dict, const std::string& fullPath)
{
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath)
{
    tinyxml2::XMLDocument doc;
    // makeElementForDict creates its elements in doc, which owns them and is destroyed on return.
    return writePlist(makeElementForDict(dict, doc), doc, *this, fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath)
{
    tinyxml2::XMLDocument doc;
    return writePlist(makeElementForArray(vecData, doc), doc, *this, fullPath);
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath)
{
    Data data;
    // Data copies the bytes, so the string can be released while writing.
    data.copy(reinterpret_cast<const unsigned char*>(dataStr.data()), static_cast<ssize_t>(dataStr.size()));
    return writeDataToFile(data, fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath)
{
    if (fullPath.empty())
        return false;
    FILE* fp = std::fopen(getFopenPath(fullPath).c_str(), "wb");
    if (!fp)
        return false;
    const size_t size = data.getSize() > 0 ? static_cast<size_t>(data.getSize()) : 0;
    // Empty data still creates or truncates the file and counts as written.
    const bool written = size == 0 || std::fwrite(data.getBytes(), 1, size, fp) == size;
    // Buffered bytes reach the disk only at close: a full disk shows there.
    const bool closed = std::fclose(fp) == 0;
    return written && closed;
}

std::string FileUtils::getFopenPath(const std::string& path) const
{
    // The base class opens paths unchanged.
    return path;
}

bool FileUtils::isFileExist(const std::string& filename)
{
    if (isAbsolutePath(filename))
        return isFileExistAtPath(filename);
    // A relative name exists when the search finds it, which also caches its path.
    return !fullPathForFilename(filename).empty();
}

std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    const size_t dot = filePath.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = filePath.substr(dot);
    // Only ASCII letters are lowered: "a.PNG" gives ".png", other bytes pass through unchanged.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    // Only a leading '/' counts as absolute.
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExist(const std::string& dirPath)
{
    if (isAbsolutePath(dirPath))
        return isDirectoryExistAtPath(dirPath);

    uint64_t generation = 0;
    std::string found;
    {
        std::shared_lock lock(_lookupMutex);
        auto cached = _fullPathCache.find(dirPath);
        if (cached != _fullPathCache.end())
            return isDirectoryExistAtPath(cached->second);
        generation = _cacheGeneration;
        for (const std::string& searchPath : _searchPathArray) {
            for (const std::string& resolution : _searchResolutionsOrderArray) {
                // Candidates join search path, directory name and resolution in that order, and
                // the first existing folder ends both loops.
                std::string candidate = searchPath + dirPath + resolution;
                if (isDirectoryExistAtPath(candidate)) {
                    found = std::move(candidate);
                    break;
                }
            }
            if (!found.empty())
                break;
        }
    }
    if (found.empty())
        return false;
    cachePath(dirPath, found, generation);
    return true;
}

bool FileUtils::createDirectory(const std::string&)
{
    // The base folder, file-management and sync operations here do nothing and report failure.
    return false;
}

bool FileUtils::removeDirectory(const std::string&)
{
    return false;
}

bool FileUtils::emptyDirectory(const std::string&)
{
    return false;
}

bool FileUtils::removeFile(const std::string&)
{
    return false;
}

bool FileUtils::renameFile(const std::string&, const std::string&)
{
    return false;
}

bool FileUtils::renameFile(const std::string&, const std::string&, const std::string&)
{
    return false;
}

bool FileUtils::renameFileIfFree(const std::string&, const std::string&)
{
    return false;
}

bool FileUtils::writeStringToFileDurably(const std::string&, const std::string&)
{
    return false;
}

bool FileUtils::syncDirectory(const std::string&)
{
    return false;
}

bool FileUtils::syncFileSystem(const std::string&)
{
    return false;
}

long FileUtils::getFileSize(const std::string&)
{
    // The base version reports 0 for every path.
    return 0;
}

bool FileUtils::isDirectoryExistAtPath(const std::string&) const
{
    // The base version reports no folder for every path.
    return false;
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const
{
    std::string file = filename;
    std::string fileDirectory;
    const size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        // The name's own folder stays before the resolution folder: "img/a.png" with search path
        // "R/" and resolution "hd/" checks "R/img/hd/a.png".
        fileDirectory = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + fileDirectory + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const
{
    std::string result = directory;
    ensureTrailingSlash(result);
    result += filename;
    // The existence test is isFileExistAtPath, which the base class leaves pure virtual.
    if (!isFileExistAtPath(result))
        return {};
    return result;
}

bool FileUtils::isPathInside(const std::string& base, const std::string& path)
{
    // The C calls behind every file operation stop at a zero byte, so the
    // name they would see is not the one checked here.
    if (base.empty() || hasControlCharacter(path))
        return false;
    // An absolute path is checked as given; a relative one is joined below base before
    // normalising.
    const std::string joined = !path.empty() && path[0] == '/' ? path : base + "/" + path;
    const std::vector<std::string> baseParts = normalizedComponents(base);
    const std::vector<std::string> pathParts = normalizedComponents(joined);
    const bool baseAbsolute = base[0] == '/';
    const bool pathAbsolute = joined[0] == '/';
    // Mixed absolute and relative never match, and fewer components than base cannot lie inside
    // it.
    if (baseAbsolute != pathAbsolute || pathParts.size() < baseParts.size())
        return false;
    // Comparing whole components keeps "/data/username" out of "/data/user".
    // "/data/user/../user2/x" normalises to [data, user2, x] and fails; "/data/user/./a" passes,
    // and so does base itself.
    for (size_t i = 0; i < baseParts.size(); ++i) {
        if (baseParts[i] != pathParts[i])
            return false;
    }
    return true;
}

} // namespace engine
