/*
 * Holds the overhead display's pure rules. Decide turns a robot's situation into what may show,
 * and ApplyClan adjusts that for the clan data. The choosers map relations, crime status and
 * nation values to colours and pictures, and the bar and counters helpers turn numbers into fill
 * and text. Place then stacks the elements upward from the anchor: bar, name row (with counters,
 * circle, clan picture and nation beside it), clan name, and the timed box. Positions pass through
 * LayoutMemory to damp one-pixel jitter, and elements that are not marked always must win a
 * label-mask reservation.
 */
#include "game/model/RobotOverlayRules.h"

#include "game/render3d/LabelMask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

RobotOverlayRules::Shown RobotOverlayRules::Decide(const Situation& s)
{
    Shown shown;
    // A contained robot, or a stealthy one not under the mouse, shows nothing at all.
    if (s.contained || (s.stealth && !s.underMouse))
        return shown;
    shown.any = true;
    // An unrestorable wreck reports any but no element.
    if (s.disabled && !s.hasRestoration)
        return shown;

    // Relations to the player need the player's robot.
    const bool atWar = s.hasPlayersRobot && s.atWar;
    // Under the mouse everything shows and is exempt from the mask; counters show only for
    // player-flagged robots.
    if (s.underMouse) {
        shown.bar = shown.name = shown.clanName = shown.clanPicture = shown.nation = true;
        shown.counters = s.playerFlag;
        shown.always = shown.barAlways = true;
    } else if (s.selected) {
        shown.bar = shown.name = shown.clanName = shown.clanPicture = shown.nation = true;
        shown.barAlways = true;
    } else if (s.showAllHeads) {
        shown.name = shown.clanPicture = shown.nation = true;
        if (s.isPlayersRobot)
            shown.bar = shown.clanName = true;
        if (atWar)
            shown.clanName = true;
        if (!s.playerFlag && s.hasPlayersRobot && s.far)
            shown.name = shown.nation = false;
    } else if (atWar) {
        shown.name = shown.clanName = shown.clanPicture = shown.nation = true;
    }
    // A wreck that can be restored is named but shows no bar.
    if (s.disabled)
        shown.bar = false;
    return shown;
}

void RobotOverlayRules::ApplyClan(Shown& shown, bool hasClan, bool hasPicture)
{
    if (!hasClan) {
        shown.clanName = shown.clanPicture = false;
        return;
    }
    if (!hasPicture) {
        // Example: a picture was wanted but the clan has no texture, so the clan name shows
        // instead.
        shown.clanName = shown.clanName || shown.clanPicture;
        shown.clanPicture = false;
    }
}

RobotOverlayRules::NameColour RobotOverlayRules::ChooseNameColour(bool playerFlag, bool party, bool friendly,
                                                                  int32_t crimeStatus)
{
    // Precedence: monsters first, then party members, then unfriendly robots as pirates; only
    // friendly player robots use their crime status.
    if (!playerFlag)
        return NameColour::Monster;
    if (party)
        return NameColour::InMyParty;
    if (!friendly)
        return NameColour::Pirate;
    switch (crimeStatus) {
    case 0:
        return NameColour::Ranger;
    case 1:
        return NameColour::Clean;
    case 2:
        return NameColour::Criminal;
    default:
        return NameColour::Pirate;
    }
}

RobotOverlayRules::ClanColour RobotOverlayRules::ChooseClanColour(bool playerHasClan, bool sameClan, bool friendly,
                                                                  bool atWar, bool inUnion)
{
    if (!playerHasClan || sameClan)
        return ClanColour::InMyClan;
    // Friendly clans not at war get the union colour only when in union; everything else not
    // caught above is war.
    if (friendly && !atWar)
        return inUnion ? ClanColour::InClanUnion : ClanColour::InMyClan;
    return ClanColour::InClanWar;
}

RobotOverlayRules::NationPicture RobotOverlayRules::ChooseNationPicture(double government, double leader)
{
    if (leader > 0.0)
        return NationPicture::Leader;
    return government > 0.0 ? NationPicture::Government : NationPicture::Plain;
}

std::string RobotOverlayRules::CountersText(const CounterLetters& letters, int32_t health, int32_t speed, int32_t armour, int32_t shield,
                                            int32_t heroDefence)
{
    // Summed in 64 bits so large values cannot overflow; a total below 1 gives no text, even if
    // some values are positive.
    if (static_cast<int64_t>(health) + speed + armour + shield + heroDefence < 1)
        return {};
    struct Counter {
        const std::string& letter;
        int32_t value;
    };
    const Counter counters[] = {
        {letters[0], health}, {letters[1], speed}, {letters[2], armour}, {letters[3], shield}, {letters[4], heroDefence}};
    // The leading space separates the line from the name it follows; zero values are skipped, so
    // health 3 and armour 2 give a space, the health letter and 3, then the armour letter and 2.
    std::string text = " ";
    for (const Counter& counter : counters) {
        if (counter.value == 0)
            continue;
        char number[16];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(counter.value));
        text += counter.letter;
        text += number;
    }
    return text;
}

float RobotOverlayRules::BarRatio(double durability, double maximum)
{
    double ratio = maximum > 0.0 ? durability / maximum : 1.0;
    // The negated test also catches NaN; the floor keeps a sliver visible, so 1 of 100 gives 0.03.
    if (!(ratio >= 0.03))
        ratio = 0.03;
    if (ratio > 1.0)
        ratio = 1.0;
    return static_cast<float>(ratio);
}

int RobotOverlayRules::BarImage(float ratio)
{
    // Thresholds: 0.6 gives 0, 0.59 and 0.3 give 1, and 0.29 gives 2.
    if (ratio >= 0.6f)
        return 0;
    return ratio >= 0.3f ? 1 : 2;
}

float RobotOverlayRules::Stabilise(float last, float now)
{
    // A move of at most one pixel keeps the old value: from 100, 100.8 stays 100 and 101.5 is
    // taken.
    return std::fabs(now - last) > 1.0f ? now : last;
}

bool RobotOverlayRules::IsFar(float dx, float dy)
{
    // Either axis alone beyond kFarDistance counts as far.
    return std::fabs(dx) > kFarDistance || std::fabs(dy) > kFarDistance;
}

namespace {

// The running edges of what is shown so far.
struct Edges {
    float left;
    float right;

    void Widen(float x, float width)
    {
        left = std::min(left, x);
        right = std::max(right, x + width);
    }
};

RobotOverlayRules::Point StabilisePoint(RobotOverlayRules::Point& last, float x, float y)
{
    // Updates the memory in place, even when the element is later refused by the mask.
    last.x = RobotOverlayRules::Stabilise(last.x, x);
    last.y = RobotOverlayRules::Stabilise(last.y, y);
    return last;
}

// Whether an element that needs screen space is shown this frame.
bool Reserve(LabelMask* mask, bool always, float x, float y, float width, float height, int32_t& reservedAt,
             int32_t now)
{
    // Always-shown elements and maskless layouts never consult the mask.
    if (always || !mask)
        return true;
    LabelRect rect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width),
                   static_cast<int32_t>(height)};
    if (mask->TryReserve(rect)) {
        reservedAt = now;
        return true;
    }
    // After a failed reservation, an element that held one within the grace period stays shown;
    // otherwise it hides and forgets the time.
    if (reservedAt != 0 && now - reservedAt < RobotOverlayRules::kReservationGraceMs)
        return true;
    reservedAt = 0;
    return false;
}

} // namespace

RobotOverlayRules::Layout RobotOverlayRules::Place(const LayoutInput& in, LayoutMemory& memory, LabelMask* mask,
                                                   int32_t now)
{
    Layout out;
    const Shown& shown = in.shown;
    const float x0 = in.anchorX;
    const float y0 = in.anchorY;
    // Both edges start at the anchor's x and grow as elements are placed.
    Edges edges{x0, x0};

    // An element that reserves screen space: placed at (x, y), its
    // reservation offset from there; widens the edges when it shows.
    struct Reservation {
        float dx, dy, width, height;
    };
    const auto place = [&](Point& last, float x, float y, float width, bool always, Reservation reservation,
                           Reserved slot, Point& placedAt) {
        const Point at = StabilisePoint(last, x, y);
        if (!Reserve(mask, always, at.x + reservation.dx, at.y + reservation.dy, reservation.width,
                     reservation.height, memory.reservedAt[slot], now))
            return false;
        placedAt = at;
        edges.Widen(at.x, width);
        return true;
    };

    // The bar is centred on the anchor, with a reservation inset 2 pixels.
    if (shown.bar)
        out.bar = place(memory.bar, x0 - in.barWidth / 2.0f, y0, in.barWidth, shown.barAlways,
                        {2.0f, 2.0f, in.barWidth - 2.0f, in.barHeight - 2.0f}, kReserveBar, out.barAt);

    // Example: anchor y 300, bar 6 high and name font 14 give a name top of 280.
    const float nameTop = y0 - in.barHeight - in.nameFontHeight;
    if (shown.name) {
        out.name = place(memory.name, x0 - in.nameWidth / 2.0f, nameTop, in.nameWidth, shown.always,
                         {3.0f, 1.0f, in.nameWidth - 6.0f, in.nameHeight - 4.0f}, kReserveName, out.nameAt);
        // Counters follow the name's right edge on the same row, reserve no space and exist only
        // if the name was placed.
        if (out.name && shown.counters && in.countersWidth > 0.0f) {
            out.counters = true;
            out.countersAt = {out.nameAt.x + in.nameWidth, out.nameAt.y};
            edges.Widen(out.countersAt.x, in.countersWidth);
        }
        if (out.name && in.circle) {
            out.circle = true;
            // The circle goes at the current right edge, half a name height up, and adds 12 pixels
            // to the right edge.
            out.circleAt = {edges.right, out.nameAt.y - in.nameHeight / 2.0f};
            edges.right += 12.0f;
        }
    }
    // Every element placed above the name row, and the damage texts, measure from this top.
    out.top = out.name ? out.nameAt.y - in.nameHeight : nameTop;

    if (shown.clanName)
        out.clanName = place(memory.clanName, x0 - in.clanWidth / 2.0f, out.top - in.clanFontHeight, in.clanWidth,
                             shown.always, {2.0f, -2.0f, in.clanWidth - 2.0f, in.clanHeight - 2.0f}, kReserveClanName,
                             out.clanNameAt);
    if (shown.clanPicture) {
        out.clanPicture = true;
        // The clan picture needs no reservation; it goes 26 pixels left of the left edge reached
        // so far.
        out.clanPictureAt = StabilisePoint(memory.clanPicture, edges.left - 26.0f, out.top);
        edges.Widen(out.clanPictureAt.x, kPictureSize);
    }
    if (shown.nation)
        out.nation = place(memory.nation, edges.right + 2.0f, out.top, kPictureSize, shown.always,
                           {2.0f, 2.0f, 20.0f, 20.0f}, kReserveNation, out.nationAt);

    if (in.timed) {
        const TimedStyle& style = in.timedStyle;
        out.timed = true;
        // The box is 8 pixels wider than the wider of its text and indicator; the indicator sits
        // above the top and the text above the indicator.
        out.boxWidth = std::max(in.timedTextWidth, style.indicatorWidth) + 8.0f;
        out.boxHeight = style.textHeight + style.indicatorHeight + style.indicatorUnits + in.timedTextHeight;
        out.boxAt = StabilisePoint(memory.box, x0 - out.boxWidth / 2.0f, out.top - style.boxHeight - out.boxHeight);
        out.indicatorAt = StabilisePoint(memory.indicator, x0 - style.indicatorWidth / 2.0f,
                                         out.top - style.boxHeight - style.indicatorHeight - style.indicatorUnits);
        out.textAt = StabilisePoint(memory.text, x0 - in.timedTextWidth / 2.0f,
                                    out.indicatorAt.y - style.indicatorHeight - style.indicatorUnits
                                        - style.textHeight);
    }
    return out;
}
