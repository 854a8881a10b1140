#pragma once

#include "engine/2d/BlendProtocol.h"
#include "engine/2d/LabelEffect.h"
#include "engine/2d/LabelProtocol.h"
#include "engine/2d/Node.h"
#include "engine/2d/TTFConfig.h"
#include "engine/2d/TextHAlignment.h"
#include "engine/2d/TextVAlignment.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Types.h"
#include "engine/renderer/UniformTrianglesCommand.h"

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class EventListenerCustom;
class FontAtlas;
class Sprite;
class SpriteBatchNode;
class Texture2D;
struct FontDefinition;
struct FontLetterDefinition;

// The engine's text node. Its text comes from a TrueType font, a bitmap font
// or a character map (laid out letter by letter and drawn from the glyph
// pages of a shared FontAtlas, one batch per page), or from the system-font
// renderer (the whole string in one texture shown by an inner sprite).
// TrueType glyphs join the renderer's triangle batch, so labels of one
// font, colour and effect drawn one after another share a draw call. Every
// change only marks the label dirty; the layout is rebuilt on the next
// visit, content-size or bounding-box query. Main thread only.
class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class LabelType : int {
        TTF = 0,
        BMFONT = 1,
        CHARMAP = 2,
        STRING_TEXTURE = 3,
    };

    // Null when the font file does not exist or cannot be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize);
    // Stays a system-font label; its texture is made on first use.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    ~Label() override;

    // "<Label | Tag = %d, Label = >" followed by the text.
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    // Brings the layout up to date first.
    const Size& getContentSize() const override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    Rect getBoundingBox() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

    // Font set-up. A failure resets the label to an empty system-font label.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const;
    // imageOffset in pixels.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    virtual bool setCharMap(const std::string& plistFile);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    // Touching the system font turns any label into a system-font label.
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const;
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const;
    virtual void requestSystemFontRefresh();

    // Tints TrueType and system-font text; bitmap fonts and character maps
    // keep their own colours.
    virtual void setTextColor(const Color4B& color);
    // offset in points; the blur radius is accepted and ignored.
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    // outlineSize in pixels; a TrueType label gets an atlas of outlined glyphs.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType labels only; switches to a distance-field atlas.
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect(LabelEffect effect);
    virtual void disableEffect();

    // Rebuilds the layout or the system-font texture now.
    virtual void updateContent();
    // The letter's sprite, made on first request and kept as a child; null
    // for system-font labels, indices outside the text and letters without a
    // glyph. Moving it moves the glyph; hiding it does not.
    virtual Sprite* getLetter(int letterIndex);
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    // Takes over one cache reference of the atlas.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual bool alignText();
    virtual void updateShaderProgram();

    // LabelProtocol. Ill-formed UTF-8 is stored with U+FFFD in place of each
    // bad piece, so getString returns exactly what the label shows.
    void setString(const std::string& text) override;
    const std::string& getString() const override;

    // BlendProtocol.
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // The box the text is laid out in, points; 0 = fit the text. The width
    // is also the wrapping width.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }

    // Values outside the enumerations fall back to LEFT and TOP.
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelType getLabelType() const { return _currentLabelType; }
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    const Color4B& getTextColor() const { return _textColor; }
    // Lines of the last layout.
    int getStringNumLines() const { return _numberOfLines; }
    // UTF-16 units of the last layout.
    int getStringLength() const { return _lengthOfString; }
    // How far the pen travelled along the widest line, points: where a text
    // that goes on after this one on the same line begins. The content width
    // ends at the last letter's ink, so it leaves out blanks at the end.
    float getAdvanceWidth() const;

    // Shadow offset in pixels (points x content scale factor), zero without
    // a shadow; outline size in pixels, 0 without an outline.
    bool isShadowEnabled() const { return _shadowEnabled; }
    Size getShadowOffset() const { return _shadowEnabled ? _shadowOffset : Size::ZERO; }
    float getOutlineSize() const;

protected:
    struct LetterInfo {
        char16_t utf16Char = 0;
        bool valid = false;
        float positionX = 0.0f;
        float positionY = 0.0f;
        int atlasIndex = 0;
        int lineIndex = 0;
    };

    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP);

    void updateColor() override;

    void reset();
    // The atlas of a setCharMap variant; null resets the label.
    bool useCharMapAtlas(FontAtlas* atlas);
    // The system-font path.
    FontDefinition makeFontDefinition() const;
    void createSpriteForSystemFont(const FontDefinition& fontDefinition);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDefinition);

    // Layout.
    bool computeHorizontalKernings(const std::u16string& text);
    bool multilineTextWrapByWord();
    bool multilineTextWrapByChar();
    // numberOfLines, the desired height, the content size and the clipping band.
    void finishLineBreaking(int lineIndex, float longestLine, float highestY, float lowestY);
    int getFirstWordLen(const std::u16string& text, int startIndex, int textLen) const;
    void recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char16_t utf16Char);
    // The pen past the letter at letterIndex: the kerning against the next
    // letter, the letter's advance and the additional kerning.
    float penAfter(float penX, int letterIndex, const FontLetterDefinition& definition) const;
    void computeAlignmentOffset();
    void updateQuads();
    // Where a taken-out letter's sprite (anchored in its middle) stands.
    Vec2 letterCentre(const LetterInfo& info, const FontLetterDefinition& definition) const;
    void updateLabelLetters();

    // Drawing.
    void drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags);
    // A TrueType label's passes (shadow, then the text; an outline's text
    // twice), each one command per page.
    void addGlyphCommands(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void onDraw(const Mat4& transform, bool transformUpdated);
    void drawShadowWithoutBlur();
    void drawPages();
    void setProgramStateByName(const char* programName);
    void clearBatchNodes();

    void onPurgeFontAtlas(FontAtlas* atlas);
    void onResetFontAtlas(FontAtlas* atlas);

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    bool _contentDirty = false;
    std::u16string _utf16Text;
    std::string _utf8Text;
    int _numberOfLines = 0;

    std::string _bmFontPath;
    TTFConfig _fontConfig;
    float _outlineSize = 0.0f;

    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.0f;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowNode = nullptr;

    FontAtlas* _fontAtlas = nullptr;
    std::vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _lettersInfo;

    Rect _reusedRect;
    int _lengthOfString = 0;

    float _commonLineHeight = 0.0f;
    float _additionalKerning = 0.0f;
    std::unique_ptr<int[]> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0.0f;
    Size _labelDimensions;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;

    float _textDesiredHeight = 0.0f;
    float _advanceWidth = 0.0f;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0.0f;
    float _tailoringTopY = 0.0f;
    float _tailoringBottomY = 0.0f;

    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF{0.0f, 0.0f, 0.0f, 1.0f};
    Color4B _textColor{255, 255, 255, 255};
    Color4F _textColorF{1.0f, 1.0f, 1.0f, 1.0f};

    QuadCommand _quadCommand;
    // A TrueType label's commands, pass by pass and page by page, each in a
    // block of its own: more of them never move those the renderer already
    // holds this frame.
    std::vector<std::unique_ptr<UniformTrianglesCommand>> _glyphCommands;
    CustomCommand _customCommand;
    // What the custom command's callback draws with, from the last draw.
    Mat4 _drawTransform;
    bool _drawTransformUpdated = false;
    Mat4 _shadowTransform;
    GLint _uniformEffectColor = -1;
    GLint _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;

    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F;
    float _shadowBlurRadius = 0.0f;
    Color3B _shadowColor3B;
    uint8_t _shadowOpacity = 0;

    bool _blendFuncDirty = false;
    BlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    bool _insideBounds = true;
    bool _isOpacityModifyRGB = false;

    // Letters handed out by getLetter, by index; also children of the label.
    std::unordered_map<int, Sprite*> _letters;

    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;
};

} // namespace engine
