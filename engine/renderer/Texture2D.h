#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/renderer/PixelFormat.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class GLProgram;
class Image;
class SpriteFrame;
struct FontDefinition;
struct MipmapInfo;

// One GL 2D texture: uploads decoded pixels (one level or a mipmap chain,
// plain or compressed), converting between pixel formats on the way, and
// keeps the size, format, filtering and premultiplied-alpha flag. Can also
// render a text in a system font. Main thread only (GL context).
class Texture2D : public Ref {
public:
    // Filters and wraps as GL enumerations.
    struct TexParams {
        GLuint minFilter = GL_LINEAR;
        GLuint magFilter = GL_LINEAR;
        GLuint wrapS = GL_CLAMP_TO_EDGE;
        GLuint wrapT = GL_CLAMP_TO_EDGE;
    };

    Texture2D();
    ~Texture2D() override;

    virtual std::string getDescription() const;

    // The one upload path. False without levels, for a format outside the
    // pixel-format table, a compressed format the GPU lacks, a level shorter
    // than its size needs, or a GL error while uploading.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // One level; the content size becomes the pixel size whatever is passed.
    bool initWithData(const void* data, int dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // Converts to the default alpha pixel format unless the image is
    // compressed or has several levels. False for an image larger than the
    // GPU's maximum texture size (nothing uploaded) or a failed upload.
    bool initWithImage(Image* image);
    // The text rendered in a system font (the sizes scaled to pixels).
    bool initWithString(const char* text, const FontDefinition& definition);

    // Replaces a rectangle of level 0 with tightly packed rows of the
    // texture's pixel format. False when there is no GL texture yet.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Builds the mipmap chain when the GL version has glGenerateMipmap.
    void generateMipmap();
    void setTexParameters(const TexParams& texParams);
    // Nearest filtering from now on.
    void setAliasTexParameters();
    // Linear filtering from now on.
    void setAntiAliasTexParameters();

    // A null frame sets the insets of the texture itself.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    void removeSpriteFrameCapInset(SpriteFrame* spriteFrame);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    // The frame's insets (the texture's own for a null frame); zero when none.
    Rect getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    // In points: the pixel size divided by the director's content scale factor.
    Size getContentSize() const;
    const Size& getContentSizeInPixels() const { return _contentSize; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    // Set before an upload to have a one-level texture get a generated chain.
    void setGenerateMipmapsRequested(bool requested) { _generateMipmapsRequested = requested; }
    bool isGenerateMipmapsRequested() const { return _generateMipmapsRequested; }
    GLProgram* getGLProgram() const { return _shaderProgram; }
    // Retained.
    void setGLProgram(GLProgram* program);
    bool isAntialiasEnabled() const { return _antialiasEnabled; }

    // The pixel-format table and conversions (PixelFormat.h).
    static const PixelFormatInfoMap& getPixelFormatInfoMap();
    static unsigned bitsPerPixelForFormat(PixelFormat format);
    static PixelFormat convertDataToFormat(const unsigned char* data, int dataLen, PixelFormat from, PixelFormat to,
                                           unsigned char** outData, int* outDataLen);

    // The format initWithImage and initWithString convert to (AUTO keeps
    // the image's own).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

private:
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap;
    };

    void bindAndSetFilters(GLint minFilter, GLint magFilter);

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    bool _generateMipmapsRequested = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    std::unique_ptr<NinePatchInfo> _ninePatchInfo;
};

} // namespace engine
