#include "game/app/DataStoreXml.h"

#include "game/app/SettingsFileNames.h"

#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"

#include <tinyxml2.h>

#include <cstring>

namespace engine {

namespace {

constexpr char kTempSuffix[] = ".tmp";
constexpr char kDamagedSuffix[] = ".bad";

// Debian's XML library drops the whole document on a parse error, so the
// next flush would write only the defaults: the user's file is kept aside
// first.
void keepDamagedFile(const std::string& path, const std::string& text, const char* error)
{
    const std::string copy = path + kDamagedSuffix;
    const bool kept = FileUtils::getInstance()->writeStringToFile(text, copy);
    log("Settings: %s does not parse (%s); %s", path.c_str(), error ? error : "",
        kept ? ("kept as " + copy).c_str() : "it could not be kept");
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
    if (!files->isFileExist(path))
        return false;
    const std::string text = files->getStringFromFile(path);
    if (text.empty())
        return false;

    tinyxml2::XMLDocument document;
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        keepDamagedFile(path, text, document.ErrorStr());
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
