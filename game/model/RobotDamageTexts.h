#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class TextLabel;

// The floating numbers of a robot's recent durability changes: the newest
// first, at most ten, each rising a little faster every tick until it has
// risen past 50 pixels.
class RobotDamageTexts {
public:
    static constexpr size_t kMaxEntries = 10;
    static constexpr float kRiseLimit = 50.0f;

    struct Entry {
        std::unique_ptr<TextLabel> label;
        std::string text;
        // Red, green, blue.
        uint8_t colour[3] = {};
        // How far the entry has risen, in pixels.
        float offset = 0.0f;
    };

    RobotDamageTexts();
    ~RobotDamageTexts();

    // A new entry in front for the change: its value as "%+d" coloured by
    // its size, or on the first of April, for a monster destroyed, now and
    // then a joke in white.
    void Add(int32_t difference, bool destroyed, bool monster);
    // Every entry rises; the oldest goes once it is past the limit.
    void Tick();

    const std::deque<Entry>& GetEntries() const { return _entries; }
    size_t Size() const { return _entries.size(); }

private:
    std::deque<Entry> _entries;
};
