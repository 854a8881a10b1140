/*
 * Builds the floating labels for one robot's durability changes. Add picks a colour from the sign
 * and size of the change, or on the first of April, for a destroyed monster, sometimes a localized
 * joke in white. It pushes the label to the front of a bounded deque and lifts older entries clear
 * of it. Tick moves each entry up faster every tick and drops the oldest once it passes
 * kRiseLimit; the overlay reads the offsets to place the labels.
 */
#include "game/model/RobotDamageTexts.h"

#include "game/base/LocalDateTime.h"
#include "game/base/RandomRange.h"
#include "game/model/PlayerContext.h"
#include "game/render3d/TextLabel.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kJokes[] = {"world_robot_damage_joke_1", "world_robot_damage_joke_2", "world_robot_damage_joke_3",
                                  "world_robot_damage_joke_4", "world_robot_damage_joke_5", "world_robot_damage_joke_6"};
constexpr int kJokeChance = 51;
constexpr int kJokeRandomMax = 32767;
constexpr int32_t kHeavyDamage = -1000;

bool IsFirstOfApril()
{
    const LocalDateTime now = GetLocalDateTime();
    return now.month == 4 && now.day == 1;
}

void SetColour(RobotDamageTexts::Entry& entry, uint8_t red, uint8_t green, uint8_t blue)
{
    entry.colour[0] = red;
    entry.colour[1] = green;
    entry.colour[2] = blue;
}

} // namespace

RobotDamageTexts::RobotDamageTexts() = default;
RobotDamageTexts::~RobotDamageTexts() = default;

void RobotDamageTexts::Add(int32_t difference, bool destroyed, bool monster)
{
    Entry entry;
    entry.label = std::make_unique<TextLabel>();
    CreateFontSetLabel(*entry.label, "small");
    // Colour by size: 0 or more is green, down to -1000 light red, below that full red; so -1000
    // is light red and -1001 full red.
    if (difference >= 0)
        SetColour(entry, 100, 250, 100);
    else if (difference >= kHeavyDamage)
        SetColour(entry, 255, 150, 150);
    else
        SetColour(entry, 255, 0, 0);
    bool joke = false;
    if (difference < 0 && destroyed && monster && IsFirstOfApril() && RandomRange(0, 100) >= kJokeChance) {
        // Scales the draw to a joke index: a draw of 16384 gives 3, and 32767 gives 6, clamped to
        // 5.
        const int index = std::min(RandomDraw() * 6 / kJokeRandomMax, 5);
        entry.text = GetLocalizedText(kJokes[index]);
        SetColour(entry, 255, 255, 255);
        joke = true;
    }
    if (!joke) {
        char text[16];
        std::snprintf(text, sizeof(text), "%+d", difference);
        entry.text = text;
    }
    entry.label->SetText(entry.text);
    entry.label->SetColor(1.0f, entry.colour[0] / 255.0f, entry.colour[1] / 255.0f, entry.colour[2] / 255.0f);
    const float height = entry.label->GetSize().height;
    _entries.push_front(std::move(entry));
    if (_entries.size() > kMaxEntries)
        _entries.pop_back();
    // A tall new text pushes the older ones up so that they do not overlap.
    if (_entries.size() > 1) {
        // The new entry sits at offset 0, so the gap is how far the previous newest has risen; at
        // offset 4 with a label 14 high, every older entry moves up by 10.
        const float gap = _entries[1].offset - _entries[0].offset;
        if (height > gap) {
            for (size_t i = 1; i < _entries.size(); ++i)
                _entries[i].offset += height - gap;
        }
    }
}

void RobotDamageTexts::Tick()
{
    for (Entry& entry : _entries)
        entry.offset += entry.offset / 25.0f + 1.0f;
    // Only the back, the oldest and highest, is checked, so at most one entry leaves per tick.
    if (!_entries.empty() && _entries.back().offset > kRiseLimit)
        _entries.pop_back();
}
