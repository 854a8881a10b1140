/*
 * Lays out and queues one robot's overhead display. Update gathers the robot's situation and its
 * relation to the player's robot, lets RobotOverlayRules decide what shows, fills the labels, and
 * then places everything with Rules::Place against the screen point above the robot's head. It
 * also moves the robot's damage texts and fills one quad command per picture, each with a ready
 * flag. Build must follow Update, because it queues only what Update marked as laid out and ready.
 * Labels and the clan picture persist between frames and are remade only when their font set or
 * texture changes.
 */
#include "game/model/RobotOverlay.h"

#include "game/base/StringIds.h"
#include "game/model/EntityDisabled.h"
#include "game/model/PlayerContext.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/Nation.h"
#include "game/render3d/TextLabel.h"
#include "game/model/WorldContext.h"
#include "game/render3d/WorldOverlayDrawing.h"

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"

#include <algorithm>

namespace {

// Damage texts start this far above the top of the name row and then rise by their own offset.
constexpr float kDamageTextGap = 10.0f;

using Rules = RobotOverlayRules;

// How the robot stands to the player's robot; every relation is unknown
// without the player's robot or its nation's record.
struct Relation {
    // Set only once the player's robot and its nation record are found; the relation fields below
    // stay false or zero otherwise.
    bool known = false;
    bool isPlayersRobot = false;
    bool friendly = false;
    bool far = false;
    // 0 when the player's robot has no clan.
    int32_t playerClan = 0;
};

int32_t ClanOf(const Entity& entity)
{
    return static_cast<int32_t>(entity.GetParam(Robot::kParamClan));
}

Relation RelationTo(const Robot& robot)
{
    Relation relation;
    const Entity* player = GetPlayerRobot();
    // Set before the early returns, so this is valid even when no player robot exists.
    relation.isPlayersRobot = IsPlayerRobot(robot);
    if (!player || !player->IsA(Kind::kActive))
        return relation;
    const auto* own = static_cast<const Active*>(player);
    const Nation* nation = GetNation(own->GetNation());
    if (!nation)
        return relation;
    relation.known = true;
    // Friendly means the same nation, or a relation value of 2 in the player's nation record.
    relation.friendly = own->GetNation() == robot.GetNation() || nation->GetRelation(robot.GetNation()) == 2;
    // Far when either axis differs by more than Rules::kFarDistance.
    relation.far = Rules::IsFar(robot.GetPosition().x - own->GetPosition().x,
                                robot.GetPosition().y - own->GetPosition().y);
    relation.playerClan = ClanOf(*own);
    return relation;
}

ImageList* NationPicture(const Robot& robot)
{
    // Without a nation record there is no picture, and PlaceImage then reports nothing to draw.
    Nation* nation = GetNation(robot.GetNation());
    if (!nation)
        return nullptr;
    const ActiveVariables& variables = robot.GetVariables();
    // A leader value above 0 wins over government; otherwise the nation's plain image is used.
    switch (Rules::ChooseNationPicture(variables.GetValue(GetStringId(StringId::NationGov)),
                                       variables.GetValue(GetStringId(StringId::NationLeader)))) {
    case Rules::NationPicture::Leader:
        return nation->GetLeaderImage();
    case Rules::NationPicture::Government:
        return nation->GetGovImage();
    default:
        return nation->GetImage();
    }
}

std::string CountersOf(const Robot& robot)
{
    const ActiveVariables& variables = robot.GetVariables();
    static const char* const kLetterKeys[] = {"world_robot_counter_health", "world_robot_counter_speed",
                                              "world_robot_counter_armour", "world_robot_counter_shield",
                                              "world_robot_counter_hero_defence"};
    // The letters are localized on every call and filled in the order that CountersText pairs them
    // with the five values.
    Rules::CounterLetters letters;
    for (size_t i = 0; i < letters.size(); ++i)
        letters[i] = GetLocalizedText(kLetterKeys[i]);
    const auto value = [&](StringId id) { return variables.GetValue(GetStringId(id)); };
    return Rules::CountersText(letters, value(StringId::UseMaxUpgradeHealth), value(StringId::UseMaxUpgradeSpeed),
                               value(StringId::UseMaxUpgradeArmour), value(StringId::UseMaxUpgradeShield),
                               value(StringId::UseMaxUpgradeHeroDefence));
}

int NameColourIndex(Rules::NameColour colour)
{
    // Maps the rule's choice to an index into RenderSettings::relationColors; any other value
    // falls back to the pirate colour.
    switch (colour) {
    case Rules::NameColour::Monster: return RenderSettings::kMonster;
    case Rules::NameColour::InMyParty: return RenderSettings::kInMyParty;
    case Rules::NameColour::Ranger: return RenderSettings::kRanger;
    case Rules::NameColour::Clean: return RenderSettings::kClean;
    case Rules::NameColour::Criminal: return RenderSettings::kCriminal;
    default: return RenderSettings::kPirate;
    }
}

int ClanColourIndex(Rules::ClanColour colour)
{
    // Anything other than union or war uses the own-clan colour.
    switch (colour) {
    case Rules::ClanColour::InClanUnion: return RenderSettings::kInClanUnion;
    case Rules::ClanColour::InClanWar: return RenderSettings::kInClanWar;
    default: return RenderSettings::kInMyClan;
    }
}

} // namespace

RobotOverlay::RobotOverlay() = default;
RobotOverlay::~RobotOverlay() = default;

TextLabel& RobotOverlay::Label(std::unique_ptr<TextLabel>& label, std::string& madeWith, const std::string& fontSet)
{
    // The font set is fixed at creation, so a new font set replaces the whole label and its engine
    // objects.
    if (!label || madeWith != fontSet) {
        label = std::make_unique<TextLabel>();
        CreateFontSetLabel(*label, fontSet);
        madeWith = fontSet;
    }
    return *label;
}

void RobotOverlay::SetText(TextLabel& label, std::string& shown, const std::string& text)
{
    // Setting a text lays the label out again: only when it changed.
    if (shown == text && label.GetLabel())
        return;
    label.SetText(text);
    shown = text;
}

void RobotOverlay::SetColour(TextLabel& label, const SettingsColor& colour)
{
    // The four settings channels are passed in their stored order.
    label.SetColor(colour[0], colour[1], colour[2], colour[3]);
}

bool RobotOverlay::PlaceImage(ImageList* list, float x, float y, float width, float height,
                              engine::QuadCommand& command)
{
    // Returns false for a null list, for example a nation without a record, or an empty one, so
    // the caller's ready flag stays false.
    if (!list || list->Empty())
        return false;
    // The command keeps the placement: one list serves every robot.
    list->SetRect(x, y, width, height);
    // The result of Draw decides whether Build queues this command.
    return list->Draw(command);
}

void RobotOverlay::Update(Robot& robot, bool useMask)
{
    // Cleared first, so any early return leaves IsLaidOut false and Build queues nothing, not even
    // damage texts.
    _any = false;
    _layout = Rules::Layout();
    RenderSettings* settings = GetClientRenderSettings();
    if (!settings)
        return;

    const RobotPrototype* prototype = robot.GetRobotPrototype();
    const bool playerFlag = robot.HasPlayerFlag();
    const Relation relation = RelationTo(robot);
    const int32_t clanId = ClanOf(robot);
    std::string clanName;
    engine::Texture2D* clanTexture = nullptr;
    const ClanLookup& clans = GetClanLookup();
    // A clan counts only with a nonzero id and a describe callback that succeeds; the callback
    // also fills the name and texture.
    const bool hasClan = clanId != 0 && clans.describe && clans.describe(clanId, clanName, clanTexture);
    // War needs the player's robot and both clans nonzero; a missing isAtWar callback counts as
    // peace.
    const bool atWar = relation.known && hasClan && relation.playerClan != 0 && clans.isAtWar &&
                       clans.isAtWar(relation.playerClan, clanId);

    Rules::Situation situation;
    situation.contained = robot.IsContained();
    situation.stealth = robot.GetStealth();
    // Handle 0 never matches, so a robot without a handle is never under the mouse or selected.
    situation.underMouse = robot.GetHandle() != 0 && robot.GetHandle() == GetMarkedHandle();
    situation.selected = robot.GetHandle() != 0 && robot.GetHandle() == GetSelectedHandle();
    situation.showAllHeads = IsShowingAllHeads();
    situation.disabled = IsEntityDisabled(&robot);
    situation.hasRestoration = prototype && prototype->GetRestoreRequirements() != 0;
    situation.playerFlag = playerFlag;
    situation.isPlayersRobot = relation.isPlayersRobot;
    situation.hasPlayersRobot = relation.known;
    situation.atWar = atWar;
    situation.far = relation.far;
    Rules::Shown shown = Rules::Decide(situation);
    if (!shown.any)
        return;
    // With no clan, both clan elements go; with a clan but no texture, a requested picture becomes
    // the clan name.
    Rules::ApplyClan(shown, hasClan, clanTexture != nullptr);
    // A nation index outside the nation list has no picture to show.
    shown.nation = shown.nation && GetNation(robot.GetNation()) != nullptr;

    float x = 0.0f;
    float y = 0.0f;
    engine::Vec3 head = robot.GetRenderPosition();
    const ObjectPrototype* objectPrototype = robot.GetObjectPrototype();
    // The head point is the render position raised by half the prototype's height plus the bar
    // height setting; without a prototype only the setting applies.
    head.z += (objectPrototype ? objectPrototype->GetSize().z / 2.0f : 0.0f) + settings->healthBarHeight;
    // A point that does not project leaves the display unlaid for this frame.
    if (!ProjectToScreen(head, x, y))
        return;
    _any = true;

    Rules::LayoutInput in;
    in.shown = shown;
    in.anchorX = x;
    in.anchorY = y;
    in.barWidth = settings->healthBarW;
    in.barHeight = settings->healthBarH;
    // Player-flagged robots and monsters use different name font heights and, below, different
    // font sets.
    in.nameFontHeight = playerFlag ? settings->robotNameHeight : settings->monsterNameHeight;
    in.clanFontHeight = settings->clanNameHeight;

    if (shown.name) {
        _nameText = robot.GetDisplayName();
        // The status text is added only under the mouse and only for another player's robot.
        if (situation.underMouse && playerFlag && !robot.GetStatusText().empty() && !relation.isPlayersRobot)
            _nameText += " " + robot.GetStatusText();
        // A restorable wreck shows just the localized destroyed text, or its name followed by that
        // text when under the mouse.
        if (situation.disabled && situation.hasRestoration) {
            const std::string destroyed = GetLocalizedText("world_robot_destroyed");
            _nameText = situation.underMouse ? _nameText + " " + destroyed : destroyed;
        }
        TextLabel& label =
            Label(_name, _nameFont, playerFlag ? settings->robotNameFontSet : settings->monsterNameFontSet);
        SetText(label, _nameShown, _nameText);
        // The black outline is added once, only when the label has none.
        if (playerFlag && label.GetLabel() && label.GetLabel()->getOutlineSize() <= 0.0f)
            label.GetLabel()->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
        _nameColour = NameColourIndex(Rules::ChooseNameColour(playerFlag, robot.GetParty(), relation.friendly,
                                                               robot.GetCrimeStatus()));
        SetColour(label, settings->relationColors[static_cast<size_t>(_nameColour)]);
        const engine::Size size = label.GetSize();
        in.nameWidth = size.width;
        in.nameHeight = size.height;
        // The selection circle follows the robot's mark base parameter being above 0.
        in.circle = robot.GetBaseParam(Robot::kBaseParamMark) > 0.0;
    }
    // The text is empty when counters are not shown or when the values sum below 1, and then no
    // counters label is touched.
    _countersText = shown.counters ? CountersOf(robot) : std::string();
    if (!_countersText.empty()) {
        TextLabel& label = Label(_counters, _countersFont, settings->upgradeNameFontSet);
        SetText(label, _countersShown, _countersText);
        SetColour(label, settings->relationColors[RenderSettings::kUpgrade]);
        // A counters line without a label still takes no room.
        in.countersWidth = label.GetLabel() ? std::max(label.GetSize().width, 1.0f) : 0.0f;
    }
    if (shown.clanName) {
        _clanText = clanName;
        TextLabel& label = Label(_clan, _clanFont, settings->clanNameFontSet);
        SetText(label, _clanShown, _clanText);
        // hasClan requires a nonzero clan id, so a player without a clan (0) never counts as the
        // same clan.
        const bool sameClan = relation.playerClan == clanId;
        _clanColour = ClanColourIndex(Rules::ChooseClanColour(relation.known && relation.playerClan != 0, sameClan,
                                                               relation.friendly, atWar,
                                                               relation.known && relation.playerClan != 0 &&
                                                                   clans.isInUnion &&
                                                                   clans.isInUnion(relation.playerClan, clanId)));
        SetColour(label, settings->relationColors[static_cast<size_t>(_clanColour)]);
        in.clanWidth = label.GetSize().width;
        in.clanHeight = label.GetSize().height;
    }

    const int32_t state = robot.GetTimedStateKind();
    HudIndicatorStyle* style = nullptr;
    // Extraction and restoration share the extraction style and differ only in text; other states
    // clear the text and leave style null.
    if (state == Robot::kTeleportation) {
        style = &settings->teleportation;
        _timedText = GetLocalizedText("world_robot_head_state_teleportation");
    } else if (state == Robot::kExtraction || state == Robot::kRestoration) {
        style = &settings->extraction;
        _timedText = GetLocalizedText(state == Robot::kExtraction ? "world_robot_head_state_extract"
                                                                  : "world_robot_head_state_restore");
    } else {
        _timedText.clear();
    }
    if (style) {
        TextLabel& label = Label(_timed, _timedFont, style->fontSet);
        SetText(label, _timedShown, _timedText);
        SetColour(label, style->textColor);
        in.timed = true;
        in.timedStyle = {style->boxHeight, style->indicatorHeight, style->indicatorWidthUnits,
                         style->indicatorHeightUnits, style->textHeight};
        in.timedTextWidth = label.GetSize().width;
        in.timedTextHeight = label.GetSize().height;
    }

    // The client time lets an element keep showing through a short loss of its mask reservation;
    // without useMask every element counts as reserved.
    _layout = Rules::Place(in, _memory, useMask ? &settings->GetLabelMask() : nullptr, GetClientMilliseconds());
    const Rules::Layout& at = _layout;

    // A position is set only when the label exists and the layout kept it; hidden labels keep
    // their old position but Build skips them.
    if (_name && at.name)
        _name->SetPosition(at.nameAt.x, at.nameAt.y);
    if (_counters && at.counters)
        _counters->SetPosition(at.countersAt.x, at.countersAt.y);
    if (_clan && at.clanName)
        _clan->SetPosition(at.clanNameAt.x, at.clanNameAt.y);
    if (_timed && at.timed)
        _timed->SetPosition(at.textAt.x, at.textAt.y);
    for (const RobotDamageTexts::Entry& entry : robot.GetDamageTexts().GetEntries()) {
        const engine::Size size = entry.label->GetSize();
        // Each damage text is centred on the head point; with top at 200 and offset 5, it sits at
        // y 185.
        entry.label->SetPosition(x - size.width / 2.0f, at.top - kDamageTextGap - entry.offset);
    }

    const float barW = in.barWidth;
    const float barH = in.barHeight;
    // Every ready flag is cleared each update, so Build never draws a picture from an earlier
    // frame.
    _barBackgroundReady = _barFillReady = false;
    if (at.bar) {
        // Example: durability 45 of 100 gives 0.45, image 1, the middle fill, drawn at 45% of the
        // bar width.
        _barRatio = Rules::BarRatio(robot.GetDurability(), robot.ApplyModifiers(Active::kModMaxDurability, 0.0, 1));
        _barImage = Rules::BarImage(_barRatio);
        ImageList* fill = _barImage == 0 ? &settings->healthBarFull
                          : _barImage == 1 ? &settings->healthBarMiddle
                                           : &settings->healthBarSmall;
        // The background is filled through the settings into the robot's own command, beside the
        // fill placed below.
        _barBackgroundReady = settings->DrawImage(at.barAt.x, at.barAt.y, barW, barH, _barBackground);
        _barFillReady = PlaceImage(fill, at.barAt.x, at.barAt.y, barW * _barRatio, barH, _barFill);
    }
    _circleReady = at.circle && PlaceImage(&settings->robotNameCircle, at.circleAt.x, at.circleAt.y,
                                           Rules::kCircleSize, Rules::kCircleSize, _circle);
    _clanPictureReady = false;
    if (at.clanPicture) {
        // The sprite is rebuilt only when the texture pointer changes; the same pointer reuses the
        // existing picture.
        if (clanTexture != _clanTexture) {
            _clanPicture.Clear();
            _clanPicture.Append(engine::Sprite::createWithTexture(clanTexture));
            _clanTexture = clanTexture;
        }
        _clanPictureReady = PlaceImage(&_clanPicture, at.clanPictureAt.x, at.clanPictureAt.y, Rules::kPictureSize,
                                       Rules::kPictureSize, _clanPictureCommand);
    }
    _nationReady = at.nation && PlaceImage(NationPicture(robot), at.nationAt.x, at.nationAt.y, Rules::kPictureSize,
                                           Rules::kPictureSize, _nation);
    _boxReady = _indicatorBackgroundReady = _indicatorReady = false;
    if (at.timed && style) {
        const int32_t total = robot.GetTimedStateTotal();
        // Fraction done: total 200 with 50 ticks left gives 0.75; a total of 0 gives 0, and the
        // indicator stays hidden.
        const float done = total > 0 ? 1.0f - static_cast<float>(robot.GetTimedStateTicks()) / total : 0.0f;
        const float width = style->indicatorWidthUnits;
        const float height = style->indicatorHeightUnits;
        _boxReady = PlaceImage(&style->box, at.boxAt.x, at.boxAt.y, at.boxWidth, at.boxHeight, _box);
        _indicatorBackgroundReady = PlaceImage(&style->indicatorBackground, at.indicatorAt.x, at.indicatorAt.y, width,
                                               height, _indicatorBackground);
        // The indicator's width shrinks with the fraction, clamped to 0..1, over the same spot as
        // its background.
        _indicatorReady = done > 0.0f && PlaceImage(&style->indicator, at.indicatorAt.x, at.indicatorAt.y,
                                                    width * std::clamp(done, 0.0f, 1.0f), height, _indicator);
    }
}

void RobotOverlay::Build(const Robot& robot)
{
    // Queues labels in kLabelLayer and pictures in kImageLayer, using only what the last Update
    // laid out.
    if (!_any)
        return;
    const Rules::Layout& at = _layout;
    if (at.name && _name)
        DrawLabelInWorldLayer(kLabelLayer, *_name);
    if (at.clanName && _clan)
        DrawLabelInWorldLayer(kLabelLayer, *_clan);
    if (at.counters && _counters)
        DrawLabelInWorldLayer(kLabelLayer, *_counters);
    if (at.timed && _timed)
        DrawLabelInWorldLayer(kLabelLayer, *_timed);
    for (const RobotDamageTexts::Entry& entry : robot.GetDamageTexts().GetEntries())
        DrawLabelInWorldLayer(kLabelLayer, *entry.label);
    // Each picture's command is queued only if Update placed it this frame.
    for (auto [ready, command] : {std::pair{_clanPictureReady, &_clanPictureCommand},
                                  std::pair{_barBackgroundReady, &_barBackground}, std::pair{_barFillReady, &_barFill},
                                  std::pair{_circleReady, &_circle}, std::pair{_nationReady, &_nation},
                                  std::pair{_boxReady, &_box},
                                  std::pair{_indicatorBackgroundReady, &_indicatorBackground},
                                  std::pair{_indicatorReady, &_indicator}}) {
        if (ready)
            DrawQuadInWorldLayer(kImageLayer, *command);
    }
}
