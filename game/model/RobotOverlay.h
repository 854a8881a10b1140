#pragma once

#include "game/model/RobotOverlayRules.h"
#include "game/render3d/ImageList.h"
#include "game/render3d/RenderSettings.h"

#include "engine/renderer/QuadCommand.h"

#include <memory>
#include <string>

namespace engine {
class Texture2D;
}
class Robot;
class TextLabel;

// The overhead display of one robot: its name, durability bar, clan name or
// picture, nation picture, counters line, timed-state bar and the places of
// its damage texts. Update lays them out in window pixels from the robot,
// the player's robot and the interface; Build queues what was laid out into
// the world's render layers.
class RobotOverlay {
public:
    // Labels above the pictures, so that the timed-state text sits on its
    // background.
    static constexpr int kImageLayer = 4;
    static constexpr int kLabelLayer = 5;

    RobotOverlay();
    ~RobotOverlay();

    RobotOverlay(const RobotOverlay&) = delete;
    RobotOverlay& operator=(const RobotOverlay&) = delete;

    // With useMask every element that is not always shown reserves its
    // rectangle in the render settings' label mask; without it each counts
    // as reserved.
    void Update(Robot& robot, bool useMask);
    void Build(const Robot& robot);

    // Whether anything was laid out, and where.
    bool IsLaidOut() const { return _any; }
    const RobotOverlayRules::Layout& GetLayout() const { return _layout; }
    const std::string& GetNameText() const { return _nameText; }
    const std::string& GetCountersText() const { return _countersText; }
    const std::string& GetClanText() const { return _clanText; }
    const std::string& GetTimedText() const { return _timedText; }
    // The durability bar's fill ratio (0.03..1) and its image (0 full, 1
    // middle, 2 small).
    float GetBarRatio() const { return _barRatio; }
    int GetBarImage() const { return _barImage; }
    // The relation colour of the name (RenderSettings::Relation).
    int GetNameColour() const { return _nameColour; }
    int GetClanColour() const { return _clanColour; }

private:
    // The label of the font set, made again when the font set changes.
    static TextLabel& Label(std::unique_ptr<TextLabel>& label, std::string& madeWith, const std::string& fontSet);
    static void SetText(TextLabel& label, std::string& shown, const std::string& text);
    static void SetColour(TextLabel& label, const SettingsColor& colour);
    // The list placed in the rectangle and filled into the robot's own
    // command; false without a picture.
    static bool PlaceImage(ImageList* list, float x, float y, float width, float height,
                           engine::QuadCommand& command);

    bool _any = false;
    RobotOverlayRules::Layout _layout;
    RobotOverlayRules::LayoutMemory _memory;

    std::unique_ptr<TextLabel> _name;
    std::unique_ptr<TextLabel> _counters;
    std::unique_ptr<TextLabel> _clan;
    std::unique_ptr<TextLabel> _timed;
    std::string _nameFont, _countersFont, _clanFont, _timedFont;
    std::string _nameText, _countersText, _clanText, _timedText;
    // The texts the labels hold.
    std::string _nameShown, _countersShown, _clanShown, _timedShown;
    int _nameColour = -1;
    int _clanColour = -1;

    float _barRatio = 1.0f;
    int _barImage = 0;
    // The clan's picture, kept while the clan's texture stays the same.
    ImageList _clanPicture;
    engine::Texture2D* _clanTexture = nullptr;

    // The commands of the pictures, filled by Update.
    engine::QuadCommand _barBackground;
    engine::QuadCommand _barFill;
    engine::QuadCommand _circle;
    engine::QuadCommand _clanPictureCommand;
    engine::QuadCommand _nation;
    engine::QuadCommand _box;
    engine::QuadCommand _indicatorBackground;
    engine::QuadCommand _indicator;
    bool _barBackgroundReady = false;
    bool _barFillReady = false;
    bool _circleReady = false;
    bool _clanPictureReady = false;
    bool _nationReady = false;
    bool _boxReady = false;
    bool _indicatorBackgroundReady = false;
    bool _indicatorReady = false;
};
