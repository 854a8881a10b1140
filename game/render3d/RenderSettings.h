#pragma once

#include "game/render3d/ImageList.h"
#include "game/render3d/LabelMask.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ToolkitDialogs;
struct ChatMessage;

namespace tinyxml2 {
class XMLElement;
}

// Four floats 0..1 in the order the file writes them (alpha, red, green, blue).
using SettingsColor = std::array<float, 4>;

// The look of a HUD indicator (teleportation, extraction).
struct HudIndicatorStyle {
    float boxHeight = 0.0f;
    float indicatorHeight = 0.0f;
    // Whole units times the interface scale.
    float indicatorWidthUnits = 0.0f;
    float indicatorHeightUnits = 0.0f;
    float textHeight = 0.0f;
    std::string fontSet;
    SettingsColor textColor = {};
    ImageList box;
    ImageList indicator;
    ImageList indicatorBackground;
};

// A marker of the world map: its picture (coloured) and size.
struct MapMarkerStyle {
    ImageList image;
    int32_t width = 0;
    int32_t height = 0;
};

// A chat channel's title, info text, colour and background picture.
struct ChatChannelStyle {
    std::string title;
    std::string info;
    SettingsColor color = {};
    int32_t background = 0;
};

// One layer of the sky box: a texture (an entry of the Shaders list) and a
// colour 0..1.
struct SkyLayer {
    int32_t texture = 0;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

// The look of the 3D view's overlays, from "ClientRenderSettings.xml": head
// colours by relation, overhead names and bars, the HUD indicators, the map
// markers, the game panel's pictures, the chat's channels and name colours
// and the sky-box layers. Heights and sizes are multiplied by the interface
// scale. It also owns the label mask of the overlays. One per client.
class RenderSettings {
public:
    static constexpr const char* kFileName = "ClientRenderSettings.xml";

    enum Relation {
        kInMyParty,
        kInMyClan,
        kInClanUnion,
        kInClanWar,
        kRanger,
        kClean,
        kCriminal,
        kPirate,
        kMonster,
        kUpgrade,
        kRelationCount
    };
    enum MapMarker {
        kMarkerMonster,
        kMarkerPlayerRanger,
        kMarkerCity,
        kMarkerTeleport,
        kMarkerQuest,
        kMarkerScaner,
        kMarkerDeposit,
        kMarkerPlayerParty,
        kMarkerCityCrime,
        kMarkerPlayerClean,
        kMarkerPlayerCrime,
        kMarkerPlayerPirate,
        kMapMarkerCount
    };
    static constexpr int kChatChannels = 11;

    // Entries of the Shaders list for the game panel's pictures; "A" is the
    // "ShaderA" picture of an action.
    struct GameDataPictures {
        int32_t capacitySmall = 0;
        int32_t capacityMiddle = 0;
        int32_t capacityFull = 0;
        int32_t healthFull = 0;
        int32_t healthMiddle = 0;
        int32_t healthSmall = 0;
        int32_t ammunitionFull = 0;
        int32_t ammunitionMiddle = 0;
        int32_t ammunitionSmall = 0;
        int32_t normalAction = 0;
        int32_t cityActionA = 0;
        int32_t cityAction = 0;
        int32_t teleportActionA = 0;
        int32_t teleportAction = 0;
        int32_t depositActionA = 0;
        int32_t depositAction = 0;
        int32_t repairActionA = 0;
        int32_t repairAction = 0;
        int32_t upgradeActionA = 0;
        int32_t upgradeAction = 0;
    };

    RenderSettings() = default;
    ~RenderSettings() = default;

    RenderSettings(const RenderSettings&) = delete;
    RenderSettings& operator=(const RenderSettings&) = delete;

    // The dialog manager whose scale multiplies the heights and sizes; 1
    // without one.
    void SetDialogManager(const ToolkitDialogs* dialogManager) { _dialogManager = dialogManager; }

    // Reads the file and sizes the label mask to the 3D view. False when the
    // file does not load (everything keeps its default). An element the
    // file lacks leaves its settings as they were; the missing ones are
    // named in one log line.
    bool Load(const std::string& fileName = kFileName);

    LabelMask& GetLabelMask() { return _labelMask; }

    // The chat line of a message in text markup: the sender's name in the
    // colour of its "Names" key ("My", "Party", "Common"; "Private" with the
    // localised sent or received prefix), the separator "> " and the text
    // in the channel's colour, each colour popped at its end. Names and
    // texts go in as they are, never as formats.
    void FormatChatMessage(const ChatMessage& message, std::string& line) const;
    // The spare picture (entry 5 of the interface's Shaders list, loaded on
    // first use) placed in a window rectangle, filled into the command for
    // the caller to queue; false, the command untouched, without a picture.
    bool DrawImage(float x, float y, float width, float height, engine::QuadCommand& command);

    std::array<SettingsColor, kRelationCount> relationColors = {};

    float robotNameHeight = 0.0f;
    ImageList robotNameCircle;
    std::string robotNameFontSet;
    float clanNameHeight = 0.0f;
    std::string clanNameFontSet;
    float upgradeNameHeight = 0.0f;
    std::string upgradeNameFontSet;

    HudIndicatorStyle teleportation;
    HudIndicatorStyle extraction;

    float monsterNameHeight = 0.0f;
    std::string monsterNameFontSet;

    // "ProgressHP": how far above the head ("Height") and the bar's size
    // ("W", "H").
    float healthBarHeight = 0.0f;
    float healthBarW = 0.0f;
    float healthBarH = 0.0f;
    ImageList healthBarFull;
    ImageList healthBarMiddle;
    ImageList healthBarSmall;

    std::array<MapMarkerStyle, kMapMarkerCount> mapMarkers;

    GameDataPictures gameData;

    // Channel ids 1 to 11 at 0 to 10.
    std::array<ChatChannelStyle, kChatChannels> chatChannels;
    std::map<std::string, SettingsColor> chatNameColors;
    SettingsColor chatSeparatorColor = {};

    std::vector<SkyLayer> clearSkyLayers;
    std::vector<SkyLayer> anomalySkyLayers;

private:
    class Reader;

    LabelMask _labelMask;
    const ToolkitDialogs* _dialogManager = nullptr;
    ImageList _spareImage;
};
