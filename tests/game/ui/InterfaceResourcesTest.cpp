// The shipped interface read as data, without GL: where every item of every
// layout lies at each window size the options offer, and whether every text
// key that the sources and the layouts use is in both string tables, and
// every table entry is used or says why it is kept.

#include "game/base/XmlHelpers.h"
#include "game/client/CommandGame.h"
#include "game/client/CommandGameRegistry.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogItemClasses.h"
#include "game/ui/DialogManager.h"
#include "game/ui/XmlAttributes.h"
#include "tests/game/ui/UiFixture.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The window sizes of the options' resolution table.
struct WindowSize {
    int32_t width;
    int32_t height;
};
constexpr WindowSize kWindowSizes[] = {{800, 600},  {1024, 768},  {1152, 864}, {1280, 1024},
                                       {1280, 720}, {1600, 1200}, {1920, 1080}};

const char* const kLanguages[] = {"en", "ru"};

// A layout rectangle in UI units.
struct Box {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool Inside(const Box& outer) const
    {
        return x >= outer.x && y >= outer.y && x + w <= outer.x + outer.w && y + h <= outer.y + outer.h;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.x << ", " << box.y << ", " << box.w << ", " << box.h << ")";
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct StringTable {
    std::map<std::string, std::string> texts;
    // Entries that a comment right before them says are kept unused.
    std::set<std::string> keptUnused;
};

StringTable ReadStringTable(const std::string& language)
{
    StringTable table;
    tinyxml2::XMLDocument document;
    const std::string path = std::string(KORVANT_RESOURCES) + "ui/localization/" + language + ".xml";
    EXPECT_EQ(document.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << path;
    const tinyxml2::XMLElement* block = document.FirstChildElement("Localization");
    for (const tinyxml2::XMLElement* text = block ? block->FirstChildElement("Text") : nullptr; text;
         text = text->NextSiblingElement("Text")) {
        const char* key = text->Attribute("Key");
        const char* value = text->Attribute("Value");
        if (!key || !value)
            continue;
        table.texts[key] = value;
        const tinyxml2::XMLNode* before = text->PreviousSibling();
        if (before && before->ToComment() && std::string(before->Value()).find("Unused:") != std::string::npos)
            table.keptUnused.insert(key);
    }
    return table;
}

// A text attribute that reads the same in every language needs no key: a
// number, a sign.
bool NeedsKey(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) || c >= 0x80; });
}

// The keys the sources use: every quoted word of the form of a key whose
// first part is one a table uses ("chat_", "hud_", ...), and every quoted
// word handed straight to a lookup. Words of that form that are no keys
// are listed here with what they are.
struct SourceTexts {
    // Key -> the file that uses it.
    std::map<std::string, std::string> keys;
    // Every quoted text of the sources, for the entries looked up by a word
    // of their own ("empty").
    std::set<std::string> literals;
};

SourceTexts ReadSources()
{
    static const std::map<std::string, const char*> kNotKeys = {
        {"chat_cmd", "console command"},
        {"chat_copy", "chat-line command name; its title is command_chat_copy"},
        {"chat_enter_text_field", "chat-line command name"},
        {"chat_nick_enter_text_field", "chat-line command name"},
        {"chat_private_message", "chat-line command name"},
        {"chat_reply", "chat-line command name"},
        {"chat_trade", "chat-line command name"},
        {"chat_unit", "button style of the chat option menu"},
        {"game_unit", "button style of the entity option menu; command type name"},
        {"color_slots", "entity variable"},
        {"command_chat", "console command"},
        {"command_game", "console command"},
        {"command_desc_", "start of the commands' description keys, which nothing shows"},
        {"no_mipmap", "material script word"},
    };
    std::set<std::string> prefixes;
    for (const char* language : kLanguages) {
        for (const auto& [key, text] : ReadStringTable(language).texts)
            prefixes.insert(key.substr(0, key.find('_')));
    }
    // Calls whose first argument is a key.
    const char* const kLookups[] = {"GetLocalization().Get(", "GetLocalizedText(", "Localised(", "texts.Format("};
    const auto looksLikeKey = [](const std::string& word) {
        const size_t underscore = word.find('_');
        return !word.empty() && std::isalpha(static_cast<unsigned char>(word[0])) && underscore != std::string::npos
               && underscore + 1 < word.size()
               && std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    };
    SourceTexts sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KORVANT_SOURCES)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        const std::string text = ReadWhole(entry.path());
        const std::string file = entry.path().filename().string();
        // The quoted texts, skipping comments and character literals.
        for (size_t at = 0; at < text.size(); ++at) {
            if (text.compare(at, 2, "//") == 0) {
                at = text.find('\n', at);
                if (at == std::string::npos)
                    break;
                continue;
            }
            if (text[at] == '\'') {
                at = text.find('\'', at + (text[at + 1] == '\\' ? 3 : 2));
                if (at == std::string::npos)
                    break;
                continue;
            }
            if (text[at] != '"')
                continue;
            if (at > 0 && text[at - 1] == 'R') {
                // A raw text holds shader or markup sources, no keys.
                const size_t open = text.find('(', at);
                const std::string close = ")" + text.substr(at + 1, open - at - 1) + "\"";
                at = open == std::string::npos ? std::string::npos : text.find(close, open);
                if (at == std::string::npos)
                    break;
                at += close.size() - 1;
                continue;
            }
            size_t end = at + 1;
            while (end < text.size() && text[end] != '"' && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            const std::string word = text.substr(at + 1, end - at - 1);
            sources.literals.insert(word);
            if (looksLikeKey(word) && prefixes.count(word.substr(0, word.find('_'))) && !kNotKeys.count(word))
                sources.keys.emplace(word, file);
            size_t before = at;
            while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1])))
                --before;
            for (const char* call : kLookups) {
                const size_t length = std::strlen(call);
                if (before >= length && text.compare(before - length, length, call) == 0 && !kNotKeys.count(word))
                    sources.keys.emplace(word, file);
            }
            at = end;
        }
    }
    return sources;
}

class InterfaceResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        manager.SetHost(&host);
        manager.Init();
        ASSERT_TRUE(manager.LoadUi());
    }
    void TearDown() override
    {
        manager.DestroyAll();
        manager.SetHost(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths({});
    }

    using Visit = std::function<void(const std::string& dialog, const tinyxml2::XMLElement& element,
                                      const tinyxml2::XMLElement* parent)>;
    // Every element of every declared layout that the factory makes an item
    // of, with the nearest such element above it.
    void ForEachItem(const Visit& visit)
    {
        for (const auto& [dialogName, info] : manager.GetDialogs()) {
            const tinyxml2::XMLElement* root = info->GetRoot(dialogName);
            ASSERT_NE(root, nullptr) << dialogName;
            std::function<void(const tinyxml2::XMLElement&, const tinyxml2::XMLElement*)> walk =
                [&](const tinyxml2::XMLElement& element, const tinyxml2::XMLElement* parent) {
                    visit(dialogName, element, parent);
                    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child;
                         child = child->NextSiblingElement()) {
                        if (std::unique_ptr<DialogItem> probe{CreateDialogItemOfClass(child->Name(), manager)})
                            walk(*child, &element);
                    }
                };
            walk(*root, nullptr);
        }
    }

    // The element's rectangle as the factory reads it: a preset, else X, Y,
    // W, H; for an item seen through a viewport, the viewport.
    Box BoxOf(const tinyxml2::XMLElement& element)
    {
        Box box;
        const char* clipName = element.Attribute("Viewport");
        if (const RectPreset* clip = clipName ? manager.FindRectPreset(clipName) : nullptr)
            return {clip->x, clip->y, clip->w, clip->h};
        float clip[4] = {0, 0, 0, 0};
        ReadFloatAttribute(&element, "VpX", clip[0]);
        ReadFloatAttribute(&element, "VpY", clip[1]);
        ReadFloatAttribute(&element, "VpW", clip[2]);
        ReadFloatAttribute(&element, "VpH", clip[3]);
        if (clip[2] > 1.0f && clip[3] > 1.0f) {
            return {static_cast<int32_t>(clip[0]), static_cast<int32_t>(clip[1]), static_cast<int32_t>(clip[2]),
                    static_cast<int32_t>(clip[3])};
        }
        const char* presetName = element.Attribute("Rect");
        if (const RectPreset* preset = presetName ? manager.FindRectPreset(presetName) : nullptr)
            return {preset->x, preset->y, preset->w, preset->h};
        ReadIntAttribute(&element, "X", box.x);
        ReadIntAttribute(&element, "Y", box.y);
        ReadIntAttribute(&element, "W", box.w);
        ReadIntAttribute(&element, "H", box.h);
        return box;
    }

    game::testing::TestHost host;
    DialogManager manager;
};

int32_t AlignmentOf(const tinyxml2::XMLElement* element, const char* attribute, const char* first,
                    const char* second)
{
    // The item's own value, else the nearest ancestor's.
    for (const tinyxml2::XMLElement* at = element; at; at = at->Parent() ? at->Parent()->ToElement() : nullptr) {
        const std::string value = AttributeText(at, attribute);
        if (value == first)
            return 1;
        if (value == second)
            return 2;
    }
    return 0;
}

} // namespace

// Each item lies inside the item it belongs to as the layout places it, and
// each dialog inside the window at every offered window size: the letterbox
// shifts the items anchored to an edge towards it, and nothing may rely on
// the room that only a wide window has.
TEST_F(InterfaceResources, EveryItemLiesInsideItsParentAndTheWindowAtEveryOfferedSize)
{
    std::map<const tinyxml2::XMLElement*, Box> placed;
    std::map<const tinyxml2::XMLElement*, const tinyxml2::XMLElement*> parents;
    ForEachItem([&](const std::string& dialog, const tinyxml2::XMLElement& element,
                    const tinyxml2::XMLElement* parent) {
        parents[&element] = parent;
        const Box box = BoxOf(element);
        // An item of no size draws nothing: its children answer to the item
        // above it.
        placed[&element] = box.Empty() && parent ? placed[parent] : box;
        const std::string where = dialog + " " + AttributeText(&element, "Name") + " <" + element.Name() + ">";
        if (box.Empty())
            return;

        // Templates that the screens and lists copy and place, tooltips and
        // dragged pictures go where the rows or the pointer are.
        const std::string kind = element.Name();
        const bool inList = parent && std::string(parent->Name()) == "List";
        const bool hiddenTemplate = AttributeText(&element, "FlagVisible") == "OFF" && box.x == 0 && box.y == 0;
        const bool placedElsewhere = hiddenTemplate || kind == "ToolTips"
                                     || AttributeText(&element, "Worker") == "Image_DragItem"
                                     || (inList && kind == "Button");
        // A list's rows take its whole width: its scroll bar runs along its
        // side, inside the list's own parent.
        const tinyxml2::XMLElement* holder = inList && kind == "Slider" ? parents[parent] : parent;
        if (holder && !placedElsewhere) {
            const Box& outer = placed[holder];
            EXPECT_TRUE(outer.Empty() || box.Inside(outer)) << where << ": " << box << " leaves " << outer;
        }

        const int32_t horizontal = AlignmentOf(&element, "HAlignAdd", "LEFT", "RIGHT");
        const int32_t vertical = AlignmentOf(&element, "VAlignAdd", "TOP", "BOTTOM");
        for (const WindowSize size : kWindowSizes) {
            const float scale = std::min(size.width / 800.0f, size.height / 600.0f);
            const float offsetX = (size.width / 800.0f - scale) * 800.0f * 0.5f;
            const float offsetY = (size.height / 600.0f - scale) * 600.0f * 0.5f;
            Box shifted = box;
            shifted.x += static_cast<int32_t>((horizontal == 1 ? -offsetX : horizontal == 2 ? offsetX : 0.0f) / scale);
            shifted.y += static_cast<int32_t>((vertical == 1 ? -offsetY : vertical == 2 ? offsetY : 0.0f) / scale);
            // In window pixels, half a pixel of rounding allowed.
            const float left = shifted.x * scale + offsetX;
            const float top = shifted.y * scale + offsetY;
            const float right = left + shifted.w * scale;
            const float bottom = top + shifted.h * scale;
            EXPECT_TRUE(left >= -0.5f && top >= -0.5f && right <= size.width + 0.5f && bottom <= size.height + 0.5f)
                << where << ": " << shifted << " leaves the window of " << size.width << "x" << size.height;
        }
    });
}

// Every key that a layout names (Text, Info) or the sources look up is in
// both shipped tables, so that no player ever reads a raw key.
TEST_F(InterfaceResources, EveryKeyUsedByTheLayoutsAndTheSourcesIsInEveryLanguage)
{
    std::map<std::string, StringTable> tables;
    for (const char* language : kLanguages)
        tables[language] = ReadStringTable(language);

    std::map<std::string, std::string> used; // key -> where
    ForEachItem([&](const std::string& dialog, const tinyxml2::XMLElement& element, const tinyxml2::XMLElement*) {
        for (const char* attribute : {"Text", "Info"}) {
            const std::string key = AttributeText(&element, attribute);
            if (NeedsKey(key))
                used.emplace(key, dialog + " " + attribute);
        }
    });
    // A layout may bring texts of its own; those keys exist with it.
    std::set<std::string> layoutKeys;
    for (const auto& [dialogName, info] : manager.GetDialogs()) {
        const tinyxml2::XMLElement* root = info->GetRoot(dialogName);
        const tinyxml2::XMLDocument* document = root ? root->GetDocument() : nullptr;
        const tinyxml2::XMLElement* block = document ? document->FirstChildElement("Localization") : nullptr;
        for (const tinyxml2::XMLElement* text = block ? block->FirstChildElement("Text") : nullptr; text;
             text = text->NextSiblingElement("Text"))
            layoutKeys.insert(AttributeText(text, "Key"));
    }

    const SourceTexts sources = ReadSources();
    for (const auto& [key, where] : sources.keys)
        used.emplace(key, where);
    // The titles of the commands that the chat and entity menus list.
    std::vector<CommandGame*> commands;
    for (int32_t type : {1, 2}) {
        CommandGameRegistry::GetInstance()->ListByType(type, commands);
        for (CommandGame* command : commands)
            used.emplace(command->GetKey(), "command " + command->GetName());
        commands.clear();
    }

    EXPECT_GT(used.size(), 300u);
    for (const auto& [key, where] : used) {
        if (layoutKeys.count(key))
            continue;
        for (const char* language : kLanguages)
            EXPECT_TRUE(tables[language].texts.count(key)) << language << ".xml lacks " << key << " (" << where << ")";
    }

    // Each entry is used, or a comment right before it says why it stays.
    for (const char* language : kLanguages) {
        for (const auto& [key, text] : tables[language].texts) {
            const bool kept = tables[language].keptUnused.count(key) != 0;
            const bool isUsed = used.count(key) || sources.literals.count(key);
            EXPECT_TRUE(isUsed || kept) << language << ".xml: " << key << " is used nowhere";
            EXPECT_FALSE(isUsed && kept) << language << ".xml: " << key << " is used, yet marked unused";
        }
    }
}
