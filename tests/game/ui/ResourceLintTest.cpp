// Checks over the sample resources that the program itself would only find
// out when a player opens the wrong dialog. Later dialogs extend the files
// and are checked with them.

#include "game/base/XmlHelpers.h"
#include "game/model/PrototypesManager.h"
#include "game/model/RobotPrototype.h"
#include "game/screens/LocationScreen.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogItemClasses.h"
#include "game/ui/DialogManager.h"
#include "game/ui/XmlAttributes.h"

#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Checks the sample UI resources by loading them through a DialogManager fixture and testing each
// declared dialog, its XML layout, both localization files, the robot prototypes and the listed
// picture, sound and font files. Before each test the fixture points file lookup at
// KORVANT_RESOURCES, initialises the manager and loads the UI; after it, the fixture destroys
// every dialog and clears the search paths, so no test sees another's open dialogs. Layout walks
// descend only into child elements for which CreateDialogItemOfClass returns an item. Text checks
// read each language file into a key-to-text map that records missing attributes and duplicate
// keys as failures.
const char* const kEscapeDialogs[] = {
    "Help",      "StartMsg", "QuestionMsgSmall", "QuestionMsgMiddle", "QuestionMsgBig",
    "GlobalMap", "Quests",   "Repair",           "ItemsAmount",       "RobotBuyConfirm",
};

class ResourceLint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set first, so that Init and LoadUi, which follow, look up their files under the resource
        // directory.
        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        manager.Init();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // manager whose UI failed to load.
        ASSERT_TRUE(manager.LoadUi());
    }
    void TearDown() override
    {
        manager.DestroyAll();
        // The file utilities are a process-wide instance; clearing its paths keeps this fixture's
        // directory from carrying into later tests.
        engine::FileUtils::getInstance()->setSearchPaths({});
    }

    // Every element of every declared layout that makes an item, with the
    // dialog's name.
    void ForEachItemElement(const std::function<void(const std::string&, const tinyxml2::XMLElement&)>& visit)
    {
        // Roots are visited too: the walk calls visit on the root, then on each child that makes
        // an item, depth first.
        for (const auto& [dialogName, info] : manager.GetDialogs()) {
            const tinyxml2::XMLElement* root = info->GetRoot(dialogName);
            // ASSERT in a void helper returns from the helper only, so a dialog without a root
            // also ends the walk over every dialog after it.
            ASSERT_NE(root, nullptr) << dialogName;
            std::function<void(const tinyxml2::XMLElement&)> walk = [&](const tinyxml2::XMLElement& element) {
                visit(dialogName, element);
                for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child;
                     child = child->NextSiblingElement()) {
                    // The probe is created only to ask the factory whether this element names an
                    // item class and is freed at once; a rejected element and everything under it
                    // are skipped.
                    if (std::unique_ptr<DialogItem> probe{CreateDialogItemOfClass(child->Name(), manager)})
                        walk(*child);
                }
            };
            walk(*root);
        }
    }

    DialogManager manager;
};

// The printf conversions of a text, in order ("%d", "%s", "%%", ...).
std::vector<std::string> conversions(const std::string& text)
{
    std::vector<std::string> found;
    // Each '%' starts one conversion. For "%5.2f%%": at 0 the flags "5.2" are skipped to 'f',
    // giving "%5.2f"; the scan resumes at 5 and gives "%%", so a literal percent counts as a
    // conversion too.
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        size_t end = at + 1;
        while (end < text.size() && std::string("0123456789.-+ #lhz").find(text[end]) != std::string::npos)
            ++end;
        // A '%' at the very end gives just "%", because substr clamps to the text's length.
        found.push_back(text.substr(at, end - at + 1));
        // A value past the end is fine: find from beyond the size returns npos and ends the loop.
        at = end + 1;
    }
    return found;
}

std::map<std::string, std::string> readTexts(const std::string& path)
{
    std::map<std::string, std::string> texts;
    tinyxml2::XMLDocument document;
    // EXPECT rather than ASSERT: a file that fails to load leaves the document empty, the loop
    // finds no block, and an empty map is returned.
    EXPECT_TRUE(LoadXmlDocument(document, path)) << path;
    const tinyxml2::XMLElement* block = document.FirstChildElement("Localization");
    for (const tinyxml2::XMLElement* text = block ? block->FirstChildElement("Text") : nullptr; text;
         text = text->NextSiblingElement("Text")) {
        const char* key = text->Attribute("Key");
        const char* value = text->Attribute("Value");
        EXPECT_TRUE(key && value) << path;
        if (key && value) {
            // On a duplicate key emplace keeps the first value; the second is reported and
            // dropped.
            EXPECT_TRUE(texts.emplace(key, value).second) << path << ": " << key << " twice";
        }
    }
    return texts;
}

} // namespace

TEST_F(ResourceLint, EveryDeclaredDialogOpensAndClosesWithItsDeclaredId)
{
    ASSERT_FALSE(manager.GetDialogs().empty());
    for (const auto& [dialogName, info] : manager.GetDialogs()) {
        // Login's OpenDialog result is not checked; what matters is that the Update which follows
        // leaves Login closed and ConnectingError open.
        if (dialogName == "Login") {
            // Without a client there is no connection: the login screen
            // gives way to the notice at once.
            manager.OpenDialog(dialogName);
            manager.Update();
            EXPECT_FALSE(manager.IsOpen("Login"));
            EXPECT_TRUE(manager.CloseDialog("ConnectingError"));
            manager.Update();
            continue;
        }
        EXPECT_TRUE(manager.OpenDialog(dialogName)) << dialogName;
        EXPECT_NE(manager.FindItem(info->id), nullptr) << dialogName << " is not at its declared id";
        // The declared id must be the root of its own tree, not an item inside another dialog.
        EXPECT_EQ(manager.GetRootId(info->id), info->id) << dialogName;
        EXPECT_TRUE(manager.CloseDialog(dialogName)) << dialogName;
        // Update after each close, so that by the end the draw order can be expected empty.
        manager.Update();
    }
    EXPECT_TRUE(manager.GetDrawOrder().empty());
}

TEST_F(ResourceLint, EveryWorkerAndRectangleIsKnown)
{
    const WorkerRegistry& workers = manager.GetWorkers();
    ForEachItemElement([&](const std::string& dialogName, const tinyxml2::XMLElement& element) {
        if (const char* name = element.Attribute("Worker")) {
            // Worker and WorkerShow names are looked up in separate tables of the registry, so a
            // name known to one does not satisfy the other.
            EXPECT_NE(workers.FindWorker(name), nullptr) << dialogName << ": Worker " << name;
        }
        if (const char* name = element.Attribute("WorkerShow")) {
            EXPECT_NE(workers.FindShowWorker(name), nullptr) << dialogName << ": WorkerShow " << name;
        }
        // Both attributes name a rectangle preset, not coordinates.
        for (const char* attribute : {"Rect", "Viewport"}) {
            if (const char* name = element.Attribute(attribute)) {
                EXPECT_NE(manager.FindRectPreset(name), nullptr) << dialogName << ": " << attribute << " " << name;
            }
        }
    });
}

TEST_F(ResourceLint, LocalIdsAreUniqueWithinEachDialog)
{
    for (const auto& [dialogName, info] : manager.GetDialogs()) {
        const tinyxml2::XMLElement* root = info->GetRoot(dialogName);
        ASSERT_NE(root, nullptr) << dialogName;
        int32_t rootId = 0;
        // ReadIntAttribute failing and a root Id that differs from the declared id are reported
        // alike.
        EXPECT_TRUE(ReadIntAttribute(root, "Id", rootId) && rootId == info->id) << dialogName << ": root Id";
        // The factory's numbering: a numeric Id, else the next count.
        std::set<int32_t> seen;
        // One counter for the whole dialog, not per level, and it moves only for children without
        // a numeric Id. For three siblings with no Id, Id 2, and no Id, the locals are 1, 2, 2,
        // and the second 2 is reported.
        int32_t counter = 0;
        std::function<void(const tinyxml2::XMLElement&)> walk = [&](const tinyxml2::XMLElement& element) {
            for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                std::unique_ptr<DialogItem> probe{CreateDialogItemOfClass(child->Name(), manager)};
                if (!probe)
                    continue;
                int32_t local = 0;
                if (!ReadIntAttribute(child, "Id", local))
                    local = ++counter;
                // Locals must be between 1 and 999; the root itself is not counted among them.
                EXPECT_TRUE(local > 0 && local < 1000) << dialogName << ": local id " << local;
                EXPECT_TRUE(seen.insert(local).second) << dialogName << ": local id " << local << " twice";
                walk(*child);
            }
        };
        walk(*root);
    }
}

TEST_F(ResourceLint, EscapeListDialogsHaveAnEscapeKeyChild)
{
    for (const char* dialogName : kEscapeDialogs) {
        DialogInfo* info = manager.GetDialogInfo(dialogName);
        // A listed dialog that the resources do not declare is skipped, not reported.
        if (!info)
            continue;
        const tinyxml2::XMLElement* root = info->GetRoot(dialogName);
        ASSERT_NE(root, nullptr) << dialogName;
        bool found = false;
        for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
            found = found || AttributeText(child, "Key") == "escape";
        EXPECT_TRUE(found) << dialogName << " has no child with Key \"escape\"";
    }
}

TEST_F(ResourceLint, TheLanguagesHoldTheSameKeysAndConversions)
{
    const auto russian = readTexts(KORVANT_RESOURCES "ui/localization/ru.xml");
    const auto english = readTexts(KORVANT_RESOURCES "ui/localization/en.xml");
    // Only Russian must be non-empty: an empty English file still fails through each key it lacks.
    EXPECT_FALSE(russian.empty());
    for (const auto& [key, text] : russian) {
        auto other = english.find(key);
        if (other == english.end()) {
            ADD_FAILURE() << "en.xml lacks " << key;
            continue;
        }
        // The sequences are compared in order, so "%d of %s" against "%s of %d" fails even though
        // both hold the same conversions.
        EXPECT_EQ(conversions(text), conversions(other->second)) << key;
    }
    for (const auto& [key, text] : english)
        EXPECT_TRUE(russian.count(key)) << "ru.xml lacks " << key;
}

// The hero's money (parameter 0x400) is credits, its second currency
// (0x1000000) regls: a text that shows or names an amount of one calls it
// by its own word, the same in every panel, and never by the other's.
TEST_F(ResourceLint, EachCurrencyIsCalledByItsOwnWord)
{
    struct Language {
        const char* file;
        // Both capitalised and lower-case forms are listed because the search is case sensitive; a
        // plain substring match also lets "credits" count as "credit".
        std::vector<std::string> money;
        std::vector<std::string> regls;
    };
    const Language languages[] = {
        {"en", {"credit", "Credit"}, {"regl", "Regl"}},
        {"ru", {"кредит", "Кредит"}, {"регл", "Регл"}},
    };
    const char* const moneyKeys[] = {"clan_enter_name", "clan_create_cant_no_money", "loc_money", "loc_change_money",
                                     "convert_title", "craft_money",
                                     "research_money", "trade_money", "trade_offer_money", "trade_offer_money_title",
                                     "params_hero_money", "chat_entity_changes_hero_money", "chat_no_money"};
    const char* const reglKeys[] = {"craft_money1", "research_money1", "robot_price1", "teleport_price1",
                                    "trade_money1", "trade_offer_money1", "trade_offer_money1_title",
                                    "params_hero_money_ex", "params_hero_no_regls", "params_hero_change_price",
                                    "premium_price", "chat_not_enough_jets", "chat_entity_changes_hero_money_1",
                                    "game_item_cost_jet"};
    // True when any of the words occurs anywhere in the text; for Russian the UTF-8 bytes are
    // matched as they stand.
    const auto holds = [](const std::string& text, const std::vector<std::string>& words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& word) { return text.find(word) != std::string::npos; });
    };
    for (const Language& language : languages) {
        const auto texts = readTexts(std::string(KORVANT_RESOURCES) + "ui/localization/" + language.file + ".xml");
        // Two passes per language: money keys must hold a money word and no regl word, regl keys
        // the reverse, with own and other swapped in the second tuple.
        for (const auto& [keys, own, other] :
             {std::tuple(std::vector<const char*>(std::begin(moneyKeys), std::end(moneyKeys)), &language.money,
                         &language.regls),
              std::tuple(std::vector<const char*>(std::begin(reglKeys), std::end(reglKeys)), &language.regls,
                         &language.money)}) {
            for (const char* key : keys) {
                const auto text = texts.find(key);
                // A missing key is fatal and ends the whole test, not just this language.
                ASSERT_NE(text, texts.end()) << language.file << ": " << key;
                EXPECT_TRUE(holds(text->second, *own)) << language.file << ": " << key << " \"" << text->second << "\"";
                EXPECT_FALSE(holds(text->second, *other))
                    << language.file << ": " << key << " \"" << text->second << "\"";
            }
        }
    }
}

// The robot panel shows a robot's model (its prototype's name) over its
// class: no robot of the sample set is named by its class's word, in
// either language, or the panel would say one word twice.
TEST_F(ResourceLint, NoRobotIsNamedAfterItsClass)
{
    const char* const classKeys[] = {"robot_case_fighter", "robot_case_scout", "robot_case_trader", "robot_case_miner"};
    PrototypesManager prototypes;
    prototypes.Load("EntityPrototypes.bin");
    std::vector<const EntityPrototype*> all;
    prototypes.CollectAll(all);
    int robots = 0;
    // Languages are the outer loop, so each robot is counted once per language; the final check
    // only needs one robot.
    for (const char* language : {"en", "ru"}) {
        const auto texts = readTexts(std::string(KORVANT_RESOURCES) + "ui/localization/" + language + ".xml");
        for (const EntityPrototype* prototype : all) {
            if (!prototype->IsA(RobotPrototype::kCode))
                continue;
            ++robots;
            const int32_t robotClass = static_cast<const RobotPrototype*>(prototype)->GetRobotCase();
            // A robot whose class falls outside the four class keys has no class word to clash
            // with and is skipped.
            if (robotClass < 0 || robotClass >= static_cast<int32_t>(std::size(classKeys)))
                continue;
            // at throws if a class key is missing from a language file, and gtest reports the
            // thrown exception as a failure.
            EXPECT_NE(texts.at(classKeys[robotClass]), prototype->GetName()) << language << ": " << prototype->GetId();
        }
    }
    EXPECT_GT(robots, 0);
}

// Without a clan the clan screens show Shaders entry 1 in the emblem's
// place: it is one picture of a clan emblem's size, 32 by 32.
TEST_F(ResourceLint, TheEmblemOfNoClanIsAPictureOfAnEmblemsSize)
{
    // A null name becomes empty, which the next assertion rejects.
    const std::string name = manager.GetShaders().GetName(1) ? manager.GetShaders().GetName(1) : "";
    ASSERT_FALSE(name.empty());
    // A ';' would make the entry a list of several pictures, the form split apart in the asset
    // test.
    EXPECT_EQ(name.find(';'), std::string::npos) << name;
    engine::Image picture;
    ASSERT_TRUE(picture.initWithImageFile(std::string(KORVANT_RESOURCES) + "textures/" + name + ".png")) << name;
    EXPECT_EQ(picture.getWidth(), 32) << name;
    EXPECT_EQ(picture.getHeight(), 32) << name;
}

// What Ctrl+T prints names the move type as the options do: their caption
// and the type's own word.
TEST_F(ResourceLint, TheMoveTypeNoticeNamesTheTypeAsTheOptionsDo)
{
    // The first letter of a word as a capital would begin it in either
    // language: one byte of ASCII or two of Cyrillic.
    const auto withoutFirstLetter = [](const std::string& word) {
        // A first byte with the high bit set is taken as a two-byte Cyrillic letter. "Speed"
        // becomes "peed", so the notice may write the word in either case.
        const size_t letter = !word.empty() && (static_cast<unsigned char>(word[0]) & 0x80) != 0 ? 2 : 1;
        // A word of one letter or none gives an empty string, which find locates at 0, so that
        // comparison always passes.
        return word.size() > letter ? word.substr(letter) : std::string();
    };
    for (const char* language : {"en", "ru"}) {
        const auto texts = readTexts(std::string(KORVANT_RESOURCES) + "ui/localization/" + language + ".xml");
        const std::string caption = texts.at("options_move_type");
        for (const auto& [notice, option] : {std::pair("interface_change_move_type_speed", "options_move_speed"),
                                             std::pair("interface_change_move_type_precision", "options_move_precise")}) {
            const std::string said = texts.at(notice);
            // rfind from position 0 returning 0 means the notice begins with the options caption.
            EXPECT_EQ(said.rfind(caption, 0), 0u) << language << ": " << said << " / " << caption;
            EXPECT_NE(said.find(withoutFirstLetter(texts.at(option))), std::string::npos)
                << language << ": " << said << " / " << texts.at(option);
        }
    }
}

TEST_F(ResourceLint, EveryListedPictureSoundAndFontExists)
{
    namespace fs = std::filesystem;
    const std::string root = KORVANT_RESOURCES;
    // Entries are numbered from 1 through Size inclusive.
    for (int32_t n = 1; n <= manager.GetShaders().Size(); ++n) {
        std::string names = manager.GetShaders().GetName(n);
        // Splitting on ';': for "a;b", "a" covers 0 to 1, then start 2 reaches the end at 3 for
        // "b", and start 4 stops the loop. An empty entry or a trailing ';' yields an empty name,
        // which is checked and fails.
        for (size_t start = 0; start <= names.size();) {
            const size_t end = std::min(names.find(';', start), names.size());
            const std::string name = names.substr(start, end - start);
            // Either extension is accepted for a picture; sounds must be .ogg.
            EXPECT_TRUE(fs::exists(root + "textures/" + name + ".png") || fs::exists(root + "textures/" + name + ".jpg"))
                << "Shaders entry " << n << ": " << name;
            start = end + 1;
        }
    }
    for (int32_t n = 1; n <= manager.GetSounds().Size(); ++n)
        EXPECT_TRUE(fs::exists(root + "sounds/ogg/" + manager.GetSounds().GetName(n) + ".ogg")) << "Sounds entry " << n;
    for (const FontInfo& font : manager.GetFonts())
        EXPECT_TRUE(fs::exists(root + font.name)) << font.name;
}

TEST_F(ResourceLint, EveryStyleIsDefinedForItsKindAndEveryTextFieldHasOne)
{
    DialogStyles& styles = manager.GetStyles();
    for (const char* name : {"button", "check", "chat_unit", "game_unit"})
        EXPECT_TRUE(styles.buttons.count(name)) << "Buttons style " << name;
    EXPECT_TRUE(styles.texts.count("label"));
    EXPECT_TRUE(styles.images.count("panel"));
    ASSERT_TRUE(styles.textFields.count("field"));
    // operator[] is reached only after the count check above, so it never inserts a default style;
    // a zero alpha would draw the text invisible.
    EXPECT_NE(styles.textFields["field"].textColor.a, 0);
    EXPECT_NE(styles.textFields["field"].placeHolderColor.a, 0);

    ForEachItemElement([&](const std::string& dialogName, const tinyxml2::XMLElement& element) {
        const std::string kind = element.Name();
        const char* style = element.Attribute("Style");
        // Without a style's colours a field's text is transparent.
        if (kind == "TextField") {
            // A TextField must name a style at all; whether that style exists is checked below
            // like any other.
            EXPECT_NE(style, nullptr) << dialogName << ": a TextField without a Style";
        }
        if (!style)
            return;
        // Only these classes take styles; on any other the attribute does nothing.
        const bool defined = (kind == "Button" && styles.buttons.count(style))
            || (kind == "Image" && styles.images.count(style)) || (kind == "Text" && styles.texts.count(style))
            || (kind == "TextField" && styles.textFields.count(style));
        EXPECT_TRUE(defined) << dialogName << ": " << kind << " Style " << style;
    });
}

// A text's own "Text" is wrapped while the element is read, before its
// style gives it a font: a wrapped one that takes its font from the style
// alone is cut into lines for the default size, much narrower than it shows.
TEST_F(ResourceLint, AWrappedTextOfItsOwnHasItsFontOnTheElement)
{
    ForEachItemElement([&](const std::string& dialogName, const tinyxml2::XMLElement& element) {
        // IntAttribute returns 0 when WordWrap is absent, so only wrapping texts with their own
        // Text and a Style are checked.
        if (!element.IntAttribute("WordWrap") || !element.Attribute("Text") || !element.Attribute("Style"))
            return;
        const char* name = element.Attribute("Name");
        // Either a FontSet or a Size on the element itself is enough.
        EXPECT_TRUE(element.Attribute("FontSet") || element.Attribute("Size"))
            << dialogName << ": " << (name ? name : "") << " wraps \"" << element.Attribute("Text")
            << "\" before its style's font is set";
    });
}

TEST_F(ResourceLint, TheLocationAndDeathLayoutsHoldWhatTheirScreensFind)
{
    ASSERT_TRUE(manager.OpenDialog("Location"));
    DialogItem* location = manager.FindItem(manager.GetDialogInfo("Location")->id);
    ASSERT_NE(location, nullptr);
    for (const char* name : {"NameCity", "Salutation", "Money"}) {
        DialogItem* text = location->FindChild(name);
        EXPECT_TRUE(text && text->AsText()) << name;
    }
    DialogItem* tips = location->FindChild("ToolTips");
    EXPECT_TRUE(tips && tips->AsToolTips());
    // The hero list has no As accessor here, so the check goes through dynamic_cast.
    EXPECT_NE(dynamic_cast<DialogList*>(location->FindChild("HeroList")), nullptr);
    // Every button is heard through its click hook; the exclusive services
    // show which one is open by their check state.
    const LocationService* services = GetLocationServices();
    for (int i = 0; i < LocationServiceCount(); ++i) {
        const LocationService& service = services[i];
        DialogItem* item = location->FindChild(service.button);
        DialogButton* button = item ? item->AsButton() : nullptr;
        // Fatal, because the next lines use the button.
        ASSERT_NE(button, nullptr) << service.button;
        EXPECT_NE(button->useHooks, 0) << service.button;
        // A service with nonzero bits must be a check button, and one with zero bits must not be.
        EXPECT_EQ(button->IsCheck(), service.bits != 0) << service.button;
        EXPECT_NE(manager.GetDialogInfo(service.dialog), nullptr) << service.dialog;
    }
    // Cleared here so the RobotDeath tree is checked alone.
    manager.DestroyAll();

    ASSERT_TRUE(manager.OpenDialog("RobotDeath"));
    // The Ok button is expected at local id 3 under the dialog's id, not looked up by name.
    DialogItem* ok = manager.FindItem(manager.GetDialogInfo("RobotDeath")->id + 3);
    ASSERT_TRUE(ok && ok->AsButton());
    EXPECT_EQ(ok->name, "Ok");
}

TEST_F(ResourceLint, InventoryLayoutsHoldWhatTheirScreensFind)
{
    struct Case {
        const char* dialog;
        size_t slots;
        std::vector<const char*> panelChildren;
    };
    const std::vector<Case> cases = {
        {"InvCargo", 20, {"ToolTips", "Next", "Prev", "OutAll", "ConfirmOutAll", "RootCargo", "Weight", "Pages"}},
        {"InvContainer", 20, {"ToolTips", "Next", "Prev", "PickAll", "RootCargo", "Weight", "Pages"}},
        {"InvInst", 22, {"ToolTips", "RootCargo"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(manager.OpenDialog(c.dialog)) << c.dialog;
        const int32_t base = manager.GetDialogInfo(c.dialog)->id;
        // Local id 1 of each inventory dialog is the dragged item's image.
        DialogItem* drag = manager.FindItem(base + 1);
        ASSERT_NE(drag, nullptr) << c.dialog;
        EXPECT_EQ(drag->workerName, "Image_DragItem") << c.dialog;
        DialogItem* panel = manager.FindItem(base)->FindChild("MainPanel");
        ASSERT_NE(panel, nullptr) << c.dialog;
        for (const char* name : c.panelChildren)
            EXPECT_TRUE(panel->HasChild(name)) << c.dialog << " lacks " << name;
        std::vector<DialogItem*> slots;
        // Each direct child of RootCargo is one slot: 20 for cargo and container, 22 for the
        // installed items.
        manager.GetChildren(panel->FindChild("RootCargo")->id, slots);
        EXPECT_EQ(slots.size(), c.slots) << c.dialog;
        for (DialogItem* slot : slots)
            EXPECT_EQ(slot->workerName, "Image_SlotItem") << c.dialog;
        // Only InvCargo lists ConfirmOutAll; the others skip this check.
        if (DialogItem* confirm = panel->FindChild("ConfirmOutAll")) {
            EXPECT_TRUE(confirm->HasChild("Ok"));
            EXPECT_TRUE(confirm->HasChild("Cancel"));
        }
        manager.CloseDialog(c.dialog);
        // Update after closing, so the next case opens its dialog fresh.
        manager.Update();
    }

    // The amount chooser's items by local id, and the buttons that close it.
    ASSERT_TRUE(manager.OpenDialog("ItemsAmount"));
    const int32_t base = manager.GetDialogInfo("ItemsAmount")->id;
    EXPECT_EQ(manager.FindItem(base + 1)->workerName, "Image_DragItem");
    // Local ids mapped to the kind of item each must be; gaps such as 7 and 8 are not checked.
    const std::vector<std::pair<int32_t, uint32_t>> kinds = {
        {4, DialogItem::kKindButton}, {5, DialogItem::kKindButton}, {6, DialogItem::kKindImage},
        {9, DialogItem::kKindSlider}, {10, DialogItem::kKindButton}, {11, DialogItem::kKindButton},
        {12, DialogItem::kKindTextField},
    };
    for (const auto& [local, kind] : kinds) {
        DialogItem* item = manager.FindItem(base + local);
        ASSERT_NE(item, nullptr) << local;
        EXPECT_EQ(item->GetType(), kind) << local;
    }
    for (int32_t local : {4, 5}) {
        auto* button = manager.FindItem(base + local)->AsButton();
        ASSERT_NE(button, nullptr);
        // Both buttons close the chooser by the same command naming the dialog.
        EXPECT_EQ(button->command, "delete_menu ItemsAmount") << local;
    }
    manager.CloseDialog("ItemsAmount");
    manager.Update();
}
