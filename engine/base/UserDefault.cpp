/*
 * Stores typed settings as text in one XML file in the writable folder, one child element of the
 * root per key. Every getter and setter reparses the whole file through findKeyElement, so no
 * setting is held in memory between calls. Setters turn the value into text, then setValueForKey
 * edits the parsed document and saveDocument writes it through a temporary file. getInstance fixes
 * the path and creates the file with an empty root before the first instance exists, and
 * destroyInstance forgets both. The outcome of the last write is kept in _lastSaveFailed, which
 * flush reports.
 */
#include "engine/base/UserDefault.h"

#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/base/Utils.h"
#include "engine/platform/FileUtils.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {

namespace {

constexpr const char* kFileName = "UserDefault.xml";
constexpr const char* kRootName = "userDefaultRoot";
constexpr const char* kTempSuffix = ".tmp";

UserDefault* s_userDefault = nullptr;
std::string s_filePath;
// Set once initFilePath has run, even when FileUtils was missing and the path stayed empty;
// destroyInstance clears it so the path is worked out again.
bool s_isFilePathInitialized = false;

// The settings file as found on disk. Not usable means the file exists but
// cannot be read or parsed: it is left alone rather than replaced.
struct SettingsDocument {
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    tinyxml2::XMLElement* root = nullptr;
    tinyxml2::XMLElement* element = nullptr;
    bool usable = false;
};

// A missing or zero-size file gives an empty document marked usable, so the first set can create
// the file. A file that reads back empty, fails to parse or has no root element gives usable
// false. A null key, an empty path or no FileUtils gives no document at all.
SettingsDocument findKeyElement(const char* key)
{
    SettingsDocument found;
    FileUtils* files = FileUtils::getInstance();
    if (!key || s_filePath.empty() || !files)
        return found;
    found.doc = std::make_unique<tinyxml2::XMLDocument>();
    if (!files->isFileExist(s_filePath) || files->getFileSize(s_filePath) == 0) {
        found.usable = true;
        return found;
    }
    const std::string text = files->getStringFromFile(s_filePath);
    if (text.empty())
        return found;
    if (found.doc->Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return found;
    found.root = found.doc->RootElement();
    if (!found.root)
        return found;
    found.usable = true;
    // Only direct children of the root are searched, and the first element with the key's name
    // wins if names repeat.
    for (tinyxml2::XMLElement* child = found.root->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), key) == 0) {
            found.element = child;
            break;
        }
    }
    return found;
}

// The element's text, or null when the key has no element or no content.
const char* valueForKey(const SettingsDocument& settings)
{
    // An element with no child node reads as missing, so the getters return their defaults.
    if (!settings.element || !settings.element->FirstChild())
        return nullptr;
    return settings.element->FirstChild()->Value();
}

// Writes a temporary file and renames it over the settings file, so a failed
// write never leaves a half-written file in its place.
bool saveDocument(tinyxml2::XMLDocument& doc)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files || s_filePath.empty())
        return false;
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero, which is left out of the written text; a size of 0
    // writes nothing.
    const int length = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    const std::string temp = s_filePath + kTempSuffix;
    if (!files->writeStringToFile(std::string(printer.CStr(), static_cast<size_t>(length)), temp)) {
        // The partly written temporary file is removed so it is not left beside the settings file.
        files->removeFile(temp);
        return false;
    }
    // The settings file itself is only touched by this rename, and the save succeeds only if the
    // rename does.
    return files->renameFile(temp, s_filePath);
}

// Formats with std::to_chars, so the text does not depend on the C locale. For example, 3 gives
// "3", and 0.5 with fixed and 6 gives "0.500000". A formatting error gives an empty string, which
// is then stored as empty text.
template <typename T, typename... Format>
std::string numberText(T value, Format... format)
{
    // Room for the largest double in fixed notation.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

} // namespace

UserDefault::~UserDefault() = default;

// Bytes from 0x80 up are accepted one at a time, without checking that they form valid UTF-8. For
// example, "level_2" passes, "2nd" fails on its first byte, "a b" fails on the space, and an empty
// key fails because its first byte is zero.
bool UserDefault::isValidKey(const char* key)
{
    auto isStart = [](unsigned char c) {
        return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    };
    auto isRest = [&](unsigned char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; };
    if (!key || !isStart(static_cast<unsigned char>(key[0])))
        return false;
    for (const char* p = key + 1; *p; ++p) {
        if (!isRest(static_cast<unsigned char>(*p)))
            return false;
    }
    return true;
}

UserDefault* UserDefault::getInstance()
{
    // The path and file are prepared only while no instance exists; an installed instance is
    // returned as it is.
    if (!s_userDefault) {
        initFilePath();
        FileUtils* files = FileUtils::getInstance();
        // An existing file is accepted without being read. A missing one must be created, or no
        // instance is made and the next call tries again.
        if (!files || (!files->isFileExist(s_filePath) && !createXMLFile()))
            return nullptr;
        s_userDefault = new UserDefault();
    }
    return s_userDefault;
}

void UserDefault::destroyInstance()
{
    // The destructor is virtual, so deleting through this pointer also runs an installed
    // subclass's destructor.
    delete s_userDefault;
    s_userDefault = nullptr;
    // A later instance may live under another writable folder.
    s_filePath.clear();
    s_isFilePathInitialized = false;
}

void UserDefault::setInstance(UserDefault* instance)
{
    // Without this check, the instance being installed would be deleted and then stored.
    if (instance == s_userDefault)
        return;
    // The previous instance is deleted, whichever kind it was, and the new one will be deleted the
    // same way by a later destroyInstance or setInstance.
    delete s_userDefault;
    s_userDefault = instance;
}

void UserDefault::initFilePath()
{
    if (s_isFilePathInitialized)
        return;
    if (FileUtils* files = FileUtils::getInstance())
        s_filePath += files->getWritablePath() + kFileName;
    s_isFilePathInitialized = true;
}

bool UserDefault::createXMLFile()
{
    tinyxml2::XMLDocument doc;
    // A declaration and an empty root, so that later reads find a usable document.
    doc.InsertEndChild(doc.NewDeclaration());
    doc.InsertEndChild(doc.NewElement(kRootName));
    return saveDocument(doc);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    const SettingsDocument settings = findKeyElement(key);
    const char* value = valueForKey(settings);
    // Only the exact text "true" is true. Any other stored text, such as "1" or "TRUE", gives
    // false; the default is used only when there is no value.
    return value ? std::strcmp(value, "true") == 0 : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    const SettingsDocument settings = findKeyElement(key);
    const char* value = valueForKey(settings);
    // atoi gives 0 for text that does not start with a number, and that 0 is returned rather than
    // the default.
    return value ? std::atoi(value) : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    // Goes through the double path, so floats are stored and read back with the same six fixed
    // decimals.
    return static_cast<float>(getDoubleForKey(key, static_cast<double>(defaultValue)));
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    const SettingsDocument settings = findKeyElement(key);
    const char* value = valueForKey(settings);
    // utils::atof reads in the C locale and keeps at most seven fraction digits.
    return value ? utils::atof(value) : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    const SettingsDocument settings = findKeyElement(key);
    const char* value = valueForKey(settings);
    return value ? std::string(value) : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue)
{
    // Starts from a copy of the default, which is returned unchanged when the key is missing or
    // decoding gives no buffer.
    Data result = defaultValue;
    const SettingsDocument settings = findKeyElement(key);
    const char* value = valueForKey(settings);
    if (!value)
        return result;
    unsigned char* bytes = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(value),
                                    static_cast<unsigned int>(std::strlen(value)), &bytes);
    if (!bytes)
        return result;
    // The decoded buffer is not freed here after fastSet. A zero-length decode is freed and gives
    // an empty Data rather than the default.
    if (length > 0) {
        result.fastSet(bytes, length);
    } else {
        std::free(bytes);
        result.clear();
    }
    return result;
}

void UserDefault::setBoolForKey(const char* key, bool value)
{
    setStringForKey(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    if (!key)
        return;
    // Shortest decimal form, for example -42 gives "-42".
    setValueForKey(key, numberText(value).c_str());
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    setDoubleForKey(key, static_cast<double>(value));
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    if (!key)
        return;
    // Six fixed decimals: 0.1 becomes "0.100000" and 1e-7 becomes "0.000000", so smaller
    // magnitudes are lost.
    setValueForKey(key, numberText(value, std::chars_format::fixed, 6).c_str());
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    if (!key)
        return;
    setValueForKey(key, value.c_str());
}

void UserDefault::setDataForKey(const char* key, const Data& value)
{
    if (!key)
        return;
    char* text = nullptr;
    // A negative size is passed as 0.
    base64Encode(value.getBytes(), static_cast<unsigned int>(value.getSize() > 0 ? value.getSize() : 0), &text);
    if (!text)
        return;
    setValueForKey(key, text);
    // Freed only after setValueForKey has written it into the document and saved.
    std::free(text);
}

bool UserDefault::flush()
{
    // Nothing is buffered, so this only reports whether the most recent write failed; a later
    // successful write clears the failure.
    return !_lastSaveFailed;
}

void UserDefault::setValueForKey(const char* key, const char* value)
{
    if (!key || !value)
        return;
    // Checked before the file is read, because the XML library would not read such an element name
    // back.
    if (!isValidKey(key)) {
        log("UserDefault: the key \"%s\" is not an XML name; not stored", key);
        return;
    }
    SettingsDocument settings = findKeyElement(key);
    if (!settings.usable) {
        // Rewriting would replace every setting in it with this one.
        log("UserDefault: cannot read %s; left unchanged, \"%s\" not stored", s_filePath.c_str(), key);
        // Counts as a failed save, so flush reports false.
        _lastSaveFailed = true;
        return;
    }
    tinyxml2::XMLDocument& doc = *settings.doc;
    // A usable document without a root only comes from a missing or empty file, so a new
    // declaration and root are built.
    if (!settings.root) {
        doc.InsertEndChild(doc.NewDeclaration());
        settings.root = doc.NewElement(kRootName);
        doc.InsertEndChild(settings.root);
    }
    if (settings.element) {
        // An existing key keeps its place among its siblings; only its content is replaced.
        settings.element->DeleteChildren();
    } else {
        settings.element = doc.NewElement(key);
        settings.root->InsertEndChild(settings.element);
    }
    settings.element->InsertEndChild(doc.NewText(value));
    // The whole document is rewritten on every set.
    _lastSaveFailed = !saveDocument(doc);
}

void UserDefault::deleteValueForKey(const char* key)
{
    if (!key)
        return;
    SettingsDocument settings = findKeyElement(key);
    // A missing key, or a file that could not be read, changes nothing and leaves the last save
    // status as it was.
    if (!settings.element)
        return;
    // Whenever an element was found, the root was found too.
    settings.root->DeleteChild(settings.element);
    _lastSaveFailed = !saveDocument(*settings.doc);
    flush();
}

} // namespace engine
