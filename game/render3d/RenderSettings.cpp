/*
 * Fills a RenderSettings from its XML file. Load opens the document, takes the interface scale
 * from the dialog manager (1 without one), and hands the root to a Reader. The Reader walks
 * RobotHead, MapView, GameData, ChatData and SkyBox in turn and writes straight into the settings'
 * public fields. An element that is absent leaves its fields as they were and is counted, so that
 * a single log line can report the gaps. After reading, Load sizes the label mask to the toolkit
 * viewport.
 */
#include "game/render3d/RenderSettings.h"

#include "game/base/XmlHelpers.h"
#include "game/render3d/ToolkitDialogs.h"
#include "game/render3d/ToolkitState.h"
#include "game/base/ToolkitStrings.h"

#include "engine/base/Log.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <string>

using tinyxml2::XMLElement;

namespace {

constexpr float kColorScale = 255.0f;
// The Shaders entry of the picture behind the overhead bars.
constexpr int32_t kSpareImageEntry = 5;

// A float cut to its whole part, as the settings' whole-unit sizes are.
float WholeUnits(float value)
{
    // NaN and values outside the int range give 0; otherwise the value is cut toward zero, so 3.7
    // gives 3 and -2.5 gives -2.
    if (!(value > static_cast<float>(INT_MIN) && value < static_cast<float>(INT_MAX)))
        return 0.0f;
    return static_cast<float>(static_cast<int32_t>(value));
}

uint8_t ColorByte(int32_t value)
{
    // Out-of-range channel values are pinned rather than wrapped: 300 gives 255 and -4 gives 0.
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

// Walks the file's elements; every element the settings name must be there,
// and the ones that are not are noted and skipped.
class RenderSettings::Reader {
public:
    Reader(RenderSettings& settings, float scale)
        : _settings(settings)
        , _scale(scale)
    {
    }

    // A null parent returns null without counting, so the children of a missing element are never
    // reported; only the missing parent is counted. Only the first missing name is kept.
    const XMLElement* Child(const XMLElement* parent, const char* name)
    {
        if (!parent)
            return nullptr;
        const XMLElement* child = parent->FirstChildElement(name);
        if (!child && _missingCount++ == 0)
            _firstMissing = name;
        return child;
    }

    void ReadAll(const XMLElement* root)
    {
        // Each section is looked up through Child, so a missing top-level section is counted once
        // and its reader returns at once.
        ReadRobotHead(Child(root, "RobotHead"));
        ReadMapView(Child(root, "MapView"));
        ReadGameData(Child(root, "GameData"));
        ReadChatData(Child(root, "ChatData"));
        ReadSkyBox(Child(root, "SkyBox"));
    }

    // One line at most, however many elements were missing.
    void LogMissing(const std::string& fileName) const
    {
        if (_missingCount > 0)
            engine::log("%s: %d settings elements are missing (the first: \"%s\"); they keep their defaults",
                        fileName.c_str(), _missingCount, _firstMissing.c_str());
    }

private:
    float Scaled(const XMLElement* element, const char* attribute) const
    {
        return ReadXmlAttributeFloat(element, attribute) * _scale;
    }
    float ScaledWhole(const XMLElement* element, const char* attribute) const
    {
        // The value is cut to whole units before scaling: H = 10.9 at scale 1.5 gives 10 * 1.5 =
        // 15.
        return WholeUnits(ReadXmlAttributeFloat(element, attribute)) * _scale;
    }
    static std::string Text(const XMLElement* element, const char* attribute)
    {
        const char* text = element->Attribute(attribute);
        // An absent attribute gives an empty string, which replaces whatever the field held
        // before.
        return text ? text : "";
    }
    static int32_t Int(const XMLElement* element, const char* attribute)
    {
        return ReadXmlAttributeInt(element, attribute);
    }
    // "ColorARGB": the numbers the attribute holds, each divided by 255;
    // the components it does not give (all, when it is absent) stay.
    static void ReadColor(const XMLElement* element, SettingsColor& color)
    {
        float values[4] = {};
        // Components are filled from the front: "255 128" sets alpha to 1.0 and red to about
        // 0.502, and leaves green and blue as they were.
        const size_t read = ParseFloats(element->Attribute("ColorARGB"), values, 4);
        for (size_t i = 0; i < read; ++i)
            color[i] = values[i] / kColorScale;
    }

    void ReadRobotHead(const XMLElement* head)
    {
        if (!head)
            return;
        // The names follow the Relation enum's order, so index i writes relationColors[i];
        // reordering either one alone mismatches the colours.
        static constexpr const char* kColorElements[kRelationCount] = {
            "ColorInMyParty", "ColorInMyClan", "ColorInClanUnion", "ColorInClanWar", "ColorRanger",
            "ColorClean",     "ColorCriminal", "ColorPirate",      "ColorMonster",   "ColorUpgrade",
        };
        for (int i = 0; i < kRelationCount; ++i) {
            if (const XMLElement* element = Child(head, kColorElements[i]))
                ReadColor(element, _settings.relationColors[static_cast<size_t>(i)]);
        }
        if (const XMLElement* name = Child(head, "Name")) {
            _settings.robotNameFontSet = Text(name, "FontSet");
            _settings.robotNameHeight = Scaled(name, "Height");
            // The circle picture is the Shaders entry named by ShaderIdCircle.
            _settings.robotNameCircle.LoadResource(Int(name, "ShaderIdCircle"));
        }
        ReadName(Child(head, "NameClan"), _settings.clanNameFontSet, _settings.clanNameHeight);
        ReadName(Child(head, "NameUpgrade"), _settings.upgradeNameFontSet, _settings.upgradeNameHeight);
        ReadName(Child(head, "NameMonster"), _settings.monsterNameFontSet, _settings.monsterNameHeight);
        if (const XMLElement* bar = Child(head, "ProgressHP")) {
            _settings.healthBarHeight = Scaled(bar, "Height");
            // H and W are cut to whole units before scaling; Height is scaled as it stands.
            _settings.healthBarH = ScaledWhole(bar, "H");
            _settings.healthBarW = ScaledWhole(bar, "W");
            _settings.healthBarFull.LoadResource(Int(bar, "ShaderIdFull"));
            _settings.healthBarMiddle.LoadResource(Int(bar, "ShaderIdMid"));
            _settings.healthBarSmall.LoadResource(Int(bar, "ShaderIdSmall"));
        }
        ReadIndicator(Child(head, "Teleportation"), _settings.teleportation);
        ReadIndicator(Child(head, "Extraction"), _settings.extraction);
    }

    void ReadName(const XMLElement* element, std::string& fontSet, float& height)
    {
        if (!element)
            return;
        fontSet = Text(element, "FontSet");
        height = Scaled(element, "Height");
    }

    void ReadIndicator(const XMLElement* element, HudIndicatorStyle& style)
    {
        if (!element)
            return;
        // Shader, Size and Text are each optional, and a missing one leaves that part of the style
        // unchanged.
        if (const XMLElement* shader = Child(element, "Shader")) {
            style.box.LoadResource(Int(shader, "Box"));
            style.indicator.LoadResource(Int(shader, "Indicator"));
            style.indicatorBackground.LoadResource(Int(shader, "IndicatorBackground"));
        }
        if (const XMLElement* size = Child(element, "Size")) {
            style.boxHeight = Scaled(size, "BoxHeight");
            style.textHeight = Scaled(size, "TextHeight");
            style.indicatorHeight = Scaled(size, "IndicatorHeight");
            style.indicatorHeightUnits = ScaledWhole(size, "IndicatorH");
            style.indicatorWidthUnits = ScaledWhole(size, "IndicatorW");
        }
        if (const XMLElement* text = Child(element, "Text")) {
            style.fontSet = Text(text, "FontSet");
            ReadColor(text, style.textColor);
        }
    }

    void ReadMapView(const XMLElement* mapView)
    {
        if (!mapView)
            return;
        static constexpr const char* kMarkers[kMapMarkerCount] = {
            "Monster", "PlayerRanger", "City",      "Teleport",    "Quest",       "Scaner",
            "Deposit", "PlayerParty",  "CityCrime", "PlayerClean", "PlayerCrime", "PlayerPirate",
        };
        for (int i = 0; i < kMapMarkerCount; ++i) {
            const XMLElement* element = Child(mapView, kMarkers[i]);
            if (!element)
                continue;
            MapMarkerStyle& marker = _settings.mapMarkers[static_cast<size_t>(i)];
            marker.image.LoadResource(Int(element, "Shader"));
            // Cut again after scaling, so the int field holds whole units: H = 7 at scale 1.5
            // gives 7 * 1.5 = 10.5, then 10.
            marker.height = static_cast<int32_t>(WholeUnits(ScaledWhole(element, "H")));
            marker.width = static_cast<int32_t>(WholeUnits(ScaledWhole(element, "W")));
            int32_t rgb[3] = {};
            // The colour applies only when at least one number is read; any components not given
            // stay 0, so "200" tints pure red.
            if (ParseInts(element->Attribute("ColorRGB"), rgb, 3) > 0)
                marker.image.SetColor(ColorByte(rgb[0]), ColorByte(rgb[1]), ColorByte(rgb[2]));
        }
    }

    void ReadGameData(const XMLElement* gameData)
    {
        if (!gameData)
            return;
        GameDataPictures& pictures = _settings.gameData;
        // ReadThree is reached only with a present element; its three attributes are then read
        // unconditionally.
        if (const XMLElement* capacity = Child(gameData, "IndicatorCapacity"))
            ReadThree(capacity, pictures.capacitySmall, pictures.capacityMiddle, pictures.capacityFull);
        if (const XMLElement* actions = Child(gameData, "ActionData")) {
            if (const XMLElement* normal = Child(actions, "Normal"))
                pictures.normalAction = Int(normal, "Shader");
            // A missing action element keeps both of its picture entries.
            ReadAction(Child(actions, "City"), pictures.cityActionA, pictures.cityAction);
            ReadAction(Child(actions, "Teleport"), pictures.teleportActionA, pictures.teleportAction);
            ReadAction(Child(actions, "Deposit"), pictures.depositActionA, pictures.depositAction);
            ReadAction(Child(actions, "Repair"), pictures.repairActionA, pictures.repairAction);
            ReadAction(Child(actions, "UpgradeRobot"), pictures.upgradeActionA, pictures.upgradeAction);
        }
        if (const XMLElement* weapons = Child(gameData, "IndicatorWeaponData")) {
            if (const XMLElement* health = Child(weapons, "Health"))
                ReadThree(health, pictures.healthSmall, pictures.healthMiddle, pictures.healthFull);
            if (const XMLElement* ammunition = Child(weapons, "Ammunition"))
                ReadThree(ammunition, pictures.ammunitionSmall, pictures.ammunitionMiddle, pictures.ammunitionFull);
        }
    }

    static void ReadThree(const XMLElement* element, int32_t& small, int32_t& middle, int32_t& full)
    {
        small = Int(element, "ShaderSmall");
        middle = Int(element, "ShaderMid");
        full = Int(element, "ShaderFull");
    }

    static void ReadAction(const XMLElement* element, int32_t& pictureA, int32_t& picture)
    {
        if (!element)
            return;
        pictureA = Int(element, "ShaderA");
        picture = Int(element, "Shader");
    }

    void ReadChatData(const XMLElement* chatData)
    {
        if (!chatData)
            return;
        if (const XMLElement* channels = Child(chatData, "Channels")) {
            // Channel children are walked directly rather than through Child, so having no Channel
            // element is not reported as missing.
            for (const XMLElement* channel = channels->FirstChildElement("Channel"); channel;
                 channel = channel->NextSiblingElement("Channel")) {
                const int32_t id = Int(channel, "Id");
                // Ids outside 1..11 name no record.
                if (id < 1 || id > kChatChannels)
                    continue;
                // Id 1 lands at index 0 and id 11 at index 10; a repeated id overwrites the
                // earlier channel in full.
                ChatChannelStyle& style = _settings.chatChannels[static_cast<size_t>(id - 1)];
                style.title = Text(channel, "Title");
                style.info = Text(channel, "Info");
                style.background = Int(channel, "ShaderBack");
                ReadColor(channel, style.color);
            }
        }
        if (const XMLElement* names = Child(chatData, "Names")) {
            // A name without a colour of its own takes the one before it.
            SettingsColor color = {};
            for (const XMLElement* name = names->FirstChildElement(); name; name = name->NextSiblingElement()) {
                ReadColor(name, color);
                // The element's tag name is the key, so a repeated tag replaces the earlier
                // colour.
                _settings.chatNameColors[name->Name()] = color;
            }
        }
        if (const XMLElement* separator = Child(chatData, "Separator"))
            ReadColor(separator, _settings.chatSeparatorColor);
    }

    void ReadSkyBox(const XMLElement* skyBox)
    {
        if (!skyBox)
            return;
        // Children other than Clear and Anomaly are skipped. Each kept child is appended, so the
        // lists grow with every Load rather than being replaced.
        for (const XMLElement* layer = skyBox->FirstChildElement(); layer; layer = layer->NextSiblingElement()) {
            const std::string kind = layer->Name();
            std::vector<SkyLayer>* layers = kind == "Clear"     ? &_settings.clearSkyLayers
                                            : kind == "Anomaly" ? &_settings.anomalySkyLayers
                                                                : nullptr;
            if (!layers)
                continue;
            SkyLayer& sky = layers->emplace_back();
            sky.texture = Int(layer, "texture");
            float rgb[3] = {};
            // Missing components stay 0, so a layer without ColorRGB is black.
            ParseFloats(layer->Attribute("ColorRGB"), rgb, 3);
            sky.red = rgb[0] / kColorScale;
            sky.green = rgb[1] / kColorScale;
            sky.blue = rgb[2] / kColorScale;
        }
    }

    RenderSettings& _settings;
    float _scale;
    // Counts every absent element looked up through Child, and only the first name is kept in
    // _firstMissing.
    int _missingCount = 0;
    std::string _firstMissing;
};

bool RenderSettings::Load(const std::string& fileName)
{
    tinyxml2::XMLDocument document;
    // Only a document that fails to load gives false; a file without the root element still
    // returns true after logging.
    if (!LoadXmlDocument(document, fileName))
        return false;
    Reader reader(*this, _dialogManager ? _dialogManager->GetScale() : 1.0f);
    const XMLElement* root = document.FirstChildElement("RenderSettings");
    if (root)
        reader.ReadAll(root);
    else
        engine::log("%s: no element \"RenderSettings\"; the render settings keep their defaults", fileName.c_str());
    reader.LogMissing(fileName);
    // Sized after reading, from the toolkit's current viewport, so Load must follow the toolkit's
    // start-up.
    _labelMask.Allocate(Toolkit().viewportWidth, Toolkit().viewportHeight);
    return true;
}

bool RenderSettings::DrawImage(float x, float y, float width, float height, engine::QuadCommand& command)
{
    // Loaded once, on the first draw; later calls only move the picture to the new rectangle.
    if (_spareImage.Empty())
        _spareImage.LoadResource(kSpareImageEntry);
    _spareImage.SetRect(x, y, width, height);
    return _spareImage.Draw(command);
}
