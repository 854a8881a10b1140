/*
 * Runs the hero parameters screen, which reads the player's hero and its robot and redraws every
 * text and bar on each refresh. Opening binds named dialog children into the items struct, hooks
 * the click handlers, creates observers on the hero and robot, and clears the pending state. The
 * pending redistribution lives in four fields: per-skill added and removed records plus the spent
 * and boughtBack totals. The point handlers edit these fields, and Apply sends the two records and
 * then clears all four. Menu_ParamsHero passes the open, refresh, close, observe and tooltip steps
 * to ParamsPanelWorker, and closing nulls root and items so later handlers find no open screen.
 */
#include "game/screens/ParamsHeroScreen.h"
#include "game/screens/ParamsPanels.h"

#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Hero.h"
#include "game/model/PlayerContext.h"
#include "game/model/HeroStats.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/GameScreen.h"
#include "game/screens/HeroPreview.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataParamsHeroMain.h"
#include "game/screens/ParamsPanelWorker.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogProgress.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/client/Interface.h"
#include "game/ui/LocalizationTable.h"
#include "game/ui/TextReplace.h"
#include "game/model/GameSettings.h"
#include "game/world/NationList.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

// The hero parameters screen: the hero's levels, purse, crime status and
// premium time, its skills with the robot values they lead to, the weapon
// experiences and the trade skills. The player moves skill points (spending
// free ones, buying spent ones back) and sees the result before "Apply"
// sends it (208); the name and alias change commands go as chat commands.

using DlgWrk::MenuDataParamsHeroMain;

namespace {

constexpr const char* kDialog = "ParamsHero";
constexpr double kThousandMillion = 1000000000.0;
constexpr double kMillion = 1000000.0;
// ExperienceStepOf scans levels 1 to this one; a value at or past its threshold reports this level
// at 100%.
constexpr int kLastLevel = kLevelTableSize - 1;
// onePointUp stops adding once the current value plus pending additions reaches the cap. The
// weapon skill always uses this default cap.
constexpr int32_t kDefaultCap = 255;
// Used for every movable skill except weapon when the hero's stats report the cap raised.
constexpr int32_t kRaisedCap = 300;
// Base parameter 4 packs the four trade-skill percentages, one per byte.
constexpr uint32_t kTradeSkills = 4;

// The buttons' user pointer tells increase from decrease.
constexpr intptr_t kIncrease = 1;

// Index k here matches kMovableNames, the movable field of kSkillLines and the slot of a
// PointsRecord: k = 0 is record.value, and k = 1..4 is values[k-1].
constexpr uint32_t kMovable[MenuDataParamsHeroMain::kMovableSkills] = {Hero::kWeapon, Hero::kShield, Hero::kArmour,
                                                                       Hero::kHold, Hero::kEnergy};
constexpr const char* kMovableNames[MenuDataParamsHeroMain::kMovableSkills] = {"Weapon", "Shield", "Armour", "Hold",
                                                                               "Energy"};

// One row of the "Skill" panel: the child name, the hero parameter shown, and the robot parameter
// whose modifiers and bonus text are checked.
struct SkillLine {
    const char* item;
    uint32_t heroParam;
    int32_t robotParam;
    // Index among the movable skills; -1 for a skill no button moves.
    int movable;
};
constexpr SkillLine kSkillLines[MenuDataParamsHeroMain::kSkillLines] = {
    {"SkillPrecision", Hero::kPrecision, 3, -1},   {"SkillExtraction", Hero::kExtraction, 4, -1},
    {"SkillTrade", Hero::kTrade, 5, -1},           {"SkillEngineering", Hero::kEngineering, 6, -1},
    {"SkillWeapon", Hero::kWeapon, 73, 0},         {"SkillShield", Hero::kShield, 12, 1},
    {"SkillArmour", Hero::kArmour, 11, 2},         {"SkillHold", Hero::kHold, 13, 3},
    {"SkillEnergy", Hero::kEnergy, 14, 4},
};
// The weapon skill line shows the hero's own value as its result.
constexpr int32_t kWeaponSkillRobotParam = 73;

// A weapon experience row: heroBaseParam gives the experience level shown, and robotParam selects
// the bonus text. Rows share robot parameters in pairs or triples, so they show the same bonus.
struct WeaponLine {
    const char* item;
    int32_t robotParam;
    uint32_t heroBaseParam;
    // 0 for "ExpGroup1", 1 for "ExpGroup2".
    int page;
};
constexpr WeaponLine kWeaponLines[MenuDataParamsHeroMain::kWeaponLines] = {
    {"SkillMissile", 7, 64, 0},      {"SkillBullet", 7, 128, 0},    {"SkillEmpp", 8, 256, 0},
    {"SkillFaser", 8, 512, 0},       {"SkillRk", 9, 1024, 0},       {"SkillRkEng", 9, 2048, 0},
    {"SkillHowitzer", 10, 4096, 1},  {"SkillLauncher", 10, 8192, 1}, {"SkillBulletEng", 10, 0x4000, 1},
};

// Precision, trade, extraction, engineering: the byte order of base 4.
constexpr const char* kBarNames[4] = {"Precision", "Trade", "Extraction", "Engineering"};

// Inline colour markup for DialogText; each coloured run ends with kEnd.
constexpr const char* kBlue = "\\c<50 200 255>";
constexpr const char* kGreen = "\\c<100 250 100>";
constexpr const char* kPink = "\\c<255 150 150>";
constexpr const char* kWhite = "\\c<255 255 255>";
constexpr const char* kEnd = "\\b";

// Returns the instance only while its root is live, so a click arriving before open or after close
// does nothing.
MenuDataParamsHeroMain* openScreenParamsHero()
{
    MenuDataParamsHeroMain* s = DlgWrk::MenuDataParamsHeroMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

Interface* gameInterfaceParamsHero()
{
    return GlobalClient ? &GlobalClient->interface : nullptr;
}

// Null unless the interface's entity is of kind hero, and every handler returns early on null.
Hero* playerHeroParamsHero()
{
    Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    return hero && hero->IsA(Kind::kHero) ? static_cast<Hero*>(hero) : nullptr;
}

Robot* heroRobot(const Hero* hero)
{
    Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot(hero) : nullptr;
    return robot && robot->IsRobot() ? static_cast<Robot*>(robot) : nullptr;
}

const GameSettings* settingsParamsHero()
{
    WorldManager* manager = GetWorldManager();
    return manager ? &manager->GetGameSettings() : nullptr;
}

// A variable the hero lacks reads as 0, so "free_re_sp" and "free_ch_alias" then count as off.
int32_t variable(const Hero& hero, const char* name)
{
    const int32_t* value = hero.GetVariables().Find(name);
    return value ? *value : 0;
}

// Without settings the price is 0, so the paid check in onePointDown passes whenever the second
// money is not negative.
int32_t buyBackPrice()
{
    const GameSettings* game = settingsParamsHero();
    return game ? game->GetBuyBackPrice() : 0;
}

// The hero's value of a parameter as a whole number.
int32_t whole(double value)
{
    // NaN fails the test and neither sign check holds, so it gives 0. For example, 3e9 gives
    // 2147483647 and -3e9 gives -2147483647. Other values truncate toward zero, so -2.9 gives -2.
    if (!(std::fabs(value) < 2147483647.0))
        return value > 0.0 ? 2147483647 : (value < 0.0 ? -2147483647 : 0);
    return static_cast<int32_t>(value);
}

uint32_t wholeUnsigned(double value)
{
    // NaN, zero and negatives give 0, and values at or above 4294967295 clamp to it.
    if (!(value > 0.0))
        return 0;
    return value >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(value);
}

// Slot 0 is the byte field value; the other movable skills use values[movable - 1].
int32_t count(const PointsRecord& record, size_t movable)
{
    return movable == 0 ? record.value : record.values[movable - 1];
}

// The casts wrap, so callers only add -1 after checking that the count is positive.
void addCount(PointsRecord& record, size_t movable, int delta)
{
    if (movable == 0)
        record.value = static_cast<uint8_t>(record.value + delta);
    else
        record.values[movable - 1] = static_cast<uint16_t>(record.values[movable - 1] + delta);
}

DialogText* textOfParamsHero(DialogItem* item)
{
    return item ? item->AsText() : nullptr;
}

void setShownParamsHero(DialogItem* item, bool shown)
{
    if (!item)
        return;
    if (shown)
        item->Show();
    else
        item->Hide();
}

bool isShown(const DialogItem* item)
{
    // A null item counts as hidden.
    return item && (item->flags & DialogItem::kFlagHidden) == 0;
}

// "12(45.67%)": a level and the progress inside it.
std::string levelText(int level, double percent)
{
    // For example, level 12 with 45.678 gives "12(45.68%)".
    return FormatChecked("%d(%.2f%%)", level, percent);
}

// --- binding

MenuDataParamsHeroMain::ChangePanel bindPanel(DialogItem* mainPanel, const char* name)
{
    // Any child not found stays null, and every later use checks the pointer first.
    MenuDataParamsHeroMain::ChangePanel panel;
    panel.panel = FindNamedChild(mainPanel, name);
    DialogItem* edit = FindNamedChild(panel.panel, "EditText");
    panel.edit = edit ? edit->AsTextField() : nullptr;
    panel.text = textOfParamsHero(FindNamedChild(panel.panel, "Text"));
    panel.ok = FindNamedChild(panel.panel, "Ok");
    panel.cancel = FindNamedChild(panel.panel, "Cancel");
    return panel;
}

void bindItems(MenuDataParamsHeroMain& s, DialogItem* root)
{
    MenuDataParamsHeroMain::Items& it = s.items;
    // Resets every pointer so nothing bound by an earlier open survives a failed lookup.
    it = {};
    DialogItem* main = FindNamedChild(root, "MainPanel");
    it.mainPanel = main;
    const auto text = [&](const char* name) { return textOfParamsHero(FindNamedChild(main, name)); };
    it.toolTips = FindNamedChild(main, "ToolTips");
    it.apply = FindNamedChild(main, "Apply");
    it.changeName = bindPanel(main, "ChangeName");
    it.changeAlias = bindPanel(main, "ChangeAlias");
    it.nationImage = FindNamedChild(main, "NationImage");
    it.heroName = text("HeroName");
    it.heroNameAlias = text("HeroNameAlias");
    it.heroLevel = text("HeroLevel");
    it.heroLevelNation = text("HeroLevelNation");
    it.heroExp = text("HeroExp");
    it.heroNation = text("HeroNation");
    it.heroCrimeStatus = text("HeroCrimeStatus");
    it.heroMoney = text("HeroMoney");
    it.heroMoneyEx = text("HeroMoneyEx");
    it.paramsPoint = text("ParamsPoint");
    it.paramsPointFree = text("ParamsPointFree");
    it.paramsPointFreeImage = FindNamedChild(main, "ParamsPointFreeImage");
    it.premiumAccount = FindNamedChild(main, "PremiumAccount");
    it.premiumAccountNo = FindNamedChild(main, "PremiumAccountNo");
    it.premiumAccountBuy = FindNamedChild(main, "PremiumAccountBuy");
    it.premiumAccountExtend = text("PremiumAccountExtend");
    for (size_t i = 0; i < it.bars.size(); ++i) {
        DialogItem* bar = FindNamedChild(main, kBarNames[i]);
        // Only items whose top twelve type bits mark a progress bar are cast. Other kinds are
        // stored as null, so the static_cast never sees a wrong type.
        it.bars[i] = bar && (bar->GetType() & 0xFFF00000u) == DialogItem::kKindProgress
                         ? static_cast<DialogProgress*>(bar)
                         : nullptr;
    }
    DialogItem* decrease = FindNamedChild(main, "SkillDec");
    DialogItem* increase = FindNamedChild(main, "SkillInc");
    for (size_t i = 0; i < MenuDataParamsHeroMain::kMovableSkills; ++i) {
        // For example, the weapon skill binds "SkillWeaponDec" under "SkillDec" and
        // "SkillWeaponInc" under "SkillInc".
        it.decrease[i] = FindNamedChild(decrease, ("Skill" + std::string(kMovableNames[i]) + "Dec").c_str());
        it.increase[i] = FindNamedChild(increase, ("Skill" + std::string(kMovableNames[i]) + "Inc").c_str());
    }
    DialogItem* captions = FindNamedChild(main, "SkillTexts");
    DialogItem* skills = FindNamedChild(main, "Skill");
    // Caption pages and weapon pages come in matching pairs, and onMoreSkillExp and openParamsHero
    // always switch both pairs together.
    it.captionPages = {FindNamedChild(captions, "ExpGroup1"), FindNamedChild(captions, "ExpGroup2")};
    it.weaponPages = {FindNamedChild(skills, "ExpGroup1"), FindNamedChild(skills, "ExpGroup2")};
    for (size_t i = 0; i < MenuDataParamsHeroMain::kSkillLines; ++i)
        it.skillLines[i] = textOfParamsHero(FindNamedChild(skills, kSkillLines[i].item));
    for (size_t i = 0; i < MenuDataParamsHeroMain::kWeaponLines; ++i) {
        const WeaponLine& line = kWeaponLines[i];
        // Each weapon row is looked up under the page its page field names, not directly under
        // "Skill".
        it.weaponLines[i] = textOfParamsHero(FindNamedChild(it.weaponPages[static_cast<size_t>(line.page)], line.item));
    }
    it.moreSkillExp = FindNamedChild(main, "MoreSkillExp");
}

// --- refresh

void clearPending(MenuDataParamsHeroMain& s)
{
    // After this, spent again equals the sum of added counts and boughtBack the sum of removed
    // counts, which the point handlers rely on.
    s.added = {};
    s.removed = {};
    s.spent = 0;
    s.boughtBack = 0;
}

bool robotModifies(const Robot* robot, int32_t parameter)
{
    // Any change to a unit value passed through the slot bonuses counts as a modifier; a null
    // robot never modifies.
    return robot && robot->ApplySlotBonuses(parameter, 1.0) != 1.0;
}

std::string bonusText(Robot& robot, int32_t parameter)
{
    std::string text;
    // The robot writes the bonus into the string passed by address in the event's first argument.
    robot.HandleEvent(kEntityBonusText, reinterpret_cast<intptr_t>(&text), parameter);
    return text;
}

void showSkillLine(DialogText* text, const SkillLine& line, const Hero& hero, Robot* robot, int32_t a, int32_t r)
{
    if (!text)
        return;
    text->ClearText();
    const bool modified = robotModifies(robot, line.robotParam);
    // When points are pending, the value read here has "+ r - a" applied so the line shows the
    // value without them. On the weapon line with no robot modifier, a reading of 42 with a = 2
    // and r = 0 shows "40 + 2 = 42".
    const bool pending = a != 0 || r != 0;
    // With pending points and a robot modifier, the base comes from the robot's modified value
    // instead, drawn in blue.
    if (pending && modified) {
        const int32_t base = whole(robot->ApplyModifiers(line.robotParam, 0.0, 1));
        text->AppendText("%s%d%s", kBlue, base + r - a, kEnd);
    } else {
        text->AppendText("%d", whole(hero.GetParam(line.heroParam)) + r - a);
    }
    if (a > 0)
        text->AppendText("%s + %d%s", kGreen, a, kEnd);
    if (r > 0)
        text->AppendText("%s - %d%s", kPink, r, kEnd);
    // Without pending points, a modified skill shows the robot's bonus text between the value and
    // the result.
    if (!pending && modified) {
        text->AppendText(kBlue);
        text->AppendReadyText(bonusText(*robot, line.robotParam));
        text->AppendText(kEnd);
        text->SetReplace(TextReplace());
    }
    // An unmodified skill with nothing pending shows only its plain value and no "= result" part.
    if (pending || modified) {
        // The weapon skill line and a hero without a robot take the hero's own value; the others
        // take the robot's modified value.
        const double result = line.robotParam == kWeaponSkillRobotParam || !robot
                                  ? hero.GetParam(line.heroParam)
                                  : robot->ApplyModifiers(line.robotParam, 0.0, 1);
        text->AppendText("%s = %d%s", kWhite, whole(result), kEnd);
    }
    text->Relayout();
}

void showWeaponLine(DialogText* text, const WeaponLine& line, const Hero& hero, Robot* robot)
{
    if (!text)
        return;
    text->ClearText();
    // Level 1 shows no level text, so such a row may show only the bonus or stay empty.
    const ExperienceStep step = ExperienceStepOf(hero.GetBaseParam(line.heroBaseParam));
    if (step.level > 1)
        text->AppendText("%s", levelText(step.level, step.percent));
    if (robotModifies(robot, line.robotParam)) {
        text->AppendText(kBlue);
        text->AppendReadyText(bonusText(*robot, line.robotParam));
        text->AppendReadyText(GetLocalizedText("params_hero_weapon_hit"));
        text->AppendText(kEnd);
        text->SetReplace(TextReplace());
    }
    text->Relayout();
}

std::string largeNumber(double value, const char* plain, const std::string& millions)
{
    // Above a thousand million the value is divided by a million and uses the millions format. For
    // example, 2.5e9 prints 2500 with the millions text, while 999999999 prints in full.
    if (value > kThousandMillion)
        return FormatChecked(millions, wholeUnsigned(value / kMillion));
    return FormatChecked(plain, wholeUnsigned(value));
}

void showCrimeStatus(DialogText* text, DialogManager& manager, int32_t points)
{
    if (!text)
        return;
    const GameSettings* game = settingsParamsHero();
    // Negative points mean ranger, 0 means clean, 1 to the threshold means crime, and above it
    // means pirate. Without settings the threshold is 0, so any positive count shows as pirate.
    const int64_t threshold = game ? game->GetCrimeThreshold() : 0;
    const char* key = "params_hero_status_pirate";
    const char* color = "\\c<255 0 0>";
    if (points < 0) {
        key = "params_hero_status_ranger";
        color = "\\c<250 250 100>";
    } else if (points == 0) {
        key = "params_hero_status_clean";
        color = kGreen;
    } else if (points <= threshold) {
        key = "params_hero_status_crime";
        color = "\\c<255 0 255>";
    }
    text->ClearText();
    text->AppendText(color);
    text->AppendReadyText(manager.GetLocalization().Get(key));
    // The sign is dropped for display, so -15 shows "/ 15" under the ranger status.
    text->AppendText("/ %lld%s", std::llabs(static_cast<long long>(points)), kEnd);
    text->Relayout();
}

void showPremium(MenuDataParamsHeroMain::Items& it, const Hero& hero, const LocalizationTable& texts)
{
    // A nonzero minute count shows the account and its remaining time; zero shows the buy button
    // and the no-account item instead.
    const uint32_t minutes = hero.GetPremiumMinutes();
    setShownParamsHero(it.premiumAccountExtend, minutes != 0);
    setShownParamsHero(it.premiumAccount, minutes != 0);
    setShownParamsHero(it.premiumAccountBuy, minutes == 0);
    setShownParamsHero(it.premiumAccountNo, minutes == 0);
    if (minutes != 0 && it.premiumAccountExtend) {
        it.premiumAccountExtend->SetReadyText(PremiumTimeText(minutes, texts));
        it.premiumAccountExtend->Relayout();
    }
}

void showNation(MenuDataParamsHeroMain::Items& it, const Hero& hero)
{
    WorldManager* worlds = GetWorldManager();
    // An unknown nation gives an empty name and leaves the image's previous sprite in place.
    Nation* nation = worlds ? worlds->GetNations().GetNation(whole(hero.GetParam(Active::kParamNation))) : nullptr;
    if (it.heroNation) {
        it.heroNation->SetReadyText(nation ? nation->name : std::string());
        it.heroNation->Relayout();
    }
    const std::string image = nation ? nation->GetBigImageName() : std::string();
    if (!image.empty() && it.nationImage && it.nationImage->AsImage())
        it.nationImage->AsImage()->SetSprite(image);
}

void setText(DialogText* text, const std::string& shown)
{
    if (!text)
        return;
    text->SetReadyText(shown);
    text->Relayout();
}

void refreshParamsHero(MenuDataParamsHeroMain& s)
{
    Hero* hero = playerHeroParamsHero();
    if (!hero)
        return;
    Robot* robot = heroRobot(hero);
    // Creates the robot observer here when the robot appeared only after opening, or after its
    // observer was dropped on destruction.
    if (!s.robotObserver && robot)
        s.robotObserver = std::make_unique<ObserverDialog>(robot, s.root->id);

    // Everything below reads the hero as "Apply" would leave it.
    const HeroPreview preview(*hero, robot, s.added, s.removed);
    MenuDataParamsHeroMain::Items& it = s.items;
    DialogManager& manager = *s.manager;
    const int32_t freeBuyBacks = variable(*hero, "free_re_sp");

    if (it.paramsPoint) {
        it.paramsPoint->ClearText();
        // For example, 5 free points with 2 spent and 1 bought back shows "3+1".
        it.paramsPoint->AppendText("%d", whole(hero->GetParam(Hero::kFreePoints)) - s.spent);
        if (s.boughtBack != 0)
            it.paramsPoint->AppendText("+%d", s.boughtBack);
        it.paramsPoint->Relayout();
    }
    if (freeBuyBacks != 0) {
        // Shows the free buy-backs still left; for example, 3 free with 1 taken shows "2".
        setText(it.paramsPointFree, FormatChecked("%d", freeBuyBacks - s.boughtBack));
        setShownParamsHero(it.paramsPointFree, true);
        setShownParamsHero(it.paramsPointFreeImage, true);
    } else {
        setText(it.paramsPointFree, "");
        setShownParamsHero(it.paramsPointFree, false);
        setShownParamsHero(it.paramsPointFreeImage, false);
    }

    if (robot) {
        setText(it.heroName, robot->GetDisplayName());
        // The alias text is only replaced when the status is nonempty, so an empty status leaves
        // the old text.
        if (!robot->GetStatusText().empty())
            setText(it.heroNameAlias, robot->GetStatusText());
    }
    const ExperienceStep level = ExperienceStepOf(hero->GetParam(Hero::kExperience));
    // The level number comes from the level parameter, while the percentage comes from the
    // experience thresholds.
    setText(it.heroLevel, levelText(whole(hero->GetParam(Hero::kLevel)), level.percent));
    const ExperienceStep nation = ExperienceStepOf(hero->GetBaseParam(Hero::kNationExperience));
    setText(it.heroLevelNation, levelText(whole(hero->GetBaseParam(Hero::kNationLevel)), nation.percent));
    if (it.heroExp) {
        it.heroExp->ClearText();
        it.heroExp->AppendText("%s", largeNumber(hero->GetParam(Hero::kExperience), "%u ",
                                                       manager.GetLocalization().Get("params_hero_exp_millions")));
        it.heroExp->AppendText("%s%s%s", kGreen,
                               largeNumber(hero->GetParam(Hero::kNextLevelExperience), "[%u]",
                                           manager.GetLocalization().Get("params_hero_next_exp_millions")),
                               kEnd);
        it.heroExp->Relayout();
    }
    showNation(it, *hero);
    showCrimeStatus(it.heroCrimeStatus, manager, whole(hero->GetParam(Hero::kCrime)));

    setText(it.heroMoney, FormatChecked("%d", whole(hero->GetParam(Hero::kMoney))));
    const int32_t regls = whole(hero->GetParam(Hero::kSecondMoney));
    if (it.heroMoneyEx) {
        it.heroMoneyEx->ClearText();
        // Paid buy-backs show the money left after them in pink. For example, 1000 with 2 bought
        // back at 150 shows 700, and the 64-bit product avoids overflow.
        if (s.boughtBack != 0 && freeBuyBacks == 0)
            it.heroMoneyEx->AppendText("%s%lld%s", kPink,
                                       static_cast<long long>(regls) - int64_t{s.boughtBack} * buyBackPrice(), kEnd);
        else
            it.heroMoneyEx->AppendText("%d", regls);
        it.heroMoneyEx->Relayout();
    }
    showPremium(it, *hero, manager.GetLocalization());

    for (size_t i = 0; i < MenuDataParamsHeroMain::kSkillLines; ++i) {
        const SkillLine& line = kSkillLines[i];
        const auto movable = static_cast<size_t>(line.movable);
        // Rows no button moves never have pending counts, so the cast of -1 is never used as an
        // index.
        const int32_t a = line.movable < 0 ? 0 : count(s.added, movable);
        const int32_t r = line.movable < 0 ? 0 : count(s.removed, movable);
        showSkillLine(it.skillLines[i], line, *hero, robot, a, r);
    }
    for (size_t i = 0; i < MenuDataParamsHeroMain::kWeaponLines; ++i)
        showWeaponLine(it.weaponLines[i], kWeaponLines[i], *hero, robot);

    const auto trade = static_cast<uint32_t>(wholeUnsigned(hero->GetBaseParam(kTradeSkills)));
    for (size_t i = 0; i < it.bars.size(); ++i) {
        DialogProgress* bar = it.bars[i];
        // Byte i of base parameter 4 is a percentage scaled to 0..1. For example, a byte of 50
        // gives 0.5, and bytes above 100 clamp to 1.
        const float value = std::clamp(static_cast<float>((trade >> (8 * i)) & 0xFFu) / 100.0f, 0.0f, 1.0f);
        // The value is only set when it differs, so a refresh with unchanged trade skills leaves
        // the bars alone.
        if (bar && bar->GetValue() != value)
            bar->SetValue(value);
    }
}

// --- the redistribution

void onePointUp(MenuDataParamsHeroMain& s, const Hero& hero, size_t k)
{
    // A pending buy-back for this skill is undone first, and in that case no point is added.
    if (count(s.removed, k) != 0) {
        addCount(s.removed, k, -1);
        --s.boughtBack;
        return;
    }
    const int32_t cap =
        hero.GetStats().attributes.IsCapRaised() && kMovable[k] != Hero::kWeapon ? kRaisedCap : kDefaultCap;
    const auto freePoints = static_cast<uint8_t>(whole(hero.GetParam(Hero::kFreePoints)));
    // Adding needs an unspent free point and room under the cap. For example, a value of 254 with
    // 1 added and a cap of 255 adds nothing more.
    if (s.spent < freePoints && whole(hero.GetParam(kMovable[k])) + count(s.added, k) < cap) {
        addCount(s.added, k, 1);
        ++s.spent;
    }
}

void onePointDown(MenuDataParamsHeroMain& s, const Hero& hero, size_t k)
{
    const int32_t removed = count(s.removed, k);
    // A point is bought back when the skill has removals already or has no pending additions, as
    // long as its value minus removals stays above 0. Otherwise the click takes back an added
    // point.
    if ((removed != 0 || count(s.added, k) == 0) && whole(hero.GetParam(kMovable[k])) - removed > 0) {
        // The count is one byte: it stops where it would wrap.
        if (s.boughtBack == UINT8_MAX)
            return;
        const int32_t freeBuyBacks = variable(hero, "free_re_sp");
        // Free buy-backs limit the count, and money is not checked then. Without them each
        // buy-back costs the price.
        if (freeBuyBacks != 0) {
            if (s.boughtBack >= freeBuyBacks)
                return;
        } else {
            const int64_t price = buyBackPrice();
            // The price must fit in the money left after earlier buy-backs. For example, with 300
            // and a price of 100, a third buy-back passes, and a fourth prints the message and
            // stops.
            if (price > whole(hero.GetParam(Hero::kSecondMoney)) - int64_t{s.boughtBack} * price) {
                if (Interface* view = gameInterfaceParamsHero())
                    view->PrintSystem("%s", GetLocalizedText("params_hero_no_regls").c_str());
                return;
            }
        }
        addCount(s.removed, k, 1);
        ++s.boughtBack;
        return;
    }
    if (count(s.added, k) > 0 && s.spent > 0) {
        addCount(s.added, k, -1);
        --s.spent;
    }
}

void onSkill(DialogItem* button, intptr_t)
{
    MenuDataParamsHeroMain* s = openScreenParamsHero();
    Hero* hero = playerHeroParamsHero();
    if (!s || !hero || !button)
        return;
    const MenuDataParamsHeroMain::Items& it = s->items;
    for (size_t k = 0; k < MenuDataParamsHeroMain::kMovableSkills; ++k) {
        if (button != it.increase[k] && button != it.decrease[k])
            continue;
        // setHooks marks increase buttons with kIncrease and decrease buttons with null.
        if (reinterpret_cast<intptr_t>(button->userPointer) == kIncrease)
            onePointUp(*s, *hero, k);
        else
            onePointDown(*s, *hero, k);
        // Every accepted click redraws the whole screen so the counters and skill lines stay in
        // step.
        refreshParamsHero(*s);
        return;
    }
}

void onApplyParamsHero(DialogItem*, intptr_t)
{
    MenuDataParamsHeroMain* s = openScreenParamsHero();
    // Nothing is sent when no point was spent or bought back.
    if (!s || (s->spent == 0 && s->boughtBack == 0))
        return;
    SendApplyParams(s->added, s->removed);
    // Pending counts are cleared right after sending, so the refresh shows the hero as it stands
    // until change events arrive.
    clearPending(*s);
    refreshParamsHero(*s);
}

void onMoreSkillExp(DialogItem*, intptr_t)
{
    MenuDataParamsHeroMain* s = openScreenParamsHero();
    if (!s)
        return;
    // If page 0 is hidden, page 0 is shown and page 1 hidden; otherwise the reverse happens, for
    // captions and weapon rows alike.
    const bool firstHidden = !isShown(s->items.captionPages[0]);
    for (auto* pages : {&s->items.captionPages, &s->items.weaponPages}) {
        setShownParamsHero((*pages)[0], firstHidden);
        setShownParamsHero((*pages)[1], !firstHidden);
    }
}

// --- name and alias

void openChangePanel(MenuDataParamsHeroMain& s, MenuDataParamsHeroMain::ChangePanel& panel, const char* key,
                     bool charged, int32_t price)
{
    if (panel.text) {
        panel.text->ClearText();
        panel.text->AppendReadyText(s.manager->GetLocalization().Get(key));
        if (charged) {
            const Hero* hero = playerHeroParamsHero();
            const int32_t regls = hero ? whole(hero->GetParam(Hero::kSecondMoney)) : 0;
            // The price turns red when it exceeds the hero's second money, and green otherwise.
            const char* colour = price > regls ? "\\c<250 80 80>" : "\\c<80 250 80>";
            panel.text->AppendReadyText(
                FormatChecked(s.manager->GetLocalization().Get("params_hero_change_price"), colour, price));
        }
        panel.text->Relayout();
    }
    if (panel.edit) {
        panel.edit->ClearText();
        // The edit field is emptied and focused so typing goes straight into it.
        s.manager->SetFocus(panel.edit->id);
    }
    setShownParamsHero(panel.panel, true);
}

void onHeroName(DialogItem*, intptr_t)
{
    MenuDataParamsHeroMain* s = openScreenParamsHero();
    const Hero* hero = playerHeroParamsHero();
    const GameSettings* game = settingsParamsHero();
    if (s && hero)
        openChangePanel(*s, s->items.changeName, "params_hero_change_name", hero->GetFlag(),
                        game ? game->GetRenamePrice() : 0);
}

void onHeroAlias(DialogItem*, intptr_t)
{
    MenuDataParamsHeroMain* s = openScreenParamsHero();
    const Hero* hero = playerHeroParamsHero();
    const GameSettings* game = settingsParamsHero();
    if (s && hero)
        openChangePanel(*s, s->items.changeAlias, "params_hero_change_alias", variable(*hero, "free_ch_alias") != 0,
                        game ? game->GetAliasPrice() : 0);
}

// Sends the command with the panel's text and hides the panel; an empty
// text does nothing.
void sendChange(MenuDataParamsHeroMain::ChangePanel& panel, const char* command)
{
    const std::string name = panel.edit ? panel.edit->GetText() : std::string();
    if (name.empty())
        return;
    // For example, the command "/chname" with the text "Nova" sends "/chname Nova".
    SendChatRequest((std::string(command) + " " + name).c_str());
    setShownParamsHero(panel.panel, false);
}

void onChangeOk(DialogItem* button, intptr_t)
{
    MenuDataParamsHeroMain* s = openScreenParamsHero();
    const Hero* hero = playerHeroParamsHero();
    if (!s || !hero)
        return;
    if (button == s->items.changeName.ok)
        sendChange(s->items.changeName, hero->GetFlag() ? "/chnameregls" : "/chname");
    else if (button == s->items.changeAlias.ok)
        sendChange(s->items.changeAlias, variable(*hero, "free_ch_alias") != 0 ? "/chaliasregls" : "/chalias");
}

void onChangeCancel(DialogItem* button, intptr_t)
{
    MenuDataParamsHeroMain* s = openScreenParamsHero();
    if (!s)
        return;
    // Cancel hides only the panel whose cancel button was clicked.
    for (MenuDataParamsHeroMain::ChangePanel* panel : {&s->items.changeName, &s->items.changeAlias}) {
        if (button == panel->cancel)
            setShownParamsHero(panel->panel, false);
    }
}

// --- opening and closing

void setHooks(MenuDataParamsHeroMain& s)
{
    MenuDataParamsHeroMain::Items& it = s.items;
    HookClick(it.apply, onApplyParamsHero);
    HookClick(it.moreSkillExp, onMoreSkillExp);
    HookClick(it.heroName, onHeroName);
    HookClick(it.heroNameAlias, onHeroAlias);
    for (MenuDataParamsHeroMain::ChangePanel* panel : {&it.changeName, &it.changeAlias}) {
        HookClick(panel->ok, onChangeOk);
        HookClick(panel->cancel, onChangeCancel);
    }
    for (size_t k = 0; k < MenuDataParamsHeroMain::kMovableSkills; ++k) {
        // Both button sets share onSkill, and this pointer is how it tells increase from decrease.
        if (it.increase[k])
            it.increase[k]->userPointer = reinterpret_cast<void*>(kIncrease);
        if (it.decrease[k])
            it.decrease[k]->userPointer = nullptr;
        HookClick(it.increase[k], onSkill);
        HookClick(it.decrease[k], onSkill);
    }
}

void openParamsHero(MenuDataParamsHeroMain& s, DialogItem* root)
{
    // Root and manager must be set before binding and the panel slide, since both read them.
    s.root = root;
    s.manager = root->manager;
    bindItems(s, root);
    setHooks(s);
    setShownParamsHero(s.items.changeName.panel, false);
    setShownParamsHero(s.items.changeAlias.panel, false);
    SlideParamsPanelIn(*s.manager, s.data, s.items.mainPanel);

    // Observers from an earlier open are dropped before new ones are made, so no entity is
    // observed twice.
    s.heroObserver.reset();
    s.robotObserver.reset();
    Hero* hero = playerHeroParamsHero();
    if (hero)
        s.heroObserver = std::make_unique<ObserverDialog>(hero, root->id);
    if (Robot* robot = heroRobot(hero))
        s.robotObserver = std::make_unique<ObserverDialog>(robot, root->id);

    // Pending counts and page choice start fresh on each open, before the first refresh reads
    // them.
    clearPending(s);
    for (auto* pages : {&s.items.captionPages, &s.items.weaponPages}) {
        setShownParamsHero((*pages)[0], true);
        setShownParamsHero((*pages)[1], false);
    }
    ListenToModifiers(s.listening, root->id);
    CheckHeroParamsButton();
    refreshParamsHero(s);
}

void closeParamsHero(MenuDataParamsHeroMain& s)
{
    // Listeners and observers stop before items and root are cleared, and with root null
    // openScreenParamsHero returns null.
    StopListeningToModifiers(s.listening);
    s.heroObserver.reset();
    s.robotObserver.reset();
    StopParamsPanelSlide(s.data);
    SetGameButtonChecked("HeroParams", false);
    s.items = {};
    s.root = nullptr;
}

// True when the event was the screen's.
bool observedParamsHero(MenuDataParamsHeroMain& s, intptr_t event, intptr_t p)
{
    switch (event) {
    case kSubjectDestroyed: {
        // Only observers send it: the record names which one.
        const auto* record = reinterpret_cast<const ObserverRecord*>(p);
        if (!record)
            return true;
        if (s.heroObserver && record->observer == s.heroObserver.get()) {
            s.heroObserver.reset();
        } else if (s.robotObserver && record->observer == s.robotObserver.get()) {
            s.robotObserver.reset();
            const Interface* view = gameInterfaceParamsHero();
            // The robot's loss is redrawn only while the interface has a view mode.
            if (view && view->viewMode != Interface::kViewNone)
                refreshParamsHero(s);
        }
        return true;
    }
    case kEntityChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
    case kItemModifierAdded:
    case kItemModifierRemoved:
    case kVariableChanged:
        // Each of these changes can alter a shown value, so the whole screen is redrawn.
        refreshParamsHero(s);
        return true;
    default:
        // False leaves the event to ParamsPanelWorker.
        return false;
    }
}

int32_t tooltip(const MenuDataParamsHeroMain& s, intptr_t a, intptr_t p)
{
    // a is the tooltip text to append to, and p is the id of the hovered item. For example, a bar
    // at 0.5 adds "50%".
    auto* text = reinterpret_cast<DialogText*>(a);
    if (!text)
        return 0;
    // Only the trade-skill bars have tooltips here; any other id leaves the text alone and returns
    // 0.
    for (const DialogProgress* bar : s.items.bars) {
        if (bar && bar->id == p) {
            text->AppendText("%d%%", static_cast<int32_t>(bar->GetValue() * 100.0f));
            return 1;
        }
    }
    return 0;
}

} // namespace

ExperienceStep ExperienceStepOf(double value)
{
    // Finds the first level whose threshold exceeds the value, and places the value between the
    // previous and this threshold. With thresholds of 0 and 100, a value of 25 gives level 1 at
    // 25%.
    for (int level = 1; level <= kLastLevel; ++level) {
        const double threshold = HeroLevelThreshold(level);
        if (threshold > value) {
            const double below = HeroLevelThreshold(level - 1);
            return {level, (value - below) / (threshold - below) * 100.0};
        }
    }
    return {kLastLevel, 100.0};
}

std::string PremiumTimeText(double minutes, const LocalizationTable& texts)
{
    // Each unit rounds up. For example, 1441 minutes show as 2 days and 61 as 2 hours, and a
    // negative count shows 0 minutes.
    if (minutes >= 1440.0)
        return FormatChecked(texts.Get("params_hero_premium_days"), static_cast<int32_t>(std::ceil(minutes / 1440.0)));
    if (minutes >= 60.0)
        return FormatChecked(texts.Get("params_hero_premium_hours"), static_cast<int32_t>(std::ceil(minutes / 60.0)));
    return FormatChecked(texts.Get("params_hero_premium_minutes"),
                         static_cast<int32_t>(std::ceil(std::max(minutes, 0.0))));
}

void Menu_ParamsHero_Animation(const char* first, const void* second)
{
    // "Begin" updates the game button's check state, and "Close" closes the panel through the
    // shared panel code.
    if (!first || !GlobalClient)
        return;
    const std::string name = first;
    if (name == "Begin") {
        CheckHeroParamsButton();
    } else if (name == "Close") {
        MenuDataParamsHeroMain* s = DlgWrk::MenuDataParamsHeroMainInstance;
        // The point's second parameter names the dialog.
        if (s)
            CloseParamsPanel(GlobalClient->dialogManager, s->data, static_cast<const char*>(second));
    }
}

int32_t Menu_ParamsHero(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // The steps are built once, and the worker calls each one when the dialog event needs it.
    static constexpr ParamsPanelSteps<MenuDataParamsHeroMain> kSteps{openParamsHero, refreshParamsHero,
                                                                     closeParamsHero, observedParamsHero, tooltip};
    return ParamsPanelWorker(kSteps, DlgWrk::MenuDataParamsHeroMainInstance, item, event, a, p);
}
