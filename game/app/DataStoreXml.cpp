#include "game/app/DataStoreXml.h"

#include "game/app/SettingsFileNames.h"

#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace engine {

namespace {

constexpr char kTempSuffix[] = ".tmp";
// Damaged files kept beside the settings: ".bad", then ".bad.1" on, as many
// as it takes.
constexpr char kDamagedSuffix[] = ".bad";

std::string damagedCopyName(const std::string& path, int number)
{
    return path + kDamagedSuffix + (number > 0 ? "." + std::to_string(number) : std::string());
}

// Anything at all under the name, a dangling link included.
bool nameTaken(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Written only under a name nobody has taken: an earlier damaged file stays.
bool writeNewFile(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Debian's XML library drops the whole document on a parse error, so the
// next flush would write only the defaults: the user's file is kept aside
// first, byte for byte, under the first free numbered name (or where the
// same bytes are kept already). Every damaged file is kept; only a folder
// that takes no new file ends the search.
void keepDamagedFile(const std::string& path, const std::string& bytes, const char* error)
{
    FileUtils* files = FileUtils::getInstance();
    std::string kept;
    for (int number = 0; kept.empty(); ++number) {
        const std::string copy = damagedCopyName(path, number);
        if (nameTaken(copy)) {
            std::error_code statusError;
            if (!std::filesystem::is_regular_file(copy, statusError))
                continue;
            const Data earlier = files->getDataFromFile(copy);
            if (static_cast<size_t>(earlier.getSize()) == bytes.size()
                && std::memcmp(earlier.getBytes(), bytes.data(), bytes.size()) == 0)
                kept = copy;
        } else if (writeNewFile(copy, bytes)) {
            kept = copy;
        } else if (!nameTaken(copy)) {
            break;
        }
    }
    log("Settings: %s is damaged (%s); %s", path.c_str(), error ? error : "",
        !kept.empty() ? ("kept as " + kept).c_str() : "it could not be kept");
}

// A fifo would hold the start until someone wrote to it, and a folder would
// refuse every save: what is no regular file is moved aside unopened, under
// the first free numbered name.
void keepAsideUnopened(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    std::string kept;
    for (int number = 0; kept.empty(); ++number) {
        const std::string copy = damagedCopyName(path, number);
        if (nameTaken(copy))
            continue;
        if (files->renameFileIfFree(path, copy))
            kept = copy;
        else if (!nameTaken(copy))
            break;
    }
    log("Settings: %s is no regular file; %s", path.c_str(),
        !kept.empty() ? ("kept as " + kept).c_str() : "it could not be moved aside");
}

Value valueFromText(const char* text, Value::Type type)
{
    const Value asText{std::string(text)};
    switch (type) {
    case Value::Type::INTEGER:
        return Value(asText.asInt());
    case Value::Type::FLOAT:
        return Value(asText.asFloat());
    case Value::Type::DOUBLE:
        return Value(asText.asDouble());
    case Value::Type::BOOLEAN:
        return Value(asText.asBool());
    default:
        return asText;
    }
}

} // namespace

DataStoreXml* DataStoreXml::getInstance()
{
    static DataStoreXml s_instance;
    return &s_instance;
}

std::string DataStoreXml::filePath()
{
    return FileUtils::getInstance()->getWritablePath() + kUserDefaultFileName;
}

bool DataStoreXml::load(ValueMap& values)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string path = filePath();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return false;
    if (!std::filesystem::is_regular_file(status)) {
        keepAsideUnopened(path);
        return false;
    }
    // As bytes: a zero byte would end the text early and hide the damage.
    const Data data = files->getDataFromFile(path);
    if (data.getSize() <= 0)
        return false;
    const std::string bytes(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    const size_t zero = bytes.find('\0');

    tinyxml2::XMLDocument document;
    const bool parsed = document.Parse(bytes.c_str(), zero != std::string::npos ? zero : bytes.size())
                        == tinyxml2::XML_SUCCESS;
    if (zero != std::string::npos)
        keepDamagedFile(path, bytes, ("a zero byte at offset " + std::to_string(zero)).c_str());
    else if (!parsed)
        keepDamagedFile(path, bytes, document.ErrorStr());
    // What the library built of a damaged document is used as it stands.
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (!root)
        return false;

    values.clear();
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const char* key = element->Name();
        if (!key || !*key)
            continue;
        const tinyxml2::XMLNode* content = element->FirstChild();
        const char* valueText = content ? content->Value() : nullptr;
        if (!valueText || !*valueText)
            continue;
        const char* type = element->Attribute("type");
        values.emplace(key, valueFromText(valueText, typeFromName(type ? type : "")));
    }
    return true;
}

bool DataStoreXml::save(const ValueMap& values)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement(kUserDefaultRootName);
    document.InsertEndChild(root);
    for (const auto& [key, value] : values) {
        const std::string type = typeName(value);
        // A key that is not an element name would make the file unreadable.
        if (type.empty() || !UserDefault::isValidKey(key.c_str()))
            continue;
        tinyxml2::XMLElement* element = document.NewElement(key.c_str());
        element->SetAttribute("type", type.c_str());
        element->SetText(value.asString().c_str());
        root->InsertEndChild(element);
    }

    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    const int length = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = filePath();
    const std::string temp = path + kTempSuffix;
    if (!files->writeStringToFile(std::string(printer.CStr(), static_cast<size_t>(length)), temp)) {
        // A full disk leaves an empty or cut file behind.
        files->removeFile(temp);
        log("Settings: %s cannot be written", temp.c_str());
        return false;
    }
    if (!files->renameFile(temp, path)) {
        log("Settings: %s cannot replace %s", temp.c_str(), path.c_str());
        return false;
    }
    return true;
}

std::string DataStoreXml::typeName(const Value& value)
{
    switch (value.getType()) {
    case Value::Type::INTEGER:
        return "int";
    case Value::Type::FLOAT:
        return "float";
    case Value::Type::DOUBLE:
        return "double";
    case Value::Type::BOOLEAN:
        return "bool";
    case Value::Type::STRING:
        return "str";
    default:
        return {};
    }
}

Value::Type DataStoreXml::typeFromName(const std::string& name)
{
    if (name == "int")
        return Value::Type::INTEGER;
    if (name == "float")
        return Value::Type::FLOAT;
    if (name == "double")
        return Value::Type::DOUBLE;
    if (name == "bool")
        return Value::Type::BOOLEAN;
    return Value::Type::STRING;
}

} // namespace engine
