/*
 * Fills the robot parameter panel from the player's robot and keeps it current. ParamsPanelWorker
 * drives the open, refresh, close and observe steps given in Menu_ParamsRobot. Opening sets the
 * manager and root, binds the named texts, slides the panel in and attaches an observer to the
 * robot before the first refresh. Robot and modifier notices lead to a full refresh, and closing
 * undoes the listening and clears the bound items and root.
 */
#include "game/client/Client.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Observer.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/GameScreen.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataParamsRobotMain.h"
#include "game/screens/ParamsPanelWorker.h"
#include "game/screens/ParamsPanels.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/ui/LocalizationTable.h"
#include "game/ui/TextReplace.h"

#include <cstring>
#include <memory>
#include <string>

// The robot parameters screen ("ParamsRobot"): the player's robot's model,
// class and seven parameters, each with what the installed items add. It
// slides in from the right and shares its place with the hero parameters
// screen (ParamsPanels.h).

using DlgWrk::MenuDataParamsRobotMain;

namespace {

// The prototype flag that hides the model name.
constexpr uint32_t kFlagNameHidden = 0x400;
// Added to the measured text width in showFitted.
constexpr int32_t kWidthMargin = 4;

// Robot parameters.
constexpr int32_t kSpeed = 2;
constexpr int32_t kArmour = 21;
constexpr int32_t kShield = 22;
constexpr int32_t kRobotParamsCapacity = 23;
// Read only to add the "/maximum" suffix to the capacity line.
constexpr int32_t kCapacityMaximum = 24;
constexpr int32_t kPower = 26;
constexpr int32_t kEnergy = 27;
constexpr int32_t kHealth = 28;

// Channels are 0 to 255 values scaled to 0 to 1; for example, 200/255 is about 0.78.
const engine::Color4F kBonusColor{50.0f / 255.0f, 200.0f / 255.0f, 1.0f, 1.0f};
const engine::Color4F kTotalColor{100.0f / 255.0f, 250.0f / 255.0f, 100.0f / 255.0f, 1.0f};

// The robot case's key; any other number shows "empty".
const char* classKey(int32_t robotCase)
{
    switch (robotCase) {
    case 0: return "robot_case_fighter";
    case 1: return "robot_case_scout";
    case 2: return "robot_case_trader";
    case 3: return "robot_case_miner";
    default: return "empty";
    }
}

// Null when the child is missing or is not a text; every show function skips a null text.
DialogText* textChildRobotParams(DialogItem* parent, const char* name)
{
    DialogItem* item = FindNamedChild(parent, name);
    return item ? item->AsText() : nullptr;
}

void bindRobotParams(MenuDataParamsRobotMain& s)
{
    MenuDataParamsRobotMain::Items& it = s.items;
    it.mainPanel = FindNamedChild(s.root, "MainPanel");
    DialogItem* panel = it.mainPanel;
    it.toolTips = FindNamedChild(panel, "ToolTips");
    it.name = textChildRobotParams(panel, "Name");
    it.type = textChildRobotParams(panel, "Type");
    it.health = textChildRobotParams(panel, "Health");
    it.capacity = textChildRobotParams(panel, "Capacity");
    it.speed = textChildRobotParams(panel, "Speed");
    it.power = textChildRobotParams(panel, "Power");
    it.energy = textChildRobotParams(panel, "Energy");
    it.armour = textChildRobotParams(panel, "Armour");
    it.shield = textChildRobotParams(panel, "Shield");
}

// Keeps at most one observer: nothing happens while one is attached, so a refresh binds a new one
// only after the old one was reset.
void attachObserver(MenuDataParamsRobotMain& s, Robot* robot)
{
    if (!s.robotObserver && robot && s.root)
        s.robotObserver = std::make_unique<ObserverDialog>(robot, s.root->id);
}

// A text that names something: as wide as it is laid out, plus a margin.
void showFitted(DialogText* text, const std::string& shown)
{
    if (!text)
        return;
    text->SetReadyText(shown);
    // Laid out once to measure the new text, then again at the new width: an extent of 96 gives w
    // 100.
    text->Relayout();
    text->w = static_cast<int32_t>(text->GetTextExtent().width) + kWidthMargin;
    text->Relayout();
}

// Applies the robot's modifiers to a base of 0. showLine prints the flag 0 result before the bonus
// and the flag 1 result as the value after "=".
int32_t modified(const Robot& robot, int32_t parameter, int flag)
{
    return Entity::ParamToInt(robot.ApplyModifiers(parameter, 0.0, flag));
}

// " value", or with bonuses from the installed items "base bonus = value",
// the bonus in blue and the value in green.
void showLine(DialogText* text, Robot& robot, int32_t parameter)
{
    if (!text)
        return;
    text->ClearText();
    std::string bonus;
    // The robot writes the bonus text for the parameter into the string; if it stays empty, the
    // line is just " value".
    robot.HandleEvent(kEntityBonusText, reinterpret_cast<intptr_t>(&bonus), parameter);
    if (!bonus.empty()) {
        text->AppendText("%d", modified(robot, parameter, 0));
        text->AppendColor(kBonusColor);
        text->AppendText("%s\\b =", bonus);
        // A percentage bonus reads "+5^".
        text->SetReplace(TextReplace());
        text->AppendColor(kTotalColor);
    }
    text->AppendText(" %d", modified(robot, parameter, 1));
    if (parameter == kRobotParamsCapacity) {
        // A maximum of 0 adds nothing; capacity 40 with maximum 60 reads " 40/60".
        if (const int32_t maximum = modified(robot, kCapacityMaximum, 1); maximum != 0)
            text->AppendText("/%d", maximum);
    }
    text->Relayout();
}

// Power and energy show only their totals, with no bonus part.
void showValue(DialogText* text, const Robot& robot, int32_t parameter)
{
    if (!text)
        return;
    text->SetText("%d", modified(robot, parameter, 1));
    text->Relayout();
}

void refreshRobotParams(MenuDataParamsRobotMain& s)
{
    Robot* robot = PlayerRobot();
    // Without a player's robot, the texts keep their last values.
    if (!robot)
        return;
    attachObserver(s, robot);
    MenuDataParamsRobotMain::Items& it = s.items;
    const RobotPrototype* prototype = robot->GetRobotPrototype();
    // A hidden name or a missing prototype gives an empty text that is kWidthMargin wide.
    const bool named = prototype && !prototype->HasFlags(kFlagNameHidden);
    showFitted(it.name, named ? prototype->GetName() : std::string());
    // Passes -1 when there is no prototype, which classKey turns into "empty".
    showFitted(it.type, s.manager->GetLocalization().Get(classKey(prototype ? prototype->GetRobotCase() : -1)));
    showLine(it.health, *robot, kHealth);
    showLine(it.capacity, *robot, kRobotParamsCapacity);
    showLine(it.speed, *robot, kSpeed);
    showLine(it.armour, *robot, kArmour);
    showLine(it.shield, *robot, kShield);
    showValue(it.power, *robot, kPower);
    showValue(it.energy, *robot, kEnergy);
}

void openRobotParams(MenuDataParamsRobotMain& s, DialogItem* root)
{
    // Manager and root must be set before binding and attaching, which read them.
    s.manager = root->manager;
    s.root = root;
    bindRobotParams(s);
    SlideParamsPanelIn(*s.manager, s.data, s.items.mainPanel);

    // Reset first, because attachObserver would keep any observer left from an earlier opening.
    s.robotObserver.reset();
    attachObserver(s, PlayerRobot());
    ListenToModifiers(s.listening, root->id);
    CheckRobotParamsButton();
    refreshRobotParams(s);
}

void closeRobotParams(MenuDataParamsRobotMain& s)
{
    StopListeningToModifiers(s.listening);
    s.robotObserver.reset();
    SetDialogButtonChecked(*s.manager, "Game", "RobotParams", false);
    StopParamsPanelSlide(s.data);
    // With root null, attachObserver creates nothing until the screen opens again.
    s.items = {};
    s.root = nullptr;
}

// True when the event was the screen's.
bool observedRobotParams(MenuDataParamsRobotMain& s, intptr_t event, intptr_t p)
{
    switch (event) {
    case kSubjectDestroyed: {
        // Only the robot observer reports an end; the modifier notices are 8
        // and 9.
        const auto* record = reinterpret_cast<const ObserverRecord*>(p);
        // A record that is not this observer's is still taken as handled.
        if (!record || !s.robotObserver || record->observer != s.robotObserver.get())
            return true;
        s.robotObserver.reset();
        // The robot still stands as the player's while it tells of its end:
        // binding to it again would hear the same end forever.
        const Robot* robot = PlayerRobot();
        if (GlobalClient && GlobalClient->interface.viewMode != Interface::kViewNone && robot
            && robot != reinterpret_cast<const Entity*>(record->a))
            refreshRobotParams(s);
        return true;
    }
    // These robot, content and item modifier notices all call refresh.
    case kEntityChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
    case kItemModifierAdded:
    case kItemModifierRemoved:
        refreshRobotParams(s);
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t Menu_ParamsRobot(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // The last step is left null.
    static constexpr ParamsPanelSteps<MenuDataParamsRobotMain> kSteps{openRobotParams, refreshRobotParams,
                                                                      closeRobotParams, observedRobotParams, nullptr};
    return ParamsPanelWorker(kSteps, DlgWrk::MenuDataParamsRobotMainInstance, item, event, a, p);
}

void Menu_ParamsRobot_Animation(const char* first, const void* second)
{
    MenuDataParamsRobotMain* s = DlgWrk::MenuDataParamsRobotMainInstance;
    if (!s || !first)
        return;
    // "Begin" only re-checks the robot parameters button. "Close" hands second to CloseParamsPanel
    // as a string and needs the manager set on opening.
    if (std::strcmp(first, "Begin") == 0) {
        CheckRobotParamsButton();
    } else if (std::strcmp(first, "Close") == 0 && s->manager) {
        CloseParamsPanel(*s->manager, s->data, static_cast<const char*>(second));
    }
}
