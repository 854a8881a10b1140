/*
 * Creates and manages one OpenGL 2D texture object. initWithImage and initWithString reduce their
 * input to pixel data, converting uncompressed pixels to the process-wide default alpha format
 * when one is set. They pass it through initWithData to initWithMipmaps, which checks every level,
 * picks filters from the antialias flag and uploads each level. initWithMipmaps records the size,
 * format and mipmap state only after every level succeeds; the filter setters, updateWithData and
 * generateMipmap depend on that state. The texture also holds optional nine-patch cap insets per
 * sprite frame and forwards pixel-format queries to the engine's free functions.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/Device.h"
#include "engine/platform/FontDefinition.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {

// Shared by every texture. AUTO keeps the source format; changing it affects only later inits,
// never textures already made.
PixelFormat s_defaultAlphaPixelFormat = PixelFormat::AUTO;

// Compressed formats come in 4 x 4 blocks of bpp x 2 bytes.
constexpr size_t kBlockSide = 4;

// The largest of 8, 4, 2, 1 that divides a row, so that GL reads tightly
// packed rows.
GLint unpackAlignmentForRow(size_t bytesPerRow)
{
    // Examples: an RGB888 row 10 pixels wide is 30 bytes and gets 2; an RGBA8888 row 3 wide is 12
    // bytes and gets 4.
    if (bytesPerRow % 8 == 0)
        return 8;
    if (bytesPerRow % 4 == 0)
        return 4;
    if (bytesPerRow % 2 == 0)
        return 2;
    return 1;
}

// Bytes a level of the given size needs in the format.
size_t levelBytes(const PixelFormatInfo& info, int width, int height)
{
    // Compressed sizes round up to whole blocks: a 10 x 6 level at bpp 4 is 3 x 2 blocks of 8
    // bytes, 48 bytes. Uncompressed RGBA8888 at 10 x 6 is 10 * 6 * 32 / 8 = 240 bytes.
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    const size_t bpp = static_cast<size_t>(info.bpp);
    if (info.compressed)
        return ((w + kBlockSide - 1) / kBlockSide) * ((h + kBlockSide - 1) / kBlockSide) * bpp * 2;
    return w * h * bpp / 8;
}

// Horizontal then vertical nibble of the system-font renderer's alignment
// code; 0 for a vertical alignment it does not know.
int alignmentCode(const FontDefinition& definition)
{
    // Example: vertical CENTER with horizontal LEFT gives 0x31. Any horizontal value other than
    // LEFT or CENTER gets 0x2.
    int vertical = 0;
    switch (definition.vertAlignment) {
    case TextVAlignment::TOP:
        vertical = 0x1;
        break;
    case TextVAlignment::CENTER:
        vertical = 0x3;
        break;
    case TextVAlignment::BOTTOM:
        vertical = 0x2;
        break;
    default:
        return 0;
    }
    int horizontal = 0x2;
    if (definition.alignment == TextHAlignment::LEFT)
        horizontal = 0x1;
    else if (definition.alignment == TextHAlignment::CENTER)
        horizontal = 0x3;
    return (vertical << 4) | horizontal;
}

} // namespace

Texture2D::Texture2D() = default;

Texture2D::~Texture2D()
{
    safeRelease(_shaderProgram);
    // Name 0 means no GL texture was ever made.
    if (_name)
        GL::deleteTexture(_name);
}

std::string Texture2D::getDescription() const
{
    return StringUtils::format("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                               _name, static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh),
                               static_cast<double>(_maxS), static_cast<double>(_maxT));
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh)
{
    // A null list or a level count of zero or less is rejected.
    if (!mipmaps || mipmapsNum <= 0)
        return false;
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (!info)
        return false;
    Configuration* configuration = Configuration::getInstance();
    // A compressed format needs at least one of the three compressed families reported as
    // supported.
    if (info->compressed && !configuration->supportsPVRTC() && !configuration->supportsS3TC()
        && !configuration->supportsATITC())
        return false;
    // Zero sizes pass, and their uncompressed levels need zero bytes.
    if (pixelsWide < 0 || pixelsHigh < 0)
        return false;

    // Every level must hold what its size needs: GL would read past a short one.
    {
        // Level sizes halve and floor at 1: 10 x 6, then 5 x 3, 2 x 1, 1 x 1. These checks run
        // before any GL call, so a rejected call leaves the current texture untouched.
        int width = pixelsWide;
        int height = pixelsHigh;
        for (int i = 0; i < mipmapsNum; ++i) {
            const size_t needed = levelBytes(*info, width, height);
            if (mipmaps[i].len < 0 || static_cast<size_t>(mipmaps[i].len) < needed
                || (needed > 0 && !mipmaps[i].address))
                return false;
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
        }
    }

    GLint alignment = 1;
    // Only a single uncompressed level gets a row-derived alignment; every other upload uses 1.
    if (mipmapsNum == 1 && !info->compressed)
        alignment = unpackAlignmentForRow(static_cast<size_t>(info->bpp) * static_cast<size_t>(pixelsWide) / 8);
    glcall::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    if (_name) {
        GL::deleteTexture(_name);
        _name = 0;
    }
    glcall::genTextures(1, &_name);
    GL::bindTexture2D(_name);

    // Mipmap minification filters are used only when several levels are uploaded here.
    const bool severalLevels = mipmapsNum > 1;
    GLint minFilter = 0;
    if (_antialiasEnabled)
        minFilter = severalLevels ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    else
        minFilter = severalLevels ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Mipmaps can be generated only for a single uploaded level. Without glGenerateMipmap the
    // GL_GENERATE_MIPMAP parameter is set before the upload, so the driver builds the chain when
    // level 0 is written.
    const bool generateAfterUpload = mipmapsNum == 1 && _generateMipmapsRequested;
    if (generateAfterUpload && !configuration->supportsGenerateMipmap())
        glcall::texParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);

    // Clears errors left by earlier calls, so the checks below see only ours.
    if (const GLenum error = glcall::getError())
        log("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/Texture2D",
            "engine::Texture2D::initWithMipmaps", __LINE__);

    // Desktop GL has no BGRA internal format: the driver swizzles into RGBA.
    const GLint internalFormat = info->internalFormat == GL_BGRA ? GL_RGBA : static_cast<GLint>(info->internalFormat);
    // Same halving as the check above, so each upload matches the length already verified.
    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        if (info->compressed) {
            glcall::compressedTexImage2D(GL_TEXTURE_2D, i, static_cast<GLenum>(internalFormat), width, height, 0,
                                         mipmaps[i].len, mipmaps[i].address);
        } else {
            glcall::texImage2D(GL_TEXTURE_2D, i, internalFormat, width, height, 0, info->format, info->type,
                               mipmaps[i].address);
        }
        // Each level is checked at once; a failure returns before any size or format is recorded.
        if (glcall::getError() != GL_NO_ERROR)
            return false;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }

    // Recorded only after every level went up.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    // The whole texture is used, so the coordinates run to 1.
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Reset here; initWithImage and initWithString set it afterwards.
    _hasPremultipliedAlpha = false;
    // True when several levels were uploaded or generation was requested.
    _hasMipmaps = severalLevels || _generateMipmapsRequested;

    // With glGenerateMipmap available, the chain is built after the single level is uploaded.
    if (generateAfterUpload && configuration->supportsGenerateMipmap())
        generateMipmap();

    // Every initialised texture starts with the position-texture shader.
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

bool Texture2D::initWithData(const void* data, int dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/)
{
    // The content size argument is ignored; initWithMipmaps derives it from the pixel size. The
    // const_cast only fits the pointer field; the upload reads from it.
    MipmapInfo level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = dataLen;
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithImage(Image* image)
{
    if (!image)
        return false;
    // With no configured limit the bound is 0, so any image with a non-zero side is rejected.
    const int maxTextureSize = Configuration::getInstance()->getValue("gl.max_texture_size", Value(0)).asInt();
    const int width = image->getWidth();
    const int height = image->getHeight();
    if (width > maxTextureSize || height > maxTextureSize)
        return false;

    const PixelFormat renderFormat = image->getRenderFormat();
    PixelFormat target = s_defaultAlphaPixelFormat;
    // NONE or AUTO keeps the image's own format.
    if (target == PixelFormat::NONE || target == PixelFormat::AUTO)
        target = renderFormat;

    // Images with several levels upload as stored: no conversion, and premultiplied alpha stays
    // false.
    if (image->getNumberOfMipmaps() > 1)
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat, width, height);

    const PixelFormatInfo* info = findPixelFormatInfo(renderFormat);
    if (!info)
        return false;
    const ssize_t imageBytes = image->getDataLen();
    // The length must fit the int that initWithData takes.
    if (imageBytes < 0 || imageBytes > INT32_MAX)
        return false;
    const int dataLen = static_cast<int>(imageBytes);
    const Size size(static_cast<float>(width), static_cast<float>(height));
    // Compressed data cannot be converted, so it uploads as is.
    if (info->compressed)
        return initWithData(image->getData(), dataLen, renderFormat, width, height, size);

    unsigned char* converted = nullptr;
    int convertedLen = 0;
    // Returns the format actually produced; converted may point at the image's own bytes, which
    // must not be freed.
    const PixelFormat format =
        convertDataToFormat(image->getData(), dataLen, renderFormat, target, &converted, &convertedLen);
    const bool uploaded = initWithData(converted, convertedLen, format, width, height, size);
    if (converted != image->getData())
        std::free(converted);
    // Set after the upload, because initWithMipmaps resets it.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return uploaded;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& definition)
{
    if (!text || !*text)
        return false;
    // An unknown vertical alignment gives 0, which ends the call.
    const int align = alignmentCode(definition);
    if (!align)
        return false;

    FontDefinition scaled = definition;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The font size is truncated after scaling: 12 at scale 1.25 becomes 15.
    scaled.fontSize = static_cast<int>(static_cast<float>(scaled.fontSize) * scale);
    scaled.dimensions.width *= scale;
    scaled.dimensions.height *= scale;
    scaled.stroke.strokeSize *= scale;
    scaled.shadow.shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = Device::getTextureDataForText(text, scaled, align, width, height, premultiplied);
    if (!pixels.getBytes() || pixels.getSize() <= 0)
        return false;
    // Negative sizes count as 0. Example: a 100 x 20 bitmap needs 8000 bytes, and the buffer must
    // hold at least that.
    const size_t needed = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    if (static_cast<size_t>(pixels.getSize()) < needed || needed > INT32_MAX)
        return false;

    unsigned char* data = pixels.getBytes();
    int dataLen = static_cast<int>(needed);
    PixelFormat format = PixelFormat::RGBA8888;
    unsigned char* converted = data;
    // The renderer's RGBA8888 bitmap is converted only when a different default is set.
    if (s_defaultAlphaPixelFormat != PixelFormat::RGBA8888 && s_defaultAlphaPixelFormat != PixelFormat::AUTO)
        format = convertDataToFormat(data, dataLen, PixelFormat::RGBA8888, s_defaultAlphaPixelFormat, &converted,
                                     &dataLen);
    // On this path dataLen holds the converted length.
    const bool uploaded = initWithData(converted, dataLen, format, width, height,
                                       Size(static_cast<float>(width), static_cast<float>(height)));
    if (converted != data)
        std::free(converted);
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    if (!_name)
        return false;
    // The update uses the format recorded at init, so the data must already be in that format.
    const PixelFormatInfo* info = findPixelFormatInfo(_pixelFormat);
    if (!info)
        return false;
    GL::bindTexture2D(_name);
    // The rows are tightly packed; an alignment left by another upload would
    // make GL skip bytes at the end of each row.
    glcall::pixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentForRow(static_cast<size_t>(info->bpp)
                                                                   * static_cast<size_t>(std::max(width, 0)) / 8));
    glcall::texSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

void Texture2D::generateMipmap()
{
    // Does nothing without glGenerateMipmap, and then leaves the mipmap flag as it was.
    if (!Configuration::getInstance()->supportsGenerateMipmap())
        return;
    GL::bindTexture2D(_name);
    glcall::generateMipmap(GL_TEXTURE_2D);
    _hasMipmaps = true;
}

void Texture2D::setTexParameters(const TexParams& texParams)
{
    GL::bindTexture2D(_name);
    // Values are cast straight to GLint and are not checked.
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams.minFilter));
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams.magFilter));
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
}

void Texture2D::bindAndSetFilters(GLint minFilter, GLint magFilter)
{
    GL::bindTexture2D(_name);
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled)
        return;
    // The flag changes even without a GL texture, so a later initWithMipmaps picks its filters
    // from it.
    _antialiasEnabled = false;
    if (_name)
        bindAndSetFilters(_hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters()
{
    if (_antialiasEnabled)
        return;
    _antialiasEnabled = true;
    if (_name)
        bindAndSetFilters(_hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR, GL_LINEAR);
}

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    // Allocated on the first inset.
    if (!_ninePatchInfo)
        _ninePatchInfo = std::make_unique<NinePatchInfo>();
    // A null frame sets the texture-wide inset instead of a per-frame one.
    if (!spriteFrame)
        _ninePatchInfo->capInsetSize = capInsets;
    else
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
}

void Texture2D::removeSpriteFrameCapInset(SpriteFrame* spriteFrame)
{
    // Keyed by the frame pointer; no table means nothing to remove.
    if (_ninePatchInfo)
        _ninePatchInfo->capInsetMap.erase(spriteFrame);
}

Rect Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const
{
    // A texture with no inset table reports a zero rect.
    if (!_ninePatchInfo)
        return Rect::ZERO;
    if (!spriteFrame)
        return _ninePatchInfo->capInsetSize;
    auto it = _ninePatchInfo->capInsetMap.find(spriteFrame);
    return it != _ninePatchInfo->capInsetMap.end() ? it->second : Rect::ZERO;
}

Size Texture2D::getContentSize() const
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Points from pixels: 200 pixels at a scale of 2 is 100 points.
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program)
{
    // Setting the same program again returns early, leaving the references unchanged.
    if (program == _shaderProgram)
        return;
    setRetained(_shaderProgram, program);
}

const PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    return engine::getPixelFormatInfoMap();
}

unsigned Texture2D::bitsPerPixelForFormat(PixelFormat format)
{
    return engine::bitsPerPixelForFormat(format);
}

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, int dataLen, PixelFormat from, PixelFormat to,
                                           unsigned char** outData, int* outDataLen)
{
    return engine::convertDataToFormat(data, dataLen, from, to, outData, outDataLen);
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    s_defaultAlphaPixelFormat = format;
}

PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return s_defaultAlphaPixelFormat;
}

} // namespace engine
