#pragma once

#include "engine/2d/AtlasNode.h"
#include "engine/2d/LabelProtocol.h"

#include <string>

namespace engine {

// A short text drawn from a character-map image: byte c of the text shows
// cell c - start character of the map, one quad per byte. The director's
// statistics are made of these.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // Autoreleased and not initialised: initWithString follows.
    static LabelAtlas* create();

    ~LabelAtlas() override;

    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);

    std::string getDescription() const override;
    void updateAtlasValues() override;
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

protected:
    LabelAtlas() = default;

    void updateColor() override;
    // The vertex colour of every cell: with premultiplied maps the colour as
    // set, times a cascading parent's colour, times the displayed opacity
    // once (the displayed colour already holds the node's own opacity).
    Color4B cellColor() const;

    std::string _string;
    uint8_t _mapStartChar = 0;
};

} // namespace engine
