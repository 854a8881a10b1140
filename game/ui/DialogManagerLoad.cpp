// The dialog manager's resources: "ui/ui.xml" and the group, rectangle,
// font and localisation files it names.

#include "game/ui/DialogManager.h"

#include "game/base/XmlHelpers.h"
#include "game/ui/XmlAttributes.h"
#include "game/base/ResourcePaths.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <tinyxml2.h>

namespace {

// The index every other resource is found through; LoadUi fails without it.
const char* const kUiIndex = "ui/ui.xml";
const char* const kLocalizationFolder = "ui/localization/";
// Tried when the file for the host's language code does not exist.
const char* const kFallbackLanguage = "ru";
// Window height bounds for GetFontSet: heights under 700 pick sd, over 999 pick fullhd, and 700 to
// 999 inclusive pick hd; e.g. 720 gives hd and 1080 gives fullhd.
constexpr int32_t kSdBelow = 700;
constexpr int32_t kFullHdAbove = 999;

// Keeps at most limit characters: "abcdef" with limit 4 gives "abcd", and shorter text comes back
// unchanged.
std::string cut(std::string text, size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

// Reads the Font index and Size of one resolution entry of a FontSet.
FontChoice readFontChoice(const tinyxml2::XMLElement* element)
{
    FontChoice choice;
    ReadIntAttribute(element, "Font", choice.font);
    ReadIntAttribute(element, "Size", choice.size);
    return choice;
}

} // namespace

// Order matters. The index must parse first because every later step reads _uiDocument. RootDir
// must be known before groups and rectangles, whose paths are built on it. Only a broken index, a
// missing Dialogs or RootDir, or a broken rectangle file fails the load. Localisation, shaders,
// models, sounds, fonts and styles never do. Styles come last and get the manager itself.
bool DialogManager::LoadUi()
{
    auto document = std::make_unique<tinyxml2::XMLDocument>();
    // The new document is only moved into _uiDocument after it parses, so a failed load leaves the
    // old one in place.
    if (!LoadXmlDocument(*document, kUiIndex)) {
        engine::log("The interface index %s is missing or broken", kUiIndex);
        return false;
    }
    _uiDocument = std::move(document);

    // E.g. language code "en" gives "ui/localization/en.xml".
    std::string path = kLocalizationFolder + _host->GetLanguageCode() + ".xml";
    {
        PopupNoticeGuard quiet;
        if (!engine::FileUtils::getInstance()->isFileExist(path))
            path = std::string(kLocalizationFolder) + kFallbackLanguage + ".xml";
        const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
        tinyxml2::XMLDocument texts;
        // An unresolved path or a parse failure leaves localisation unloaded without failing
        // LoadUi.
        if (!fullPath.empty() && LoadXmlDocument(texts, fullPath))
            _localization.Load(texts);
    }

    const tinyxml2::XMLElement* dialogs = _uiDocument->FirstChildElement("Dialogs");
    _rootDirectory = cut(AttributeText(dialogs, "RootDir"), kPathLimit);
    // An empty RootDir is treated the same as a missing Dialogs element.
    if (!dialogs || _rootDirectory.empty()) {
        engine::log("%s names no dialog folder (Dialogs RootDir)", kUiIndex);
        return false;
    }
    // Holds the group paths on the current chain of nested reads, for cycle detection.
    std::set<std::string> reading;
    ReadGroups(dialogs, reading);

    if (!ReadRectangles(_uiDocument->FirstChildElement("RectangleFiles")))
        return false;

    _shaders.ReadXml(_uiDocument->FirstChildElement("Shaders"));
    _models.ReadXml(_uiDocument->FirstChildElement("Models"));
    _sounds.ReadXml(_uiDocument->FirstChildElement("Sounds"));
    ReadFonts(_uiDocument->FirstChildElement("Fonts"));
    _styles.Load(_uiDocument->FirstChildElement("Styles"), *this);
    return true;
}

// Depth first: each group is appended to _groups before its file is opened, so a group whose file
// fails still takes an index. Groups nested in it are read before its own DialogsInfo. A dialog
// name already met reuses its DialogInfo and has its fields overwritten by the later read, so an
// outer group's entry wins over a nested one's.
void DialogManager::ReadGroups(const tinyxml2::XMLElement* dialogs, std::set<std::string>& reading)
{
    for (const tinyxml2::XMLElement* group = dialogs->FirstChildElement("GroupDialogs"); group;
         group = group->NextSiblingElement("GroupDialogs")) {
        const tinyxml2::XMLElement* file = group->FirstChildElement("NameFileInfo");
        if (!file)
            continue;
        const std::string path = cut(_rootDirectory + AttributeText(file, "Value"), kPathLimit);
        // Only the current chain is checked. The same file reached through two separate branches
        // is read twice.
        if (reading.count(path) != 0) {
            // A group that includes itself, directly or through others.
            engine::log("The dialog group %s includes itself; it is read once", path.c_str());
            continue;
        }
        // Taken before emplace_back, so it equals the new entry's position.
        const int32_t groupIndex = static_cast<int32_t>(_groups.size());
        _groups.emplace_back(path, cut(AttributeText(group, "Name"), kPathLimit));

        tinyxml2::XMLDocument groupFile;
        if (!LoadXmlDocument(groupFile, path))
            continue;
        // Inserted before the recursion and erased after it, so the set holds only the files being
        // read right now.
        reading.insert(path);
        if (const tinyxml2::XMLElement* nested = groupFile.FirstChildElement("Dialogs"))
            ReadGroups(nested, reading);
        reading.erase(path);

        const tinyxml2::XMLElement* declared = groupFile.FirstChildElement("DialogsInfo");
        for (const tinyxml2::XMLElement* entry = declared ? declared->FirstChildElement() : nullptr; entry;
             entry = entry->NextSiblingElement()) {
            // operator[] creates an empty slot the first time a name is seen.
            std::unique_ptr<DialogInfo>& slot = _dialogs[entry->Name()];
            if (!slot)
                slot = std::make_unique<DialogInfo>();
            DialogInfo& info = *slot;
            info.group = groupIndex;
            info.rootDirectory = _rootDirectory;
            ReadIntAttribute(entry, "Id", info.id);
            info.layoutFile = cut(AttributeText(entry->FirstChildElement("NameFileDialog"), "Value"),
                                  DialogInfo::kTextLimit);
            info.info = cut(AttributeText(entry->FirstChildElement("Info"), "Value"), DialogInfo::kTextLimit);
            // Defaults to 0 when the attribute is absent. A nonzero value builds the dialog's root
            // right away, during loading.
            int32_t autoLoad = 0;
            ReadIntAttribute(entry, "AutoLoad", autoLoad);
            if (autoLoad != 0)
                info.GetRoot(entry->Name());
        }
    }
}

// Names are 1-based. A missing or broken file aborts with false and keeps the rectangles already
// pushed. Inheritance also crosses file boundaries. E.g. Rect A with X=10 Y=20 W=100 H=50,
// followed by Rect B giving only W=30, yields B at 10,20 with size 30x50. The name is always
// replaced.
bool DialogManager::ReadRectangles(const tinyxml2::XMLElement* files)
{
    ResourceList names;
    names.ReadXml(files);
    // A value a Rect leaves out is the one of the Rect before it.
    RectPreset previous;
    for (int32_t n = 1; n <= names.Size(); ++n) {
        const std::string path = _rootDirectory + names.GetName(n);
        tinyxml2::XMLDocument file;
        const tinyxml2::XMLElement* rectangles = nullptr;
        if (LoadXmlDocument(file, path))
            rectangles = file.FirstChildElement("Rectangles");
        if (!rectangles) {
            engine::log("The rectangle file %s is missing or broken", path.c_str());
            return false;
        }
        for (const tinyxml2::XMLElement* rect = rectangles->FirstChildElement("Rect"); rect;
             rect = rect->NextSiblingElement("Rect")) {
            RectPreset preset = previous;
            preset.name = cut(AttributeText(rect, "Name"), RectPreset::kNameLimit);
            ReadIntAttribute(rect, "X", preset.x);
            ReadIntAttribute(rect, "Y", preset.y);
            ReadIntAttribute(rect, "W", preset.w);
            ReadIntAttribute(rect, "H", preset.h);
            _rects.push_back(preset);
            previous = preset;
        }
    }
    return true;
}

// Unlike rectangle files, these paths are not prefixed with the root directory, and unreadable
// files are skipped silently. Fonts from all files append to one list that FontSet Font values
// index, so file order fixes those indexes. A later Set with the same Name replaces an earlier
// one.
void DialogManager::ReadFonts(const tinyxml2::XMLElement* files)
{
    ResourceList names;
    names.ReadXml(files);
    for (int32_t n = 1; n <= names.Size(); ++n) {
        tinyxml2::XMLDocument file;
        if (!LoadXmlDocument(file, names.GetName(n)))
            continue;
        if (const tinyxml2::XMLElement* fonts = file.FirstChildElement("Fonts")) {
            for (const tinyxml2::XMLElement* font = fonts->FirstChildElement("Font"); font;
                 font = font->NextSiblingElement("Font")) {
                FontInfo info;
                info.name = AttributeText(font, "Name");
                ReadIntAttribute(font, "Italic", info.italic);
                ReadIntAttribute(font, "Underline", info.underline);
                ReadIntAttribute(font, "StrikeOut", info.strikeOut);
                ReadIntAttribute(font, "Weight", info.weight);
                _fonts.push_back(std::move(info));
            }
        }
        if (const tinyxml2::XMLElement* sets = file.FirstChildElement("FontSet")) {
            for (const tinyxml2::XMLElement* set = sets->FirstChildElement("Set"); set;
                 set = set->NextSiblingElement("Set")) {
                FontSet fontSet;
                fontSet.sd = readFontChoice(set->FirstChildElement("sd"));
                fontSet.hd = readFontChoice(set->FirstChildElement("hd"));
                fontSet.fullhd = readFontChoice(set->FirstChildElement("fullhd"));
                _fontSets[AttributeText(set, "Name")] = fontSet;
            }
        }
    }
}

// Linear search; the first preset with a duplicate name wins; null when none match.
const RectPreset* DialogManager::FindRectPreset(const std::string& presetName) const
{
    for (const RectPreset& preset : _rects) {
        if (preset.name == presetName)
            return &preset;
    }
    return nullptr;
}

// An unknown set name gives a default FontChoice. Otherwise the current window height picks the
// entry via kSdBelow and kFullHdAbove.
FontChoice DialogManager::GetFontSet(const std::string& setName) const
{
    auto found = _fontSets.find(setName);
    if (found == _fontSets.end())
        return FontChoice{};
    const int32_t height = _host->GetWindowHeight();
    if (height < kSdBelow)
        return found->second.sd;
    if (height > kFullHdAbove)
        return found->second.fullhd;
    return found->second.hd;
}

bool DialogManager::GetFontOfSet(const std::string& setName, std::string& fontFile, int32_t& fontSize) const
{
    const FontChoice choice = GetFontSet(setName);
    // A negative or past-the-end index returns false and leaves both outputs untouched.
    if (choice.font < 0 || static_cast<size_t>(choice.font) >= _fonts.size())
        return false;
    fontFile = _fonts[static_cast<size_t>(choice.font)].name;
    fontSize = choice.size;
    return true;
}
