#pragma once

#include <array>
#include <cstdint>
#include <string>

class LabelMask;

// The decisions of a robot's overhead display that need no drawing: which
// elements a robot shows, the counters line, the durability bar's fill and
// the 1-pixel stabilisation of drawn positions. Kept apart from the robot so
// that every rule can be checked on plain values.
class RobotOverlayRules {
public:
    // Distance in x and y beyond which a monster under the all-heads view
    // loses its name and nation picture.
    static constexpr float kFarDistance = 1700.0f;

    // What the caller knows about the robot and the viewer.
    struct Situation {
        bool contained = false;
        bool stealth = false;
        bool underMouse = false;
        bool selected = false;
        bool showAllHeads = false;
        // Deleted, durability below 1 or prototype flag 0x400.
        bool disabled = false;
        bool hasRestoration = false;
        // Prototype flag 0x200.
        bool playerFlag = false;
        bool isPlayersRobot = false;
        // Whether the player's robot is known; without it nothing that
        // depends on the relation to the player is shown.
        bool hasPlayersRobot = false;
        // Its clan is at war with the player's clan.
        bool atWar = false;
        // More than kFarDistance from the player's robot in x or y.
        bool far = false;
    };

    struct Shown {
        bool any = false;
        bool name = false;
        bool bar = false;
        bool clanName = false;
        bool clanPicture = false;
        bool nation = false;
        bool counters = false;
        // Shown without a reservation in the label mask.
        bool always = false;
        bool barAlways = false;
    };

    static Shown Decide(const Situation& situation);
    // The clan's parts: none without a clan; a clan without a picture shows
    // its name where the picture would stand.
    static void ApplyClan(Shown& shown, bool hasClan, bool hasPicture);

    enum class NameColour { Monster, InMyParty, Ranger, Clean, Criminal, Pirate };
    // crimeStatus: 0 ranger, 1 clean, 2 criminal, 3 pirate. Friendliness
    // that cannot be told (no player's robot or nation record) is false.
    static NameColour ChooseNameColour(bool playerFlag, bool party, bool friendly, int32_t crimeStatus);

    enum class ClanColour { InMyClan, InClanUnion, InClanWar };
    static ClanColour ChooseClanColour(bool playerHasClan, bool sameClan, bool friendly, bool atWar, bool inUnion);

    enum class NationPicture { Plain, Government, Leader };
    static NationPicture ChooseNationPicture(double government, double leader);

    // The letters of health, speed, armour, shield and hero defence, in the
    // player's language.
    using CounterLetters = std::array<std::string, 5>;
    // " H2S1" for health 2 and shield 1 (with the letters H and S), empty
    // when every counter is 0.
    static std::string CountersText(const CounterLetters& letters, int32_t health, int32_t speed, int32_t armour, int32_t shield,
                                    int32_t heroDefence);

    // The fill of the durability bar, 0.03..1 (1 for a maximum of 0 or less).
    static float BarRatio(double durability, double maximum);
    // 0 full image list (0.6 and more), 1 middle (0.3 to below 0.6), 2 small.
    static int BarImage(float ratio);

    // The coordinate to draw: the new one only when it moved by more than a
    // pixel from the last drawn one.
    static float Stabilise(float last, float now);

    // Whether the x and y distances exceed kFarDistance.
    static bool IsFar(float dx, float dy);

    // --- placement, in window pixels (x right, y down), by top-left corners

    // A failed reservation still shows an element this long after its last
    // successful one.
    static constexpr int32_t kReservationGraceMs = 2000;
    static constexpr float kPictureSize = 24.0f;
    static constexpr float kCircleSize = 16.0f;

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };

    // The sizes of the timed-state bar's style.
    struct TimedStyle {
        float boxHeight = 0.0f;
        float indicatorHeight = 0.0f;
        float indicatorWidth = 0.0f;
        float indicatorUnits = 0.0f;
        float textHeight = 0.0f;
    };

    struct LayoutInput {
        Shown shown;
        // The projected head.
        float anchorX = 0.0f;
        float anchorY = 0.0f;
        // "ProgressHP" W and H.
        float barWidth = 0.0f;
        float barHeight = 0.0f;
        // The "Name" (or "NameMonster") and "NameClan" heights.
        float nameFontHeight = 0.0f;
        float clanFontHeight = 0.0f;
        // Label sizes.
        float nameWidth = 0.0f;
        float nameHeight = 0.0f;
        // 0 without a counters line.
        float countersWidth = 0.0f;
        float clanWidth = 0.0f;
        float clanHeight = 0.0f;
        // Base parameter 16 above 0.
        bool circle = false;
        bool timed = false;
        TimedStyle timedStyle;
        float timedTextWidth = 0.0f;
        float timedTextHeight = 0.0f;
    };

    // The elements that reserve screen space, indices of the reservation
    // times.
    enum Reserved { kReserveBar, kReserveName, kReserveClanName, kReserveNation, kReserveCount };

    // What one robot's layout keeps from frame to frame.
    struct LayoutMemory {
        Point bar, name, clanName, clanPicture, nation, box, indicator, text;
        // Client milliseconds of the last successful reservation, 0 none.
        std::array<int32_t, kReserveCount> reservedAt{};
    };

    struct Layout {
        bool bar = false;
        bool name = false;
        bool counters = false;
        bool circle = false;
        bool clanName = false;
        bool clanPicture = false;
        bool nation = false;
        bool timed = false;
        Point barAt, nameAt, countersAt, circleAt, clanNameAt, clanPictureAt, nationAt, boxAt, indicatorAt, textAt;
        float boxWidth = 0.0f;
        float boxHeight = 0.0f;
        // The top line above the name, where the damage texts and pictures
        // start.
        float top = 0.0f;
    };

    // Places the shown elements, each reserved in the mask unless it is
    // always shown (a null mask reserves nothing and refuses nothing).
    static Layout Place(const LayoutInput& input, LayoutMemory& memory, LabelMask* mask, int32_t now);
};
