/*
 * Runs the options panel through Menu_Options: opening hooks the panel's named children to
 * handlers and loads the client's current settings into them, and ticks may refresh the ping line.
 * Handlers write straight into the client's settings and do nothing when there is no client. The
 * resolution's list position and the two levels live as plain integers in user pointers of their
 * display items, seeded at opening and changed only by the step buttons. Check buttons toggle a
 * boolean through a shared table, and the three progress controls map their 0..1 value into
 * settings.
 */
#include "game/client/Client.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogProgressControl.h"
#include "game/ui/DialogText.h"
#include "game/render3d/SoundPlayer.h"
#include "game/world/UpdatePacer.h"

#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"

#include "netkit/PeerInterface.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// The options panel ("Options"): every change goes into the client's
// settings at once and reaches the settings store when the program shuts
// down. Settings read only at start-up show "NeedRestart" when changed. The
// buttons and progress controls are direct children of "Panel"; the hooks
// find the panel again through the pressed item's parent, so the panel keeps
// no pointers of its own besides the user pointers of "Resolution",
// "Antialiasing" and "Anisotropying" (the resolution's row, the two levels).

namespace {

// One offered resolution: the code written to the settings and the label shown for it.
struct ResolutionRow {
    int32_t code;
    const char* text;
};

// The window creation's size codes the panel offers, in order.
constexpr std::array<ResolutionRow, 7> kResolutions = {{
    {4, "800x600"},
    {6, "1024x768"},
    {7, "1152x864"},
    {8, "1280x1024"},
    {9, "1280x720"},
    {10, "1600x1200"},
    {11, "1920x1080"},
}};
// The last list position, 6 for the seven rows.
constexpr intptr_t kLastResolution = static_cast<intptr_t>(kResolutions.size()) - 1;

// Antialiasing and anisotropy run 0, 1, 2, 4, 8, 16.
constexpr int32_t kMaxLevel = 16;
constexpr float kPercent = 100.0f;

// One pacer for the whole program, started over at each opening.
UpdatePacer& pingPacer()
{
    static UpdatePacer s_pacer;
    return s_pacer;
}

ClientSettings* settingsOptions()
{
    return GlobalClient ? &GlobalClient->settings : nullptr;
}

DialogItem* panelOfOptions(const DialogItem* item)
{
    // An item with no parent gives null, which the handlers below treat as nothing to do.
    return item->parentId != 0 ? item->manager->FindItem(item->parentId) : nullptr;
}

DialogItem* childOptions(const DialogItem* panel, std::string_view name)
{
    return panel ? panel->FindChild(std::string(name)) : nullptr;
}

intptr_t storedNumber(const DialogItem* item)
{
    // The number lives in the pointer's bits; no memory is allocated or owned.
    return item ? reinterpret_cast<intptr_t>(item->userPointer) : 0;
}

void storeNumber(DialogItem* item, intptr_t value)
{
    if (item)
        item->userPointer = reinterpret_cast<void*>(value);
}

void showNeedRestart(const DialogItem* panel)
{
    if (DialogItem* notice = childOptions(panel, "NeedRestart"))
        notice->flags |= DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
}

void showReadyText(DialogItem* item, const char* text)
{
    if (DialogText* label = item ? item->AsText() : nullptr) {
        label->SetReadyText(text);
        label->Relayout();
    }
}

void showLevel(DialogItem* item, int32_t level)
{
    if (DialogText* label = item ? item->AsText() : nullptr) {
        label->SetText("%dx", level);
        label->Relayout();
    }
}

void showChecked(DialogItem* item, bool on)
{
    if (DialogButton* button = item ? item->AsButton() : nullptr) {
        button->SetState(on ? DialogButton::kChecked : DialogButton::kNormal);
        button->Relayout();
    }
}

void showMoveType(const DialogItem* panel, bool speed)
{
    showChecked(childOptions(panel, "MoveTypeSpeed"), speed);
    showChecked(childOptions(panel, "MoveTypeControl"), !speed);
}

void showResolution(DialogItem* resolution, ClientSettings& stored)
{
    // A stored position outside 0..6 shows, and stores as a mode, the nearest end of the list.
    const intptr_t position = std::clamp<intptr_t>(storedNumber(resolution), 0, kLastResolution);
    showReadyText(resolution, kResolutions[static_cast<size_t>(position)].text);
    stored.resolutionMode = kResolutions[static_cast<size_t>(position)].code;
}

// One step of the resolution buttons, up or down, within the list.
void stepResolution(DialogItem* item, bool up)
{
    ClientSettings* stored = settingsOptions();
    const DialogItem* panel = panelOfOptions(item);
    DialogItem* resolution = childOptions(panel, "Resolution");
    // Without a client or a "Resolution" item nothing changes.
    if (!stored || !resolution)
        return;
    const intptr_t position = storedNumber(resolution);
    // At an end of the list the press neither moves nor shows the notice: up at position 6 stays
    // at 6, though the mode below is still written.
    if (up ? position < kLastResolution : position > 0) {
        storeNumber(resolution, position + (up ? 1 : -1));
        showNeedRestart(panel);
    }
    showResolution(resolution, *stored);
}

void OptionsResolutionInc(DialogItem* item, intptr_t)
{
    stepResolution(item, true);
}

void OptionsResolutionDec(DialogItem* item, intptr_t)
{
    stepResolution(item, false);
}

// One step of a level's button; the level as it is afterwards.
int32_t stepLevel(const DialogItem* panel, DialogItem* shown, bool up)
{
    // Example run upwards: 0, 1, 2, 4, 8, 16, then 16 stays; downwards 16, 8, 4, 2, 1, 0, then 0
    // stays. A level off that run, such as 3, doubles to 6 or halves to 1.
    int32_t level = static_cast<int32_t>(storedNumber(shown));
    if (up) {
        if (level < kMaxLevel) {
            // A negative level from a damaged store starts again at 1, so
            // that doubling never runs it down past the integer range.
            level = level <= 0 ? 1 : std::min(level * 2, kMaxLevel);
            showNeedRestart(panel);
        }
    } else if (level > 1) {
        level = std::max(level / 2, 1);
        showNeedRestart(panel);
    } else if (level == 1) {
        level = 0;
        showNeedRestart(panel);
    }
    // The level is stored and shown even when unchanged; only a change shows the notice.
    storeNumber(shown, level);
    showLevel(shown, level);
    return level;
}

void stepAntialiasing(DialogItem* item, bool up)
{
    const DialogItem* panel = panelOfOptions(item);
    DialogItem* shown = childOptions(panel, "Antialiasing");
    // The step's result reaches the settings only when both the client and the item exist.
    if (ClientSettings* stored = settingsOptions(); stored && shown)
        stored->antialiasingLevel = stepLevel(panel, shown, up);
}

void stepAnisotropy(DialogItem* item, bool up)
{
    const DialogItem* panel = panelOfOptions(item);
    DialogItem* shown = childOptions(panel, "Anisotropying");
    if (ClientSettings* stored = settingsOptions(); stored && shown)
        stored->anisotropyLevel = stepLevel(panel, shown, up);
}

void OptionsAntialiasingInc(DialogItem* item, intptr_t)
{
    stepAntialiasing(item, true);
}

void OptionsAntialiasingDec(DialogItem* item, intptr_t)
{
    stepAntialiasing(item, false);
}

void OptionsAnisotropyInc(DialogItem* item, intptr_t)
{
    stepAnisotropy(item, true);
}

void OptionsAnisotropyDec(DialogItem* item, intptr_t)
{
    stepAnisotropy(item, false);
}

// A check button's boolean, and whether a change acts only at the next start.
struct CheckSetting {
    const char* name;
    // A pointer to the boolean inside ClientSettings, so one handler serves every row.
    bool ClientSettings::*field;
    bool needsRestart;
};

constexpr std::array<CheckSetting, 8> kCheckSettings = {{
    {"WindowMode", &ClientSettings::fullScreen, true},
    {"DisableSound", &ClientSettings::disableSound, true},
    {"DisableColor", &ClientSettings::disableColor, false},
    {"DisableDetail", &ClientSettings::disableDetail, false},
    {"DisableEffect", &ClientSettings::disableEffect, false},
    {"DisableSnow", &ClientSettings::disableSnow, true},
    {"EnableDebug", &ClientSettings::enableDebug, true},
    {"VSync", &ClientSettings::vSync, false},
}};

void applyVSync(bool on)
{
    engine::Director* director = engine::Director::getInstance();
    // Only an engine::GLViewImpl view gets the new interval; any other view keeps the one it has.
    if (auto* view = dynamic_cast<engine::GLViewImpl*>(director->getOpenGLView()))
        view->setSwapInterval(on ? 1 : 0);
}

void OptionsCheckSetting(DialogItem* item, intptr_t)
{
    ClientSettings* stored = settingsOptions();
    if (!stored)
        return;
    for (const CheckSetting& setting : kCheckSettings) {
        // Rows are matched by the pressed item's exact name; a name not in the table changes
        // nothing.
        if (item->name != setting.name)
            continue;
        bool& value = stored->*setting.field;
        // The stored value is toggled rather than read from the button, so the button follows the
        // setting through showChecked.
        value = !value;
        showChecked(item, value);
        if (setting.needsRestart)
            showNeedRestart(panelOfOptions(item));
        // Of the rows only vSync takes effect at once, through the swap interval; the others are
        // only stored.
        if (setting.field == &ClientSettings::vSync)
            applyVSync(value);
        return;
    }
}

void setMoveType(DialogItem* item, bool speed)
{
    if (!GlobalClient)
        return;
    GlobalClient->interface.SetMoveType(speed);
    // The buttons show the move type read back from the settings after SetMoveType, not the one
    // asked for.
    showMoveType(panelOfOptions(item), GlobalClient->settings.moveType);
}

void OptionsMoveTypeControl(DialogItem* item, intptr_t)
{
    setMoveType(item, false);
}

void OptionsMoveTypeSpeed(DialogItem* item, intptr_t)
{
    setMoveType(item, true);
}

float controlValue(const DialogItem* item)
{
    // Anything but a progress control reads as 0.
    return item->GetType() == DialogItem::kKindProgressControl ? static_cast<const DialogProgressControl*>(item)->GetValue()
                                                               : 0.0f;
}

void OptionsSoundVolume(DialogItem* item, intptr_t)
{
    if (ClientSettings* stored = settingsOptions()) {
        // The 0..1 value becomes a whole percent by truncation: 0.375 gives 37.
        stored->soundVolume = static_cast<int32_t>(controlValue(item) * kPercent);
        SoundPlayer::GetInstance()->UpdateMusicVolume();
    }
}

void OptionsMusicVolume(DialogItem* item, intptr_t)
{
    if (ClientSettings* stored = settingsOptions()) {
        stored->musicVolume = static_cast<int32_t>(controlValue(item) * kPercent);
        SoundPlayer::GetInstance()->UpdateMusicVolume();
    }
}

void OptionsDistanceView(DialogItem* item, intptr_t)
{
    if (ClientSettings* stored = settingsOptions())
        stored->renderRange = controlValue(item);
}

struct Hooked {
    const char* name;
    uint32_t hookId;
    DialogHook hook;
};

// Each listed child gets its handler on the given hook; check buttons are hooked separately, from
// kCheckSettings.
constexpr std::array<Hooked, 11> kHooks = {{
    {"ResolutionInc", DialogButton::kHookClicked, OptionsResolutionInc},
    {"ResolutionDec", DialogButton::kHookClicked, OptionsResolutionDec},
    {"AntialiasingRangeInc", DialogButton::kHookClicked, OptionsAntialiasingInc},
    {"AntialiasingRangeDec", DialogButton::kHookClicked, OptionsAntialiasingDec},
    {"AnisotropyingRangeInc", DialogButton::kHookClicked, OptionsAnisotropyInc},
    {"AnisotropyingRangeDec", DialogButton::kHookClicked, OptionsAnisotropyDec},
    {"MoveTypeControl", DialogButton::kHookClicked, OptionsMoveTypeControl},
    {"MoveTypeSpeed", DialogButton::kHookClicked, OptionsMoveTypeSpeed},
    {"ControlSound", DialogProgressControl::kHookDragged, OptionsSoundVolume},
    {"ControlMusic", DialogProgressControl::kHookDragged, OptionsMusicVolume},
    {"ControlDistanceView", DialogProgressControl::kHookDragged, OptionsDistanceView},
}};

void setControl(DialogItem* item, float value)
{
    if (item && item->GetType() == DialogItem::kKindProgressControl)
        static_cast<DialogProgressControl*>(item)->SetValue(std::clamp(value, 0.0f, 1.0f));
}

size_t resolutionPosition(int32_t code)
{
    for (size_t position = 0; position < kResolutions.size(); ++position) {
        if (kResolutions[position].code == code)
            return position;
    }
    // An unknown code maps to position 0, so 800x600 is shown.
    return 0;
}

void OptionsOnOpen(DialogItem* root)
{
    pingPacer() = UpdatePacer();
    DialogItem* panel = root->FindChild("Panel");
    ClientSettings* stored = settingsOptions();
    // Without the panel or a client, nothing is hooked or shown.
    if (!panel || !stored)
        return;
    // Hooks are set again at every opening; children missing from the layout are skipped.
    for (const Hooked& hooked : kHooks) {
        if (DialogItem* item = panel->FindChild(hooked.name))
            item->SetHook(hooked.hookId, hooked.hook);
    }
    for (const CheckSetting& setting : kCheckSettings) {
        if (DialogItem* item = panel->FindChild(setting.name))
            item->SetHook(DialogButton::kHookClicked, OptionsCheckSetting);
    }

    setControl(panel->FindChild("ControlSound"), static_cast<float>(stored->soundVolume) / kPercent);
    setControl(panel->FindChild("ControlMusic"), static_cast<float>(stored->musicVolume) / kPercent);
    setControl(panel->FindChild("ControlDistanceView"), stored->renderRange);

    // The stored mode itself stays until a resolution button is pressed.
    if (DialogItem* resolution = panel->FindChild("Resolution")) {
        const size_t position = resolutionPosition(stored->resolutionMode);
        storeNumber(resolution, static_cast<intptr_t>(position));
        showReadyText(resolution, kResolutions[position].text);
    }
    if (DialogItem* shown = panel->FindChild("Antialiasing")) {
        // The levels go in as stored, with no check, so a value off the doubling run is shown as
        // it is.
        storeNumber(shown, stored->antialiasingLevel);
        showLevel(shown, stored->antialiasingLevel);
    }
    if (DialogItem* shown = panel->FindChild("Anisotropying")) {
        storeNumber(shown, stored->anisotropyLevel);
        showLevel(shown, stored->anisotropyLevel);
    }

    for (const CheckSetting& setting : kCheckSettings)
        showChecked(panel->FindChild(setting.name), stored->*setting.field);
    showMoveType(panel, stored->moveType);
}

void OptionsOnTick(DialogItem* root)
{
    if (!GlobalClient
        || !UpdatePacerTick(pingPacer(), 1, static_cast<uint32_t>(GlobalClient->GetClientTime())))
        return;
    DialogItem* panel = root->FindChild("Panel");
    DialogItem* item = panel ? panel->FindChild("Ping") : nullptr;
    DialogText* text = item ? item->AsText() : nullptr;
    if (!text)
        return;
    int32_t lastPing = 0;
    int32_t averagePing = 0;
    if (const netkit::PeerInterface* peer = GlobalClient->peer) {
        // Index 0 is taken as the server's connection.
        const netkit::SystemAddress server = peer->GetSystemAddressFromIndex(0);
        // The kit answers -1 while nothing is connected: no ping yet.
        lastPing = std::max(peer->GetLastPing(server), 0);
        averagePing = std::max(peer->GetAveragePing(server), 0);
    }
    // The localised "options_ping" format gets the last ping, the average ping and the current
    // frame rate, in that order.
    text->SetText(root->manager->GetLocalization().Get("options_ping"), lastPing, averagePing,
                  static_cast<double>(GlobalClient->frameRate.current));
    text->Relayout();
}

} // namespace

int32_t Menu_Options(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        OptionsOnOpen(item);
        break;
    case kEventTick:
        OptionsOnTick(item);
        break;
    case kEventTooltipQuery:
        // Answers a tooltip query with 0 instead of asking the default worker.
        return 0;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
