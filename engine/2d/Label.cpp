/*
 * Draws a text node in one of two ways: as a single texture rendered from the string with a system
 * font, or as glyph quads taken from a shared font atlas (TrueType, bitmap font or character map).
 * Setters only record state and raise _contentDirty or _systemFontDirty. visit, getContentSize and
 * getLetter then run updateContent lazily. On the atlas path that runs kerning and alignText:
 * letter definitions, one retained batch node per atlas page, line wrapping into _lettersInfo,
 * alignment offsets, quads, letter sprites and colour, in that order. draw then issues a quad
 * command, per-pass glyph commands or a custom command, depending on label type and effect. Two
 * event listeners drop and rebuild the atlas when the cache purges and resets it.
 */
#include "engine/2d/Label.h"

#include "engine/2d/Camera.h"
#include "engine/2d/ContentScale.h"
#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/Font.h"
#include "engine/2d/LabelLetter.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FontDefinition.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadLayout.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>

namespace engine {

namespace {

// Ends a line in both wrap passes. It gets only a placeholder entry in _lettersInfo, never a quad.
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
// The next letter does not move the pen (the text field's cursor).
constexpr char16_t kNoAdvance = 8;

// Passes through the three named values and maps anything else to LEFT. Enum values cast from
// out-of-range integers therefore never reach the switch in computeAlignmentOffset, which has no
// default.
TextHAlignment validHAlignment(TextHAlignment alignment)
{
    switch (alignment) {
    case TextHAlignment::LEFT:
    case TextHAlignment::CENTER:
    case TextHAlignment::RIGHT:
        return alignment;
    }
    return TextHAlignment::LEFT;
}

// Same guard for vertical alignment; anything unnamed becomes TOP.
TextVAlignment validVAlignment(TextVAlignment alignment)
{
    switch (alignment) {
    case TextVAlignment::TOP:
    case TextVAlignment::CENTER:
    case TextVAlignment::BOTTOM:
        return alignment;
    }
    return TextVAlignment::TOP;
}

// Scales each 0..1 channel to 0..255 by truncation; for example, 0.5 becomes 127, not 128. Alpha
// is dropped.
Color3B toColor3B(const Color4F& color)
{
    return Color3B(static_cast<uint8_t>(color.r * 255), static_cast<uint8_t>(color.g * 255),
                   static_cast<uint8_t>(color.b * 255));
}

// Exact float comparison of all four channels, used by enableOutline to decide whether anything
// changed.
bool sameColor(const Color4F& left, const Color4F& right)
{
    return left.r == right.r && left.g == right.g && left.b == right.b && left.a == right.a;
}

} // namespace

// Creation

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // With no font atlas, updateContent takes the system-font branch. Nothing is rendered here;
    // the setters only mark the label dirty until the first visit or getContentSize.
    auto* label = new Label(hAlignment, vAlignment);
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

// Returns null when the file is missing or no atlas can be built. The size is truncated to an int,
// so 12.7 asks for a 12-pixel font.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize)
{
    auto* label = new Label(TextHAlignment::LEFT, TextVAlignment::TOP);
    if (!FileUtils::getInstance()->isFileExist(fontFilePath)
        || !label->setTTFConfig(TTFConfig(fontFilePath, static_cast<int>(fontSize), GlyphCollection::DYNAMIC))) {
        // The destructor removes the two listeners the constructor registered, so deleting here
        // leaves none behind.
        delete label;
        return nullptr;
    }
    // Zero width and height mean the box follows the text: finishLineBreaking then takes the
    // longest line and the stacked line heights.
    label->setDimensions(0.0f, 0.0f);
    label->setString(text);
    label->autorelease();
    return label;
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // Centre anchor, set before reset. reset also forces LEFT/TOP alignment, which is why the
    // validated alignments are assigned after it.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    _hAlignment = validHAlignment(hAlignment);
    _vAlignment = validVAlignment(vAlignment);

    // The lambda captures this, so the listener must be removed before the label is freed; the
    // destructor does that. The event's user data is taken to be the atlas concerned.
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
        onPurgeFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    // Kept by the label too: the director's reset drops every listener while
    // pooled labels may still be alive, and the destructor removes them.
    _purgeTextureListener->retain();
    // Purge and reset are separate events with separate listeners. onResetFontAtlas depends on
    // onPurgeFontAtlas having left _fontAtlas pointing at the old atlas.
    _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
    _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
        onResetFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    _resetTextureListener->retain();
    _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
}

// Tears down in the order reset uses: letters and batch nodes go before the atlas reference is
// handed back to the cache.
Label::~Label()
{
    _horizontalKernings.reset();
    if (_fontAtlas) {
        // Node's version is called directly; _letters is cleared on the next line by hand.
        Node::removeAllChildrenWithCleanup(true);
        _letters.clear();
        clearBatchNodes();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    // Removal first, then release, balancing the retain each listener got in the constructor.
    _eventDispatcher->removeEventListener(_purgeTextureListener);
    _eventDispatcher->removeEventListener(_resetTextureListener);
    safeRelease(_purgeTextureListener);
    safeRelease(_resetTextureListener);
    safeRelease(_textSprite);
    safeRelease(_shadowNode);
}

// Puts every field back to its default and returns any atlas reference to the cache. A failed font
// set-up calls this too, so a failure also wipes the text, box and colours.
void Label::reset()
{
    safeRelease(_textSprite);
    safeRelease(_shadowNode);
    // The Label override, which also clears _letters, so letter sprites never outlive their map
    // entries.
    removeAllChildrenWithCleanup(true);

    _letters.clear();
    clearBatchNodes();
    _lettersInfo.clear();
    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf16Text.clear();
    _utf8Text.clear();
    _fontConfig = TTFConfig();
    _outlineSize = 0.0f;
    _bmFontPath.clear();
    _systemFontDirty = false;
    // Default system font used when nothing else is set: Helvetica at 12 points.
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;

    _horizontalKernings.reset();
    _additionalKerning = 0.0f;
    _commonLineHeight = 0.0f;
    _maxLineWidth = 0.0f;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0.0f;
    _labelHeight = 0.0f;
    _lineBreakWithoutSpaces = false;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;

    _effectColorF = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    // setColor is called as well as setting the fields, so the node's real and displayed colour
    // agree with _textColor.
    setColor(Color3B::WHITE);

    // Blend function for premultiplied alpha. alignText later overwrites it with each new batch's
    // own function.
    _blendFunc = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    _useDistanceField = false;
    _useA8Shader = false;
    _shadowDirty = false;
    _shadowEnabled = false;
    _shadowBlurRadius = 0.0f;
    _blendFuncDirty = false;
    // Assumed visible until draw runs its first visibility check.
    _insideBounds = true;
    _isOpacityModifyRGB = false;
}

// Releases the retained batch nodes and empties the list. Called before an atlas goes away,
// because each batch belongs to one page of that atlas.
void Label::clearBatchNodes()
{
    // Letters handed out point into the batches' atlases; the next layout
    // points them at the new ones.
    for (const auto& [index, letter] : _letters)
        letter->setTextureAtlas(nullptr);
    // Balances the retain made in alignText when each batch was created.
    for (SpriteBatchNode* batch : _batchNodes)
        batch->release();
    _batchNodes.clear();
}

// Font set-up

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    // Each successful get from the cache must later be matched by releaseFontAtlas. setFontAtlas
    // and reset are where that happens.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&ttfConfig);
    if (!atlas) {
        // On failure the whole label goes back to its defaults, text included, and false is
        // returned.
        reset();
        return false;
    }
    // Clearing the flag keeps updateContent from throwing away the atlas just installed.
    _systemFontDirty = false;
    _currentLabelType = LabelType::TTF;
    // TrueType atlases always use the A8 shader flag. When the cache hands back the atlas already
    // in use, setFontAtlas only drops the extra reference.
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    // An outline needs the plain, non-distance-field atlas. The effect becomes OUTLINE and the
    // shader is chosen afterwards, because setFontAtlas skips that step for TTF.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    return true;
}

const TTFConfig& Label::getTTFConfig() const
{
    return _fontConfig;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset)
{
    // Same failure rule as setTTFConfig: no atlas resets the label and returns false.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        reset();
        return false;
    }
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile)
{
    // The three overloads differ only in how the cache builds the character map; useCharMapAtlas
    // handles success and failure for all of them.
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile));
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

// A null atlas resets the label; otherwise the label type switches to CHARMAP and the atlas is
// installed.
bool Label::useCharMapAtlas(FontAtlas* atlas)
{
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

void Label::setSystemFontName(const std::string& systemFont)
{
    // Only a real change raises _systemFontDirty. That flag makes updateContent drop any font
    // atlas, so naming a system font turns a TTF, bitmap or charmap label into a system-font one.
    if (systemFont != _systemFont) {
        _systemFont = systemFont;
        _systemFontDirty = true;
    }
}

const std::string& Label::getSystemFontName() const
{
    return _systemFont;
}

void Label::setSystemFontSize(float fontSize)
{
    // Same rule as the name: an unchanged size leaves the label clean, a new one switches it to
    // the system-font path.
    if (_systemFontSize != fontSize) {
        _systemFontSize = fontSize;
        _systemFontDirty = true;
    }
}

float Label::getSystemFontSize() const
{
    return _systemFontSize;
}

void Label::requestSystemFontRefresh()
{
    // Forces the system-font rebuild without changing name or size; any atlas is dropped as well.
    _systemFontDirty = true;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    // The cache handed out one more reference to the atlas already in use. That reference is
    // released and all other state, including the shader flags, stays as it is.
    if (atlas && atlas == _fontAtlas) {
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    // Batches of the old atlas point into its pages, so they go before the atlas reference is
    // released.
    if (_fontAtlas) {
        clearBatchNodes();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _fontAtlas = atlas;
    // A null atlas leaves _commonLineHeight unchanged and does not mark the content dirty.
    if (_fontAtlas) {
        _commonLineHeight = _fontAtlas->getCommonLineHeight();
        _contentDirty = true;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;

    // Bitmap and charmap labels reset their effect and pick a shader here. TTF callers do that
    // themselves once the outline is known.
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition)
{
    // Writes the fields directly, bypassing setSystemFontName and setSystemFontSize, so
    // _systemFontDirty is not raised. Only setDimensions and setTextColor may mark the content
    // dirty.
    _systemFont = textDefinition.fontName;
    _systemFontSize = static_cast<float>(textDefinition.fontSize);
    _hAlignment = validHAlignment(textDefinition.alignment);
    _vAlignment = validVAlignment(textDefinition.vertAlignment);
    setDimensions(textDefinition.dimensions.width, textDefinition.dimensions.height);
    setTextColor(Color4B(textDefinition.fontFillColor, textDefinition.fontAlpha));
    _outlineSize = 0.0f;
    if (textDefinition.shadow.shadowEnabled) {
        // The shadow is black, with its alpha from the opacity; for example, 0.5 gives 127. The
        // blur is converted but enableShadow ignores it.
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(textDefinition.shadow.shadowOpacity * 255)),
                     textDefinition.shadow.shadowOffset, static_cast<int>(textDefinition.shadow.shadowBlur));
    }
}

// Text, box and colour

void Label::setString(const std::string& text)
{
    // Ill-formed pieces become U+FFFD here, so the stored text always
    // converts and what is shown is what getString returns.
    std::string utf8 = StringUtils::replaceInvalidUtf8(text);
    // Text identical after repair leaves the label clean and skips the UTF-16 conversion.
    if (utf8 == _utf8Text)
        return;
    _utf8Text = std::move(utf8);
    _contentDirty = true;
    std::u16string utf16;
    // The UTF-16 copy, which layout walks, is only replaced when conversion succeeds.
    if (StringUtils::UTF8ToUTF16(_utf8Text, utf16))
        _utf16Text = std::move(utf16);
}

const std::string& Label::getString() const
{
    return _utf8Text;
}

void Label::setDimensions(float width, float height)
{
    if (width == _labelWidth && height == _labelHeight)
        return;
    // The width also becomes the wrap limit. A positive width makes alignText wrap; zero leaves
    // lines unbroken except at line feeds.
    _labelWidth = _labelDimensions.width = _maxLineWidth = width;
    _labelHeight = _labelDimensions.height = height;
    _contentDirty = true;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // Validated before the comparison, so an invalid value that maps onto the current alignment
    // does not mark the content dirty.
    hAlignment = validHAlignment(hAlignment);
    vAlignment = validVAlignment(vAlignment);
    if (hAlignment == _hAlignment && vAlignment == _vAlignment)
        return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setTextColor(const Color4B& color)
{
    // Only the system-font texture has the colour baked in. Atlas labels pass _textColorF to the
    // shader per draw, so they need no new layout.
    if (_currentLabelType == LabelType::STRING_TEXTURE && !(_textColor == color))
        _contentDirty = true;
    _textColor = color;
    _textColorF = Color4F(color);
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    // Raising _blendFuncDirty makes later system-font sprites take this function too. Sprites that
    // already exist are updated at once.
    _blendFunc = blendFunc;
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode)
            _shadowNode->setBlendFunc(blendFunc);
    }
}

float Label::getOutlineSize() const
{
    // Outside the OUTLINE effect the size reads as zero. TTF labels report the atlas's outline;
    // others report _outlineSize, never below zero.
    if (_currLabelEffect != LabelEffect::OUTLINE)
        return 0.0f;
    if (_currentLabelType == LabelType::TTF)
        return static_cast<float>(_fontConfig.outlineSize);
    return std::max(_outlineSize, 0.0f);
}

// Effects

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int)
{
    _shadowDirty = true;
    _shadowEnabled = true;
    // The offset is stored in scaled units; for example, (2, -2) at a content scale of 2 becomes
    // (4, -4).
    const float scale = contentScaleFactor();
    _shadowOffset = Size(offset.width * scale, offset.height * scale);
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;

    // Rebuilds the shadow sprite at once only when a clean system-font sprite exists. Otherwise
    // the next updateContent builds it.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition definition = makeFontDefinition();
        if (_shadowNode) {
            // _shadowColor4F still holds the previous colour here. A new colour needs a new shadow
            // texture; the same colour only moves the existing sprite.
            if (shadowColor != _shadowColor4F) {
                safeRelease(_shadowNode);
                createShadowSpriteForSystemFont(definition);
            } else {
                _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
            }
        } else {
            createShadowSpriteForSystemFont(definition);
        }
    }

    _shadowColor4F = Color4F(shadowColor);

    // Bitmap and charmap shadows are drawn in onDraw with their own transform, which needs the
    // program that applies the matrix.
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)
        setProgramStateByName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // A non-positive size is ignored unless an outline is already on, in which case only the
    // colour is updated.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE)
        return;
    if (_currentLabelType == LabelType::TTF) {
        _effectColorF = Color4F(outlineColor);
        // A new outline size changes the glyph bitmaps, so the TTF atlas is rebuilt through
        // setTTFConfig, which also sets the OUTLINE effect.
        if (outlineSize > 0 && outlineSize != _fontConfig.outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (!sameColor(_effectColorF, Color4F(outlineColor)) || static_cast<float>(outlineSize) != _outlineSize) {
        _effectColorF = Color4F(outlineColor);
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
        _outlineSize = static_cast<float>(outlineSize);
    }
}

void Label::enableGlow(const Color4B& glowColor)
{
    // Glow exists only for TrueType labels; any other type returns at once.
    if (_currentLabelType != LabelType::TTF)
        return;
    // Glow needs a distance-field atlas without an outline. setTTFConfig leaves the effect NORMAL,
    // so GLOW is set after it and the shader is chosen again.
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = Color4F(glowColor);
    updateShaderProgram();
}

void Label::disableEffect(LabelEffect effect)
{
    // Each case acts only when that effect is active, so disabling an effect that is off does
    // nothing.
    switch (effect) {
    case LabelEffect::OUTLINE:
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            // A TrueType outline lives in the atlas, so the atlas is rebuilt with outline 0.
            if (_currentLabelType == LabelType::TTF) {
                TTFConfig config = _fontConfig;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
        }
        break;
    case LabelEffect::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            safeRelease(_shadowNode);
            // Back to the program without the matrix: the quad path already
            // places the vertices, and the shadow's program would move them twice.
            if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)
                updateShaderProgram();
        }
        break;
    case LabelEffect::GLOW:
        if (_currLabelEffect == LabelEffect::GLOW) {
            _currLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
        }
        break;
    // Turns off shadow, then glow, then outline, each through its own case.
    case LabelEffect::ALL:
        disableEffect(LabelEffect::SHADOW);
        disableEffect(LabelEffect::GLOW);
        disableEffect(LabelEffect::OUTLINE);
        break;
    case LabelEffect::NORMAL:
        break;
    }
}

// Same three effects as ALL, but glow first and shadow last.
void Label::disableEffect()
{
    disableEffect(LabelEffect::GLOW);
    disableEffect(LabelEffect::OUTLINE);
    disableEffect(LabelEffect::SHADOW);
}

// Content

void Label::updateContent()
{
    // A pending system-font change drops the atlas, which sends this call down the system-font
    // branch below.
    if (_systemFontDirty) {
        if (_fontAtlas) {
            clearBatchNodes();
            FontAtlasCache::releaseFontAtlas(_fontAtlas);
            _fontAtlas = nullptr;
        }
        _systemFontDirty = false;
    }
    // Both system-font sprites are released on every rebuild; only the system-font branch makes
    // them again.
    safeRelease(_textSprite);
    safeRelease(_shadowNode);

    // Kernings must exist before alignText, because penAfter reads them for every letter.
    if (_fontAtlas) {
        // setString keeps the UTF-16 text in step with the UTF-8 one.
        computeHorizontalKernings(_utf16Text);
        alignText();
    } else {
        // A label whose set-up failed keeps its empty system-font state.
        _currentLabelType = LabelType::STRING_TEXTURE;
        const FontDefinition definition = makeFontDefinition();
        createSpriteForSystemFont(definition);
        if (_shadowEnabled)
            createShadowSpriteForSystemFont(definition);
    }
    _contentDirty = false;
}

FontDefinition Label::makeFontDefinition() const
{
    // Gathers the system font, box, alignment and text colour for rendering the string as a
    // texture. The size is truncated; for example, 12.9 becomes 12.
    FontDefinition definition;
    definition.fontName = _systemFont;
    definition.fontSize = static_cast<int>(_systemFontSize);
    definition.alignment = _hAlignment;
    definition.vertAlignment = _vAlignment;
    definition.dimensions = Size(_labelWidth, _labelHeight);
    definition.fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition.fontAlpha = _textColor.a;
    definition.shadow.shadowEnabled = false;
    // The stroke colour and alpha are still filled in; for example, an effect alpha of 0.5 gives a
    // stroke alpha of 127.
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0.0f) {
        definition.stroke.strokeEnabled = true;
        definition.stroke.strokeSize = _outlineSize;
        definition.stroke.strokeColor = toColor3B(_effectColorF);
        definition.stroke.strokeAlpha = static_cast<uint8_t>(_effectColorF.a * 255);
    }
    // The system-font renderer of this platform draws no stroke.
    definition.stroke.strokeEnabled = false;
    return definition;
}

void Label::createSpriteForSystemFont(const FontDefinition& fontDefinition)
{
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new Texture2D;
    // The texture is rendered from the UTF-8 text. Our own reference is released once the sprite
    // has been made from it.
    texture->initWithString(_utf8Text.c_str(), fontDefinition);
    _textSprite = Sprite::createWithTexture(texture);
    texture->release();
    // A failed sprite leaves the label with zero content size and no sprite.
    if (!_textSprite) {
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite->setCameraMask(getCameraMask(), true);
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    // Zero anchor places the picture at the label's origin, so the label's content size equals the
    // sprite's.
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty)
        _textSprite->setBlendFunc(_blendFunc);
    // Colour and opacity are pushed down now, because the sprite is not a child and gets no
    // inherited updates.
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDefinition)
{
    // Needs the text sprite; without it no shadow is made.
    if (!_textSprite)
        return;
    // When the shadow would look identical to the text, the text texture is shared. Since
    // makeFontDefinition always turns the stroke off, only fill colour and alpha decide this.
    if (!fontDefinition.stroke.strokeEnabled && fontDefinition.fontFillColor == _shadowColor3B
        && fontDefinition.fontAlpha == _shadowOpacity) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowDefinition = fontDefinition;
        shadowDefinition.fontFillColor = _shadowColor3B;
        shadowDefinition.fontAlpha = _shadowOpacity;
        shadowDefinition.stroke.strokeColor = _shadowColor3B;
        shadowDefinition.stroke.strokeAlpha = _shadowOpacity;
        // Otherwise the string is rendered a second time in the shadow colour and alpha.
        auto* texture = new Texture2D;
        texture->initWithString(_utf8Text.c_str(), shadowDefinition);
        _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode)
        return;
    if (_blendFuncDirty)
        _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask(), true);
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ZERO);
    // Offset in the scaled units from enableShadow; drawSelf draws this sprite before the text
    // sprite.
    _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

// Layout

bool Label::computeHorizontalKernings(const std::u16string& text)
{
    // The array is indexed by letter position; penAfter reads entry i+1 for the gap after letter
    // i. A missing atlas or font leaves no kernings, and the letter count returned is not used.
    _horizontalKernings.reset();
    if (!_fontAtlas || !_fontAtlas->getFont())
        return false;
    int letterCount = 0;
    _horizontalKernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(text, letterCount);
    return _horizontalKernings != nullptr;
}

bool Label::alignText()
{
    // The advance is rebuilt by the wrap pass; an empty text keeps it at zero.
    _advanceWidth = 0.0f;
    if (!_fontAtlas || _utf16Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }

    // Preparing definitions can add pages to the atlas, so the page list is read only afterwards.
    _fontAtlas->prepareLetterDefinitions(_utf16Text);
    const auto& textures = _fontAtlas->getTextures();
    // Keeps one retained batch per atlas page, with the batch index equal to the page number. It
    // stops at the first page without a texture or batch, so later pages stay without batches and
    // their letters get no quads.
    while (textures.size() > _batchNodes.size()) {
        const int page = static_cast<int>(_batchNodes.size());
        Texture2D* texture = _fontAtlas->getTexture(page);
        SpriteBatchNode* batch = texture ? SpriteBatchNode::createWithTexture(texture) : nullptr;
        if (!batch)
            break;
        // Taken from the newest batch, so the last page created sets the label's alpha mode and
        // blend.
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPosition(Vec2::ZERO);
        batch->retain();
        _batchNodes.push_back(batch);
    }
    // With no batch nothing is laid out and the content size is left as it was.
    if (_batchNodes.empty())
        return true;

    // _lettersInfo is not cleared. Entries beyond the new length keep old data, and updateQuads
    // reads only the first _lengthOfString.
    _lengthOfString = 0;
    _textDesiredHeight = 0.0f;
    _linesWidth.clear();
    // Words are kept whole only when there is a positive width to wrap to. Otherwise, or when
    // breaking without spaces is requested, the per-letter pass runs; with width 0 it breaks only
    // at line feeds.
    if (_maxLineWidth > 0.0f && !_lineBreakWithoutSpaces)
        multilineTextWrapByWord();
    else
        multilineTextWrapByChar();

    computeAlignmentOffset();
    updateQuads();
    updateLabelLetters();
    updateColor();
    return true;
}

int Label::getFirstWordLen(const std::u16string& text, int startIndex, int textLen) const
{
    // Precondition: startIndex is below textLen. A CJK letter, a space or a line feed is a word of
    // one unit.
    const char16_t first = text[static_cast<size_t>(startIndex)];
    if (StringUtils::isCJKUnicode(first) || StringUtils::isUnicodeSpace(first) || first == kLineFeed)
        return 1;
    // Otherwise the word runs to the next space, line feed or CJK letter; for example, "ab cd"
    // from index 0 gives 2.
    int len = 1;
    for (int i = startIndex + 1; i < textLen; ++i) {
        const char16_t ch = text[static_cast<size_t>(i)];
        if (ch == kLineFeed || StringUtils::isUnicodeSpace(ch) || StringUtils::isCJKUnicode(ch))
            break;
        ++len;
    }
    return len;
}

void Label::recordPlaceholderInfo(int letterIndex, char16_t utf16Char)
{
    // Appends at most one entry. Callers visit indices upward from 0, and a word that is retried
    // rewrites entries it already has, so the index is never more than one past the end.
    if (letterIndex >= static_cast<int>(_lettersInfo.size()))
        _lettersInfo.emplace_back();
    _lettersInfo[static_cast<size_t>(letterIndex)].utf16Char = utf16Char;
    _lettersInfo[static_cast<size_t>(letterIndex)].valid = false;
}

// Same growth rule as recordPlaceholderInfo. The position is the glyph's top-left corner relative
// to the top of the first line, so y is zero or below.
void Label::recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex)
{
    if (letterIndex >= static_cast<int>(_lettersInfo.size()))
        _lettersInfo.emplace_back();
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.lineIndex = lineIndex;
    info.utf16Char = utf16Char;
    // Only letters with a drawable definition get here (placeholders do not).
    info.valid = true;
    info.positionX = point.x;
    info.positionY = point.y;
}

namespace {

// The indices of glyph quads from vertex 0, quad after quad, for as many
// quads as one batch of the renderer holds: the pattern the renderer keeps
// for runs of quads.
unsigned short* glyphQuadIndices()
{
    // Built once, on the first call, and shared by every label. Each glyph command points at it
    // instead of owning its indices.
    static std::vector<GLushort> indices = [] {
        std::vector<GLushort> pattern(static_cast<size_t>(Renderer::BATCH_QUAD_SIZE) * 6);
        fillQuadIndices(pattern.data(), Renderer::BATCH_QUAD_SIZE);
        return pattern;
    }();
    return indices.data();
}

// The unit's definition when it is a letter with a drawable one; null for a
// carriage return, the no-advance mark and a letter the font lacks, which
// keep only a placeholder.
const FontLetterDefinition* drawableDefinition(const FontAtlas& atlas, char16_t unit)
{
    // Neither mark is ever drawn, whatever the font holds for it.
    if (unit == kCarriageReturn || unit == kNoAdvance)
        return nullptr;
    const auto& definitions = atlas.getLetterDefinitions();
    const auto it = definitions.find(unit);
    // Letters missing from the map, or whose definitions are marked invalid, get only a
    // placeholder.
    if (it == definitions.end() || !it->second.validDefinition)
        return nullptr;
    return &it->second;
}

} // namespace

// Lays out letters word by word, in atlas pixels, storing positions divided by the content scale.
// When a letter would pass _maxLineWidth on a line that already has text, the whole word is
// retried on a new line. A word that does not fit an empty line is kept on it, because nextWordX
// is then 0.
bool Label::multilineTextWrapByWord()
{
    const int textLen = static_cast<int>(_utf16Text.size());
    _lengthOfString = textLen;
    const float csf = contentScaleFactor();
    int lineIndex = 0;
    float nextWordX = 0.0f;
    float nextWordY = 0.0f;
    float letterRight = 0.0f;
    float longestLine = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
    bool nextChangeSize = true;

    int index = 0;
    while (index < textLen) {
        char16_t ch = _utf16Text[static_cast<size_t>(index)];
        // A line feed closes the line with the right edge of its last word and drops the pen one
        // common line height.
        if (ch == kLineFeed) {
            _linesWidth.push_back(letterRight);
            letterRight = 0.0f;
            ++lineIndex;
            nextWordX = 0.0f;
            nextWordY -= _commonLineHeight;
            recordPlaceholderInfo(index, ch);
            ++index;
            continue;
        }

        const int wordLen = getFirstWordLen(_utf16Text, index, textLen);
        // The extent is gathered per word and merged only when the whole word fits, so a word that
        // moves to the next line leaves no trace on this one.
        float wordHighestY = highestY;
        float wordLowestY = lowestY;
        float wordRight = letterRight;
        float nextLetterX = nextWordX;
        bool newLine = false;
        for (int tmp = 0; tmp < wordLen; ++tmp) {
            const int letterIndex = index + tmp;
            ch = _utf16Text[static_cast<size_t>(letterIndex)];
            // The no-advance mark gets a placeholder. The letter after it is placed at the same
            // pen, does not advance it and cannot cause a break, because nextChangeSize is false
            // for that one letter.
            if (ch == kNoAdvance)
                nextChangeSize = false;
            const FontLetterDefinition* definition = drawableDefinition(*_fontAtlas, ch);
            if (!definition) {
                recordPlaceholderInfo(letterIndex, ch);
                continue;
            }

            const float letterX = (nextLetterX + definition->offsetX) / csf;
            // Example: limit 100, line already at pen 80, a letter with offset 0 and width 25
            // gives 105, so the line closes and the word starts again from its first letter at x
            // 0.
            if (_maxLineWidth > 0.0f && nextWordX > 0.0f && letterX + definition->width > _maxLineWidth
                && nextChangeSize) {
                _linesWidth.push_back(letterRight);
                letterRight = 0.0f;
                ++lineIndex;
                nextWordX = 0.0f;
                nextWordY -= _commonLineHeight;
                newLine = true;
                break;
            }

            const Vec2 position(letterX, (nextWordY - definition->offsetY) / csf);
            recordLetterInfo(position, ch, letterIndex, lineIndex);

            // The pen moves by the advance plus kerning. The word's right edge is the end of this
            // letter's glyph, not the pen.
            if (nextChangeSize) {
                nextLetterX = penAfter(nextLetterX, letterIndex, *definition);
                wordRight = letterX + definition->width;
            }
            nextChangeSize = true;

            wordHighestY = std::max(wordHighestY, position.y);
            wordLowestY = std::min(wordLowestY, position.y - definition->height);
        }
        // index is not advanced, so the same word is laid out again on the new line.
        if (newLine)
            continue;

        // The word fits: its pen, right edge and vertical extent become the line's, and index
        // moves past it.
        nextWordX = nextLetterX;
        _advanceWidth = std::max(_advanceWidth, nextWordX / csf);
        letterRight = wordRight;
        highestY = std::max(highestY, wordHighestY);
        lowestY = std::min(lowestY, wordLowestY);
        longestLine = std::max(longestLine, letterRight);
        index += wordLen;
    }
    // The last line is always pushed, so _linesWidth has one entry per line, lineIndex + 1 in all.
    _linesWidth.push_back(letterRight);
    finishLineBreaking(lineIndex, longestLine, highestY, lowestY);
    return true;
}

// Same layout as the word pass but decided letter by letter. A letter that crosses the limit on a
// non-empty line starts the next line at its own offset, so words can be split anywhere.
bool Label::multilineTextWrapByChar()
{
    const int textLen = static_cast<int>(_utf16Text.size());
    _lengthOfString = textLen;
    const float csf = contentScaleFactor();
    int lineIndex = 0;
    float nextLetterX = 0.0f;
    float nextLetterY = 0.0f;
    float letterRight = 0.0f;
    float longestLine = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
    bool nextChangeSize = true;

    for (int index = 0; index < textLen; ++index) {
        const char16_t ch = _utf16Text[static_cast<size_t>(index)];
        if (ch == kLineFeed) {
            _linesWidth.push_back(letterRight);
            nextLetterX = 0.0f;
            letterRight = 0.0f;
            ++lineIndex;
            nextLetterY -= _commonLineHeight;
            recordPlaceholderInfo(index, ch);
            continue;
        }
        if (ch == kNoAdvance)
            nextChangeSize = false;
        const FontLetterDefinition* definition = drawableDefinition(*_fontAtlas, ch);
        if (!definition) {
            recordPlaceholderInfo(index, ch);
            continue;
        }

        float letterX = (nextLetterX + definition->offsetX) / csf;
        if (_maxLineWidth > 0.0f && nextLetterX > 0.0f && letterX + definition->width > _maxLineWidth
            && nextChangeSize) {
            _linesWidth.push_back(letterRight);
            nextLetterX = 0.0f;
            letterRight = 0.0f;
            ++lineIndex;
            nextLetterY -= _commonLineHeight;
            // Only the glyph offset remains on the new line, with the pen reset to 0.
            letterX = definition->offsetX / csf;
        }

        const Vec2 position(letterX, (nextLetterY - definition->offsetY) / csf);
        recordLetterInfo(position, ch, index, lineIndex);

        if (nextChangeSize) {
            nextLetterX = penAfter(nextLetterX, index, *definition);
            letterRight = letterX + definition->width;
            // The advance width tracks the furthest pen reached, in scaled units.
            _advanceWidth = std::max(_advanceWidth, nextLetterX / csf);
        }
        nextChangeSize = true;

        highestY = std::max(highestY, position.y);
        lowestY = std::min(lowestY, position.y - definition->height);
        longestLine = std::max(longestLine, letterRight);
    }
    _linesWidth.push_back(letterRight);
    finishLineBreaking(lineIndex, longestLine, highestY, lowestY);
    return true;
}

float Label::penAfter(float penX, int letterIndex, const FontLetterDefinition& definition) const
{
    // Adds the kerning stored for the next letter, if any; the last letter gets none. Example: pen
    // 10, kerning -1, xAdvance 8, extra kerning 0 gives 17.
    if (_horizontalKernings && letterIndex + 1 < static_cast<int>(_utf16Text.size()))
        penX += static_cast<float>(_horizontalKernings[static_cast<size_t>(letterIndex + 1)]);
    return penX + (static_cast<float>(definition.xAdvance) + _additionalKerning);
}

void Label::finishLineBreaking(int lineIndex, float longestLine, float highestY, float lowestY)
{
    const float csf = contentScaleFactor();
    // Example: three lines of height 20 at content scale 2 give a desired height of 30.
    _numberOfLines = lineIndex + 1;
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _commonLineHeight / csf;

    // A positive box dimension wins; a zero one takes the text's own extent.
    Size contentSize(_labelWidth, _labelHeight);
    if (_labelWidth <= 0.0f)
        contentSize.width = longestLine;
    if (_labelHeight <= 0.0f)
        contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    // The top and bottom limits used to clip glyphs in fixed-height boxes. Top is raised by
    // highestY when glyphs stick out above the first line.
    _tailoringTopY = contentSize.height;
    if (highestY > 0.0f)
        _tailoringTopY = contentSize.height + highestY;
    _tailoringBottomY = 0.0f;
    // The bottom moves up from 0 only when descenders go below the stacked lines; for example,
    // desired height 30 and lowest -34 give 26... actually -4 from the block bottom.
    if (lowestY < -_textDesiredHeight)
        _tailoringBottomY = _textDesiredHeight + lowestY;
}

// Fills one x offset per line and one shared y offset for placing the laid-out letters in the
// content box.
void Label::computeAlignmentOffset()
{
    _linesOffsetX.clear();
    switch (_hAlignment) {
    case TextHAlignment::LEFT:
        // LEFT gives zeros for _numberOfLines lines; the other cases follow _linesWidth, which has
        // the same count.
        _linesOffsetX.assign(static_cast<size_t>(_numberOfLines), 0.0f);
        break;
    case TextHAlignment::CENTER:
        for (float lineWidth : _linesWidth)
            _linesOffsetX.push_back((_contentSize.width - lineWidth) * 0.5f);
        break;
    case TextHAlignment::RIGHT:
        for (float lineWidth : _linesWidth)
            _linesOffsetX.push_back(_contentSize.width - lineWidth);
        break;
    }

    // Letters sit at y zero or below, so this lifts them into the box. With content height 100 and
    // text height 40: TOP 100, CENTER 70, BOTTOM 40.
    switch (_vAlignment) {
    case TextVAlignment::TOP:
        _letterOffsetY = _contentSize.height;
        break;
    case TextVAlignment::CENTER:
        _letterOffsetY = (_textDesiredHeight + _contentSize.height) * 0.5f;
        break;
    case TextVAlignment::BOTTOM:
        _letterOffsetY = _textDesiredHeight;
        break;
    }
}

namespace {

// An out-of-range line index reads as offset 0 instead of indexing past the vector.
float lineOffset(const std::vector<float>& offsets, int lineIndex)
{
    if (lineIndex < 0 || lineIndex >= static_cast<int>(offsets.size()))
        return 0.0f;
    return offsets[static_cast<size_t>(lineIndex)];
}

} // namespace

// Rebuilds every page's quads from _lettersInfo. The quad index of each letter is stored so that
// letter sprites can later write into the same slot.
void Label::updateQuads()
{
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->removeAllQuads();

    // Only entries of the current text count; older entries further on are ignored.
    const int count = std::min(_lengthOfString, static_cast<int>(_lettersInfo.size()));
    for (int ctr = 0; ctr < count; ++ctr) {
        LetterInfo& info = _lettersInfo[static_cast<size_t>(ctr)];
        if (!info.valid)
            continue;
        // Valid entries came from a definition found in the map, so the lookup finds an existing
        // entry.
        const FontLetterDefinition& definition = _fontAtlas->getLetterDefinitions()[info.utf16Char];
        _reusedRect = Rect(definition.U, definition.V, definition.width, definition.height);

        // py is the top of the glyph in label space after vertical alignment.
        float py = info.positionY + _letterOffsetY;
        // Clipping applies only to a fixed-height box. Example: py 105 against a top of 100 cuts 5
        // rows from the top of the texture rectangle and places the glyph at 100.
        if (_labelHeight > 0.0f) {
            if (py > _tailoringTopY) {
                const float cut = py - _tailoringTopY;
                _reusedRect.origin.y += cut;
                _reusedRect.size.height -= cut;
                py = _tailoringTopY;
            }
            // A glyph reaching below the bottom keeps only its rows above it; a glyph wholly below
            // gets height 0 and no quad.
            if (py - definition.height < _tailoringBottomY)
                _reusedRect.size.height = py < _tailoringBottomY ? 0.0f : py - _tailoringBottomY;
        }

        // A letter without a quad must not point at another letter's quad
        // (its sprite from getLetter would overwrite that glyph).
        info.atlasIndex = -1;
        if (_reusedRect.size.height <= 0.0f || _reusedRect.size.width <= 0.0f)
            continue;
        // Letters on pages without a batch, see alignText, get no quad.
        if (definition.textureID < 0 || definition.textureID >= static_cast<int>(_batchNodes.size()))
            continue;
        // The quad a sprite anchored at its top-left corner would get there,
        // written straight into the page's atlas (updateColor colours it).
        SpriteBatchNode* batch = _batchNodes[static_cast<size_t>(definition.textureID)];
        const Vec2 topLeft(info.positionX + lineOffset(_linesOffsetX, info.lineIndex), py);
        // The batch's atlas index of the new quad is saved so getLetter and updateLabelLetters can
        // bind a sprite to it.
        info.atlasIndex = batch->appendQuad(
            Sprite::topLeftQuadInBatch(_reusedRect, topLeft, batch->getTextureAtlas()->getTexture()));
    }
}

// The glyph's centre in label space: left edge plus half the width plus the line offset, top minus
// half the height plus the vertical offset.
Vec2 Label::letterCentre(const LetterInfo& info, const FontLetterDefinition& definition) const
{
    return Vec2(info.positionX + definition.width / 2 + lineOffset(_linesOffsetX, info.lineIndex),
                info.positionY - definition.height / 2 + _letterOffsetY);
}

void Label::updateLabelLetters()
{
    // Brings existing letter sprites in line with the new layout. Letters past the new text are
    // removed; the others are rebound to their page, rectangle and quad slot.
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int letterIndex = it->first;
        Sprite* letter = it->second;
        if (letterIndex >= _lengthOfString || letterIndex >= static_cast<int>(_lettersInfo.size())) {
            // The entry is erased first and Node's own removeChild is called, so the override does
            // not search the map for an entry that is gone.
            it = _letters.erase(it);
            Node::removeChild(letter, true);
            continue;
        }
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
        const FontLetterDefinition& definition = _fontAtlas->getLetterDefinitions()[info.utf16Char];
        const auto page = static_cast<size_t>(definition.textureID);
        letter->setTexture(_fontAtlas->getTexture(definition.textureID));
        // A letter without a drawable page or a quad is detached from every atlas, so its updates
        // cannot touch another letter's quad.
        if (definition.width <= 0.0f || definition.height <= 0.0f || page >= _batchNodes.size()
            || info.atlasIndex < 0) {
            letter->setTextureAtlas(nullptr);
        } else {
            letter->setTextureRect(Rect(definition.U, definition.V, definition.width, definition.height), false,
                                   Size(definition.width, definition.height));
            letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            letter->setAtlasIndex(info.atlasIndex);
        }
        letter->setPosition(letterCentre(info, definition));
        ++it;
    }
}

// Letters

Sprite* Label::getLetter(int letterIndex)
{
    // System-font text is one picture and has no per-letter sprites.
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE)
        return nullptr;
    // Laying out first makes the index checks below see the current text.
    if (_contentDirty)
        updateContent();
    // A text sprite means the system-font path rendered this text, so there is nothing to return
    // per letter.
    if (_textSprite || !_fontAtlas || letterIndex < 0 || letterIndex >= _lengthOfString
        || letterIndex >= static_cast<int>(_lettersInfo.size()))
        return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    if (!info.valid)
        return nullptr;
    // An existing sprite is returned as it is; only the first call for an index creates one.
    if (const auto it = _letters.find(letterIndex); it != _letters.end())
        return it->second;

    const FontLetterDefinition& definition = _fontAtlas->getLetterDefinitions()[info.utf16Char];
    const auto page = static_cast<size_t>(definition.textureID);
    Sprite* letter = nullptr;
    // A glyph with no size or no page batch still gets a sprite, but an empty one.
    if (definition.width <= 0.0f || definition.height <= 0.0f || page >= _batchNodes.size()) {
        letter = LabelLetter::create();
    } else {
        letter = LabelLetter::createWithTexture(_fontAtlas->getTexture(definition.textureID),
                                                Rect(definition.U, definition.V, definition.width, definition.height));
        if (letter) {
            // The sprite is bound to the page atlas only when its letter has a quad; otherwise it
            // keeps index -1 and no atlas.
            if (info.atlasIndex >= 0)
                letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            letter->setAtlasIndex(info.atlasIndex);
        }
    }
    if (!letter)
        return nullptr;
    letter->setPosition(letterCentre(info, definition));
    letter->setOpacity(_realOpacity);
    // Adding the letter as a child sends visit down its children branch. The map holds the same
    // pointer, which removeChild keeps in step.
    addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

// Node overrides

std::string Label::getDescription() const
{
    // The text is appended after the formatted part, so it appears after the closing bracket.
    return StringUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    // The system-font sprites are not children, so the z order is passed on by hand.
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode)
            _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

const Size& Label::getContentSize() const
{
    // Const only in signature: a pending change is laid out first, so the size returned is always
    // current.
    if (_systemFontDirty || _contentDirty)
        const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

float Label::getAdvanceWidth() const
{
    // Called for its side effect of laying out any pending changes.
    getContentSize();
    // A system-font label is one picture: its width is all it advances.
    return _currentLabelType == LabelType::STRING_TEXTURE ? _contentSize.width : _advanceWidth;
}

Rect Label::getBoundingBox() const
{
    // Lays out pending changes first so the box reflects the current text.
    getContentSize();
    return Node::getBoundingBox();
}

void Label::removeChild(Node* child, bool cleanup)
{
    Node::removeChild(child, cleanup);
    // Keeps _letters from holding a pointer to a removed letter sprite.
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    // The text and shadow sprites and the letters are updated by hand after the node itself.
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode)
            _shadowNode->updateDisplayedColor(_displayedColor);
    }
    for (const auto& [index, letter] : _letters)
        letter->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode)
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (const auto& [index, letter] : _letters)
        letter->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setOpacityModifyRGB(bool modify)
{
    // Nothing happens when the value is unchanged; otherwise every quad is recoloured at once.
    if (modify == _isOpacityModifyRGB)
        return;
    _isOpacityModifyRGB = modify;
    updateColor();
}

bool Label::isOpacityModifyRGB() const
{
    return _isOpacityModifyRGB;
}

void Label::setCameraMask(uint16_t mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite)
        _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode)
        _shadowNode->setCameraMask(mask, applyChildren);
}

void Label::updateColor()
{
    // System-font labels have no batches, so this only affects atlas labels.
    if (_batchNodes.empty())
        return;
    Color4B color(_displayedColor, _displayedOpacity);
    // With premultiplied textures each channel is scaled by opacity; for example, 200 at opacity
    // 128 becomes 100.
    if (_isOpacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const int32_t count = atlas->getTotalQuads();
        for (int32_t i = 0; i < count; ++i)
            quads[i].tl.colors = quads[i].bl.colors = quads[i].tr.colors = quads[i].br.colors = color;
        // A page is marked dirty only when it has quads, so the new colours get uploaded.
        if (count > 0)
            atlas->setDirty(true);
    }
}

// Shaders

void Label::setProgramStateByName(const char* programName)
{
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(programName));
}

void Label::updateShaderProgram()
{
    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        // NORMAL prefers distance field, then the A8 label shader, then the program that applies
        // the matrix when a shadow is on, and finally the one without it.
        if (_useDistanceField)
            setProgramStateByName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL);
        else if (_useA8Shader)
            setProgramStateByName(GLProgram::SHADER_NAME_LABEL_NORMAL);
        else if (_shadowEnabled)
            setProgramStateByName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
        else
            setProgramStateByName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        break;
    case LabelEffect::OUTLINE:
        setProgramStateByName(GLProgram::SHADER_NAME_LABEL_OUTLINE);
        // The effect colour location is looked up again for each new program; -1 means there is no
        // program state.
        _uniformEffectColor = _glProgramState ? _glProgramState->getGLProgram()->getUniformLocation("u_effectColor")
                                              : -1;
        break;
    case LabelEffect::GLOW:
        // Glow without a distance field keeps the current program and effect uniform.
        if (_useDistanceField) {
            setProgramStateByName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW);
            _uniformEffectColor =
                _glProgramState ? _glProgramState->getGLProgram()->getUniformLocation("u_effectColor") : -1;
        }
        break;
    // Leaves both uniform locations untouched.
    default:
        return;
    }
    // Read for every effect except the default path, since each program may place the uniform
    // elsewhere.
    _uniformTextColor = _glProgramState ? _glProgramState->getGLProgram()->getUniformLocation("u_textColor") : -1;
}

// Drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A label with no text and no children is skipped before any layout.
    if (!_visible || (_utf8Text.empty() && _children.empty()))
        return;
    if (_systemFontDirty || _contentDirty)
        updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The shadow transform is built by shifting the position by the offset, taking the transform,
    // and shifting back. Marking the transform dirty both times makes the next use recompute from
    // the real position.
    if (!_utf8Text.empty() && _shadowEnabled && (_shadowDirty || (flags & FLAGS_DIRTY_MASK))) {
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        setTransformDirty();
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        setTransformDirty();
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // Returns early only when there are no children, no system-font sprite and the camera would
    // not draw the label.
    if (_children.empty() && !_textSprite && !visibleByCamera)
        return;

    // The label's model-view is pushed for the duration of the visit and popped at the end.
    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    if (_children.empty()) {
        drawSelf(visibleByCamera, renderer, flags);
    } else {
        sortAllChildren();
        size_t i = 0;
        // Children with negative local z are drawn before the label's own text, the rest after it,
        // in sorted order.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child || child->getLocalZOrder() >= 0)
                break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        drawSelf(visibleByCamera, renderer, flags);
        for (; i < _children.size(); ++i) {
            if (Node* child = _children.at(i))
                child->visit(renderer, _modelViewTransform, flags);
        }
    }

    _director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Label::drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags)
{
    // System-font text: shadow first, so the text sprite draws over it.
    if (_textSprite) {
        if (_shadowNode)
            _shadowNode->visit(renderer, _modelViewTransform, flags);
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera && !_utf8Text.empty()) {
        // Atlas text is drawn only when the visiting camera sees the label.
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // No pages or no text means no command.
    if (_batchNodes.empty() || _lengthOfString < 1)
        return;

    Camera* camera = Camera::visitingCamera;
    Scene* scene = _director->getRunningScene();
    // The last visibility result is reused only under the scene's default camera when neither the
    // node's transform nor the camera's view and projection changed.
    const bool reuse = camera && scene && camera == scene->getDefaultCamera() && !(flags & FLAGS_TRANSFORM_DIRTY)
        && !camera->isViewProjectionUpdated();
    if (!reuse)
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds)
        return;

    // Bitmap and charmap text without a shadow goes in one quad command. The letter sprites update
    // their quads first, because they write into the page atlas.
    if ((_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) && !_shadowEnabled) {
        for (const auto& [index, letter] : _letters)
            letter->updateTransform();
        // Only the first page is drawn on this path.
        TextureAtlas* atlas = _batchNodes[0]->getTextureAtlas();
        atlas->setDirty(true);
        Texture2D* texture = atlas->getTexture();
        _quadCommand.init(_globalZOrder, texture ? texture->getName() : 0, getGLProgramState(), _blendFunc,
                          atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
        renderer->addCommand(&_quadCommand);
        return;
    }
    // TrueType labels draw through per-pass triangle commands.
    if (_currentLabelType == LabelType::TTF) {
        addGlyphCommands(renderer, transform, flags);
        return;
    }

    // Bitmap or charmap text with a shadow draws through onDraw when the renderer reaches this
    // command.
    _customCommand.init(_globalZOrder, transform, flags);
    // Kept in the label rather than in the callback: a matrix in the capture
    // would cost the callback a heap block every frame.
    _drawTransform = transform;
    _drawTransformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
    _customCommand.func = [this] { onDraw(_drawTransform, _drawTransformUpdated); };
    renderer->addCommand(&_customCommand);
}

// Builds the passes, shadow first, then the effect's passes. Each pass is queued over every page,
// in chunks no larger than one renderer batch. Commands are kept in _glyphCommands and reused
// across frames, growing only when a frame needs more.
void Label::addGlyphCommands(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_glProgramState)
        return;
    using Uniform = UniformTrianglesCommand::Uniform;
    struct Pass {
        const Mat4* transform;
        Uniform uniforms[UniformTrianglesCommand::kMaxUniforms];
        int uniformCount;
    };
    // The colours each pass sets, in the order a pass sets them; an effect
    // with none draws with whatever the program holds.
    Pass passes[3];
    int passCount = 0;
    // Shadow, outline and glow each carry the effect colour only when the effect has that uniform.
    const bool effectUniform = _currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW;
    if (_shadowEnabled) {
        // The shadow pass paints the text, and any effect colour, in the shadow colour under the
        // shifted transform. An index of -1 means that uniform is skipped.
        passes[passCount++] = {&_shadowTransform,
                               {{_uniformTextColor, _shadowColor4F},
                                {effectUniform ? _uniformEffectColor : -1, _shadowColor4F}},
                               2};
        // The label's children (its letters) bring their quads up to date.
        Node::updateTransform();
    }
    for (const auto& [index, letter] : _letters)
        letter->updateTransform();
    switch (_currLabelEffect) {
    case LabelEffect::OUTLINE:
        // First outline pass: text and outline colours together.
        passes[passCount++] = {&transform, {{_uniformTextColor, _textColorF}, {_uniformEffectColor, _effectColorF}}, 2};
        // The glyph alone over the outlined pass.
        passes[passCount++] = {
            &transform,
            {{_uniformTextColor, _textColorF},
             {_uniformEffectColor, Color4F(_effectColorF.r, _effectColorF.g, _effectColorF.b, 0.0f)}},
            2};
        break;
    case LabelEffect::GLOW:
        // Glow is a single pass, with the glow colour set before the text colour.
        passes[passCount++] = {&transform, {{_uniformEffectColor, _effectColorF}, {_uniformTextColor, _textColorF}}, 2};
        break;
    case LabelEffect::NORMAL:
        passes[passCount++] = {&transform, {{_uniformTextColor, _textColorF}}, 1};
        break;
    default:
        // Any other effect draws with no uniforms set.
        passes[passCount++] = {&transform, {}, 0};
        break;
    }

    size_t next = 0;
    for (int p = 0; p < passCount; ++p) {
        const Pass& pass = passes[p];
        for (SpriteBatchNode* batch : _batchNodes) {
            TextureAtlas* atlas = batch->getTextureAtlas();
            Texture2D* texture = atlas->getTexture();
            const GLuint textureName = texture ? texture->getName() : 0;
            // A page beyond one batch of the renderer goes in several commands.
            for (int32_t first = 0; first < atlas->getTotalQuads(); first += Renderer::BATCH_QUAD_SIZE) {
                const int32_t quads = std::min(atlas->getTotalQuads() - first, Renderer::BATCH_QUAD_SIZE);
                // Commands are filled in order, and a new one is created only when the pool runs
                // out.
                if (next == _glyphCommands.size())
                    _glyphCommands.push_back(std::make_unique<UniformTrianglesCommand>());
                UniformTrianglesCommand& command = *_glyphCommands[next++];
                TrianglesCommand::Triangles triangles;
                // Each chunk points at its own first vertex, so the shared index pattern, which
                // starts at vertex 0, fits every chunk.
                triangles.verts = &atlas->getQuads()[first].tl;
                triangles.indices = glyphQuadIndices();
                triangles.vertCount = quads * 4;
                triangles.indexCount = quads * 6;
                command.init(_globalZOrder, textureName, _glProgramState, _blendFunc, triangles, *pass.transform,
                             flags, pass.uniforms, pass.uniformCount);
                renderer->addCommand(&command);
            }
        }
    }
}

void Label::drawPages()
{
    // Draws each page with whatever program, uniforms and blend the caller set up.
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->drawQuads();
}

// Bitmap-font and character-map labels with a shadow: the shadow recolours
// the glyph quads, so both passes draw in the renderer's turn.
void Label::onDraw(const Mat4& transform, bool)
{
    // Order matters here: the shadow pass runs under its own transform before the builtins are set
    // for the label's transform.
    if (!_glProgramState)
        return;
    GLProgram* program = _glProgramState->getGLProgram();
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_shadowEnabled)
        drawShadowWithoutBlur();

    program->setUniformsForBuiltins(transform);
    for (const auto& [index, letter] : _letters)
        letter->updateTransform();
    drawPages();
}

void Label::drawShadowWithoutBlur()
{
    GLProgram* program = _glProgramState->getGLProgram();
    // Saves the real colour and displayed opacity, draws the pages in the shadow colour and
    // opacity under the shadow transform, then restores both so the main pass that follows uses
    // the label's own colour.
    const Color3B realColor = _realColor;
    const uint8_t displayedOpacity = _displayedOpacity;
    _displayedOpacity = _shadowOpacity;
    setColor(_shadowColor3B);
    program->setUniformsForBuiltins(_shadowTransform);
    Node::updateTransform();
    drawPages();
    _displayedOpacity = displayedOpacity;
    setColor(realColor);
}

// Font atlas purge

void Label::onPurgeFontAtlas(FontAtlas* atlas)
{
    // Acts only for a TrueType label that uses the atlas being purged.
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || _fontAtlas != atlas)
        return;
    // Letter sprites lose their page textures and the batches go, because the pages are about to
    // be freed.
    for (const auto& [index, letter] : _letters)
        letter->setTexture(nullptr);
    clearBatchNodes();
    // The pointer stays for the comparison of the reset that follows.
    FontAtlasCache::releaseFontAtlas(_fontAtlas);
}

// Second half of the purge: the reference was already released, so the pointer is just cleared and
// a new atlas is fetched for the same config.
void Label::onResetFontAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || _fontAtlas != atlas)
        return;
    _fontAtlas = nullptr;
    // setTTFConfig marks the content dirty through setFontAtlas, so the next getLetter lays the
    // text out again and rebinds the letters.
    setTTFConfig(_fontConfig);
    // getLetter may lay the text out again, which can drop letters.
    std::vector<int> indices;
    // Indices are copied first, because the layout run by getLetter can erase entries from
    // _letters while the loop walks it.
    for (const auto& [index, letter] : _letters)
        indices.push_back(index);
    for (int index : indices)
        getLetter(index);
}

} // namespace engine
