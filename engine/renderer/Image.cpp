/*
 * Turns image files into pixel buffers and back. initWithImageData first inflates TXZ or
 * gzip-wrapped bytes, then sniffs the signature with detectFormat and hands the bytes to one
 * format loader. The PNG and JPEG loaders fill plain decode structs through libpng and libjpeg,
 * and each shown loader ends by handing a malloc'ed buffer to setSingleLevel after releaseData has
 * freed the old one. saveToFile runs the reverse path, dropping alpha and encoding RGB rows to PNG
 * or JPEG. Process-wide GPU capability flags and the PVR premultiplied-alpha flag live in atomics
 * shared by all images.
 */
#include "engine/renderer/Image.h"

#include "engine/base/DeflateLimits.h"
#include "engine/base/MallocBuffer.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureContainers.h"
#include "engine/renderer/TgaImage.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <emmintrin.h>

// libpng and libjpeg report errors by longjmp. The functions that call
// setjmp, and every frame a jump can cross, hold only plain data (no objects
// with destructors); their state lives in the structs below, reached through
// a pointer, so that it survives the jump.

namespace engine {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// A PVR v2 header is 52 bytes and carries its "PVR!" tag at offset 44, which detectFormat reads,
// so shorter data is never taken for PVR.
constexpr size_t kPvrHeaderSize = 52;
constexpr size_t kPkmHeaderSize = 16;
constexpr int kJpegQuality = 90;
constexpr int kPngPaletteEntries = 256;

// Shared by every Image on every thread; setGpuSupport packs all flags into this one word so a
// reader gets them all from a single store.
std::atomic<unsigned> s_gpuSupportBits{0};
std::atomic<bool> s_pvr2Premultiplied{false};

enum GpuSupportBit : unsigned {
    kPvrtcBit = 1u << 0,
    kS3tcBit = 1u << 1,
    kAtitcBit = 1u << 2,
    kNpotBit = 1u << 3,
    kBgra8888Bit = 1u << 4,
};

// All decoder state lives here rather than in decodePng's locals so the error branch after a
// longjmp still sees the rows and pixels to free; callers zero it first, so those pointers start
// out null.
struct PngDecode {
    const unsigned char* source;
    size_t size;
    size_t offset;
    png_structp png;
    png_infop info;
    png_bytep* rows;
    unsigned char* pixels;
    size_t dataLen;
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
};

// c x (a + 1) >> 8 for R, G and B of each RGBA pixel; A stays. Four pixels
// at a time in 16-bit lanes (255 x 256 fits), then the rest one by one.
void premultiplyPixels(unsigned char* pixel, size_t count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    // Selects byte 3 of each 32-bit pixel, the alpha, so the result keeps the original alpha and
    // takes the scaled R, G and B.
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t n = 0;
    for (; n + 4 <= count; n += 4, pixel += 16) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
        // Widens each byte to a 16-bit lane: low holds pixels 0 and 1, high holds pixels 2 and 3.
        __m128i low = _mm_unpacklo_epi8(four, zero);
        __m128i high = _mm_unpackhi_epi8(four, zero);
        // Broadcasts each pixel's alpha (word 3 of each 64-bit half) over its four lanes and adds
        // one, giving a + 1 per pixel.
        const __m128i lowAlpha = _mm_add_epi16(
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(low, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)), one);
        const __m128i highAlpha = _mm_add_epi16(
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)), one);
        // Example: c = 200, a = 127 gives 200 x 128 >> 8 = 100; a = 255 gives c x 256 >> 8 = c, so
        // opaque pixels are unchanged, and a = 0 gives 0.
        low = _mm_srli_epi16(_mm_mullo_epi16(low, lowAlpha), 8);
        high = _mm_srli_epi16(_mm_mullo_epi16(high, highAlpha), 8);
        // Every lane is at most 255 after the shift, so the saturating pack loses nothing.
        const __m128i scaled = _mm_packus_epi16(low, high);
        const __m128i result = _mm_or_si128(_mm_and_si128(four, alphaBytes), _mm_andnot_si128(alphaBytes, scaled));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), result);
    }
    // The 0 to 3 pixels left after the four-wide loop, by the same formula.
    for (; n < count; ++n, pixel += 4) {
        const unsigned alpha = pixel[3] + 1u;
        pixel[0] = static_cast<unsigned char>(pixel[0] * alpha >> 8);
        pixel[1] = static_cast<unsigned char>(pixel[1] * alpha >> 8);
        pixel[2] = static_cast<unsigned char>(pixel[2] * alpha >> 8);
    }
}

// Premultiplies each RGBA row as libpng hands it over, while it is still in
// the cache, instead of in a pass over the whole image afterwards. Rows of
// interlaced images come a pass at a time, each pixel once.
void pngPremultiplyRow(png_structp, png_row_infop row, png_bytep data)
{
    // Checked per row because the callback is installed for every PNG; gray, gray-alpha and RGB
    // rows pass through untouched.
    if (row->color_type == PNG_COLOR_TYPE_RGB_ALPHA && row->bit_depth == 8)
        premultiplyPixels(data, row->width);
}

void pngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    // Asking for more than is left raises a libpng error, which longjmps back into decodePng's
    // error branch; the subtraction cannot underflow because offset never passes size.
    if (length > decode->size - decode->offset)
        png_error(png, "pngReaderCallback failed");
    std::memcpy(out, decode->source + decode->offset, length);
    decode->offset += length;
}

// Fills decode->pixels (malloc'ed) with 8-bit samples. False on any error.
bool decodePng(PngDecode* decode)
{
    // No custom error functions are passed, so libpng reports failures by longjmp to the buffer
    // set just below.
    decode->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!decode->png)
        return false;
    decode->info = png_create_info_struct(decode->png);
    if (!decode->info) {
        png_destroy_read_struct(&decode->png, nullptr, nullptr);
        return false;
    }
    // Reached again by every png_error; frees whatever was allocated so far, relying on the zeroed
    // struct for what was not.
    if (setjmp(png_jmpbuf(decode->png))) {
        png_destroy_read_struct(&decode->png, &decode->info, nullptr);
        std::free(decode->rows);
        decode->rows = nullptr;
        std::free(decode->pixels);
        decode->pixels = nullptr;
        return false;
    }
    // Makes png_read_info refuse any width or height above kMaxDimension.
    png_set_user_limits(decode->png, Image::kMaxDimension, Image::kMaxDimension);
    png_set_read_fn(decode->png, decode, pngRead);
    png_read_info(decode->png, decode->info);
    // Pixels the file is too short to hold are refused before anything is
    // allocated for them (the user limits keep the product in range).
    const size_t storedBytes = png_get_rowbytes(decode->png, decode->info)
                               * static_cast<size_t>(png_get_image_height(decode->png, decode->info));
    // storedBytes is the size before the transforms below; pixel data that would have to inflate
    // by more than kMaxDeflateRatio from the whole file is rejected.
    if (storedBytes / kMaxDeflateRatio > decode->size)
        png_error(decode->png, "more pixels than the file can hold");

    const int colorType = png_get_color_type(decode->png, decode->info);
    const int bitDepth = png_get_bit_depth(decode->png, decode->info);
    // The transforms below bring every input to 8-bit gray, gray-alpha, RGB or RGBA, the color
    // types initWithPngData accepts.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(decode->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(decode->png);
    if (png_get_valid(decode->png, decode->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(decode->png);
    if (bitDepth == 16)
        png_set_strip_16(decode->png);
    if (bitDepth < 8)
        png_set_packing(decode->png);
    // Lets png_read_image deinterlace by itself, running all passes over the full row array.
    png_set_interlace_handling(decode->png);
    png_set_read_user_transform_fn(decode->png, pngPremultiplyRow);
    // Must follow the transforms so the width, color type and row bytes read next describe the
    // output rows, not the stored ones.
    png_read_update_info(decode->png, decode->info);

    decode->width = png_get_image_width(decode->png, decode->info);
    decode->height = png_get_image_height(decode->png, decode->info);
    decode->colorType = png_get_color_type(decode->png, decode->info);
    const size_t rowBytes = png_get_rowbytes(decode->png, decode->info);
    // Both sides are within the user limits, so this cannot overflow.
    decode->dataLen = rowBytes * decode->height;
    // Allocated only after the size checks above; if either malloc fails, png_error jumps to the
    // branch that frees the other.
    decode->pixels = static_cast<unsigned char*>(std::malloc(decode->dataLen));
    decode->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * decode->height));
    if (!decode->pixels || !decode->rows)
        png_error(decode->png, "out of memory");
    // Row y starts y x rowBytes into the single pixel block, so the image ends up as one
    // contiguous buffer.
    for (png_uint_32 y = 0; y < decode->height; ++y)
        decode->rows[y] = decode->pixels + y * rowBytes;
    png_read_image(decode->png, decode->rows);
    // Reading up to the end chunk is what tells a cut file from a whole one.
    png_read_end(decode->png, nullptr);

    // On success only the row array is freed; the pixels go to the caller.
    png_destroy_read_struct(&decode->png, &decode->info, nullptr);
    std::free(decode->rows);
    decode->rows = nullptr;
    return true;
}

struct JpegError {
    jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installed as error_exit: formats the message into the struct, then jumps to the setjmp in
// decodeJpeg or encodeJpeg, so control returns there instead of to libjpeg's default exit.
[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// A negative level is a warning in libjpeg; every other message is dropped.
void jpegEmitMessage(j_common_ptr info, int level)
{
    // libjpeg pads a cut stream with grey and only warns; we treat it as
    // the failure it is, at once rather than after filling every row.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        jpegErrorExit(info);
}

// Keeps libjpeg from printing anything.
void jpegOutputMessage(j_common_ptr) {}

// jpeg_std_error fills in the default handlers first, then three are replaced; the message buffer
// starts empty.
void installJpegErrorHandler(JpegError* error)
{
    jpeg_std_error(&error->manager);
    error->manager.error_exit = jpegErrorExit;
    error->manager.emit_message = jpegEmitMessage;
    error->manager.output_message = jpegOutputMessage;
    error->message[0] = '\0';
}

// Kept outside decodeJpeg's frame so it survives the longjmp; callers zero the struct so pixels
// and cmykRow start null.
struct JpegDecode {
    jpeg_decompress_struct info;
    JpegError error;
    const unsigned char* source;
    size_t size;
    unsigned char* pixels;
    unsigned char* cmykRow;
    size_t dataLen;
    int width;
    int height;
    bool grey;
};

// Adobe writes CMYK inverted (0 is full ink), which is what files carry;
// libjpeg-turbo leaves the samples as stored.
void cmykRowToRgb(const unsigned char* cmyk, unsigned char* rgb, int width)
{
    // Scales each stored channel by k: with 0 as full ink, c = 255 and k = 255 give (65025 + 127)
    // / 255 = 255, and c = 0 gives 0, so either channel at full ink makes the output dark.
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = cmyk[3];
        rgb[0] = static_cast<unsigned char>((cmyk[0] * k + 127) / 255);
        rgb[1] = static_cast<unsigned char>((cmyk[1] * k + 127) / 255);
        rgb[2] = static_cast<unsigned char>((cmyk[2] * k + 127) / 255);
    }
}

// Fills decode->pixels (malloc'ed) with grey or RGB rows. False on any error.
bool decodeJpeg(JpegDecode* decode)
{
    // libjpeg needs err set before jpeg_create_decompress, and any error from here on jumps to the
    // branch below.
    decode->info.err = &decode->error.manager;
    installJpegErrorHandler(&decode->error);
    if (setjmp(decode->error.jump)) {
        jpeg_destroy_decompress(&decode->info);
        std::free(decode->pixels);
        decode->pixels = nullptr;
        std::free(decode->cmykRow);
        decode->cmykRow = nullptr;
        return false;
    }
    jpeg_create_decompress(&decode->info);
    jpeg_mem_src(&decode->info, decode->source, static_cast<unsigned long>(decode->size));
    // Reads only the header; a broken header raises an error through jpegErrorExit.
    jpeg_read_header(&decode->info, TRUE);
    if (decode->info.image_width > static_cast<JDIMENSION>(Image::kMaxDimension)
        || decode->info.image_height > static_cast<JDIMENSION>(Image::kMaxDimension)) {
        jpeg_destroy_decompress(&decode->info);
        return false;
    }
    // Huffman coding spends at least a bit on every 8 x 8 block of the image
    // (its first coefficient's difference), so pixels the file is too short
    // to hold are refused before anything is allocated for them (the limits
    // above keep the product in range). Arithmetic coding can pack a flat
    // picture tighter; such files are held to the same bound.
    const size_t blocks = ((static_cast<size_t>(decode->info.image_width) + 7) / 8)
                          * ((static_cast<size_t>(decode->info.image_height) + 7) / 8);
    // Example: 4096 x 4096 is 512 x 512 = 262144 blocks, so at least 32768 bytes of input are
    // needed.
    if (blocks / 8 > decode->size) {
        jpeg_destroy_decompress(&decode->info);
        return false;
    }

    const J_COLOR_SPACE space = decode->info.jpeg_color_space;
    // YCCK is decoded to CMYK by libjpeg and then converted here row by row like stored CMYK.
    const bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
    decode->grey = space == JCS_GRAYSCALE;
    // Anything other than gray or CMYK/YCCK is asked for as RGB, so the output is 1 or 3 bytes per
    // pixel.
    decode->info.out_color_space = decode->grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&decode->info);

    decode->width = static_cast<int>(decode->info.output_width);
    decode->height = static_cast<int>(decode->info.output_height);
    const size_t rowBytes = static_cast<size_t>(decode->width) * (decode->grey ? 1 : 3);
    decode->dataLen = rowBytes * static_cast<size_t>(decode->height);
    decode->pixels = static_cast<unsigned char*>(std::malloc(decode->dataLen));
    // CMYK rows are 4 bytes per pixel, so they land in a scratch row and are converted into the
    // 3-byte target row.
    if (cmyk)
        decode->cmykRow = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(decode->width) * 4));
    if (!decode->pixels || (cmyk && !decode->cmykRow))
        ERREXIT1(&decode->info, JERR_OUT_OF_MEMORY, 0);

    bool complete = true;
    while (decode->info.output_scanline < decode->info.output_height) {
        unsigned char* row = decode->pixels + decode->info.output_scanline * rowBytes;
        JSAMPROW target = cmyk ? decode->cmykRow : row;
        // Any count other than one row ends the loop, and the image is refused after cleanup.
        if (jpeg_read_scanlines(&decode->info, &target, 1) != 1) {
            complete = false;
            break;
        }
        if (cmyk)
            cmykRowToRgb(decode->cmykRow, row, decode->width);
    }
    // Both the complete and the short path destroy the decompressor and scratch row; only a
    // complete read keeps the pixels.
    jpeg_destroy_decompress(&decode->info);
    std::free(decode->cmykRow);
    decode->cmykRow = nullptr;
    if (!complete) {
        std::free(decode->pixels);
        decode->pixels = nullptr;
        return false;
    }
    return true;
}

// Like JpegDecode, kept outside encodeJpeg's frame so it survives the longjmp; the caller owns and
// closes the file.
struct JpegEncode {
    jpeg_compress_struct info;
    JpegError error;
    FILE* file;
    const unsigned char* rgb;
    int width;
    int height;
};

bool encodeJpeg(JpegEncode* encode)
{
    encode->info.err = &encode->error.manager;
    installJpegErrorHandler(&encode->error);
    if (setjmp(encode->error.jump)) {
        jpeg_destroy_compress(&encode->info);
        return false;
    }
    jpeg_create_compress(&encode->info);
    // Output goes through the stdio buffer; saveToFile's fclose is what flushes it.
    jpeg_stdio_dest(&encode->info, encode->file);
    encode->info.image_width = static_cast<JDIMENSION>(encode->width);
    encode->info.image_height = static_cast<JDIMENSION>(encode->height);
    encode->info.input_components = 3;
    encode->info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the color space must be set before it.
    jpeg_set_defaults(&encode->info);
    // TRUE limits the quantization tables to the baseline range.
    jpeg_set_quality(&encode->info, kJpegQuality, TRUE);
    jpeg_start_compress(&encode->info, TRUE);
    const size_t rowBytes = static_cast<size_t>(encode->width) * 3;
    // libjpeg takes non-const rows but only reads them, so the caller's RGB buffer is passed as
    // is.
    while (encode->info.next_scanline < encode->info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(encode->rgb) + encode->info.next_scanline * rowBytes;
        jpeg_write_scanlines(&encode->info, &row, 1);
    }
    jpeg_finish_compress(&encode->info);
    jpeg_destroy_compress(&encode->info);
    return true;
}

struct PngEncode {
    FILE* file;
    const unsigned char* rgb;
    int width;
    int height;
    png_structp png;
    png_infop info;
    png_colorp palette;
    png_bytep* rows;
};

bool encodePng(PngEncode* encode)
{
    // Default libpng error handling: any failure after the setjmp below lands in its branch.
    encode->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!encode->png)
        return false;
    encode->info = png_create_info_struct(encode->png);
    if (!encode->info) {
        png_destroy_write_struct(&encode->png, nullptr);
        return false;
    }
    // Frees the palette and row array if they were allocated; the zeroed struct keeps the others
    // null.
    if (setjmp(png_jmpbuf(encode->png))) {
        png_destroy_write_struct(&encode->png, &encode->info);
        std::free(encode->palette);
        encode->palette = nullptr;
        std::free(encode->rows);
        encode->rows = nullptr;
        return false;
    }
    // Writes through the caller's FILE; closing it is left to saveToFile.
    png_init_io(encode->png, encode->file);
    png_set_IHDR(encode->png, encode->info, static_cast<png_uint_32>(encode->width),
                 static_cast<png_uint_32>(encode->height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // A suggested palette; it means nothing for an RGB image.
    encode->palette = static_cast<png_colorp>(std::calloc(kPngPaletteEntries, sizeof(png_color)));
    if (!encode->palette)
        png_error(encode->png, "out of memory");
    png_set_PLTE(encode->png, encode->info, encode->palette, kPngPaletteEntries);
    png_write_info(encode->png, encode->info);

    encode->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(encode->height)));
    if (!encode->rows)
        png_error(encode->png, "out of memory");
    const size_t rowBytes = static_cast<size_t>(encode->width) * 3;
    // Rows point straight into the caller's RGB block; nothing is copied.
    for (int y = 0; y < encode->height; ++y)
        encode->rows[y] = const_cast<unsigned char*>(encode->rgb) + static_cast<size_t>(y) * rowBytes;
    png_write_image(encode->png, encode->rows);
    png_write_end(encode->png, encode->info);

    png_destroy_write_struct(&encode->png, &encode->info);
    std::free(encode->palette);
    encode->palette = nullptr;
    std::free(encode->rows);
    encode->rows = nullptr;
    return true;
}

// Compares only strlen(text) bytes; callers check the length of data first.
bool startsWith(const unsigned char* data, const char* text)
{
    return std::memcmp(data, text, std::strlen(text)) == 0;
}

} // namespace

Image::Image() = default;

Image::~Image()
{
    releaseData();
}

// Two ownership modes: unpacked images own one malloc'ed block per mip level and _data aliases
// level 0, so it is not freed separately; otherwise only _data is freed and the level records are
// just cleared.
void Image::releaseData()
{
    if (_unpack) {
        for (int i = 0; i < _numberOfMipmaps; ++i)
            std::free(_mipmaps[i].address);
    } else {
        std::free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _unpack = false;
    for (MipmapInfo& level : _mipmaps)
        level = MipmapInfo{};
    _numberOfMipmaps = 0;
}

// Does not free what was there; every shown caller calls releaseData first.
void Image::setSingleLevel(unsigned char* data, size_t dataLen)
{
    _data = data;
    _dataLen = static_cast<ssize_t>(dataLen);
}

// Takes ownership of either the one block (unpack false) or each level's block (unpack true);
// count must not exceed the mipmap array.
void Image::adoptLevels(unsigned char* data, size_t dataLen, const MipmapInfo* levels, int count, bool unpack)
{
    releaseData();
    for (int i = 0; i < count; ++i)
        _mipmaps[i] = levels[i];
    _numberOfMipmaps = count;
    _unpack = unpack;
    // In unpacked form data and dataLen are not used; level 0 stands for the whole image.
    if (unpack) {
        _data = _mipmaps[0].address;
        _dataLen = _mipmaps[0].len;
    } else {
        _data = data;
        _dataLen = static_cast<ssize_t>(dataLen);
    }
}

// Resolves the name through FileUtils; an empty or unreadable file returns false without decoding
// anything.
bool Image::initWithImageFile(const std::string& path)
{
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    const Data data = FileUtils::getInstance()->getDataFromFile(_filePath);
    return data.getSize() > 0 && initWithImageData(data.getBytes(), data.getSize());
}

// Uses the path exactly as given, with no lookup through fullPathForFilename.
bool Image::initWithImageFileThreadSafe(const std::string& fullpath)
{
    _filePath = fullpath;
    const Data data = FileUtils::getInstance()->getDataFromFile(fullpath);
    return data.getSize() > 0 && initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 1)
        return false;

    unsigned char* unpacked = nullptr;
    ssize_t unpackedLen = 0;
    // Both TXZ tags need at least 16 bytes; a negative length from inflateTXZBuffer means failure.
    if (dataLen >= 16 && (startsWith(data, "TXZ!") || startsWith(data, "TXZp"))) {
        unpackedLen = inflateTXZBuffer(data, dataLen, &unpacked);
        if (unpackedLen < 0)
            return false;
    } else if (dataLen >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        // Bytes starting 1F 8B, the gzip magic, are inflated whole before sniffing.
        if (inflateMemory(data, dataLen, &unpacked, &unpackedLen) != Z_OK)
            return false;
    }
    // Frees the inflated copy on every return below; a null pointer means nothing was inflated and
    // the caller's bytes are used.
    const MallocBuffer unpackedOwner(unpacked);
    const unsigned char* bytes = unpacked ? unpacked : data;
    const ssize_t length = unpacked ? unpackedLen : dataLen;

    // Recorded even when decoding fails; initWithTGAData overwrites it with TGA.
    _fileType = detectFormat(bytes, length);
    switch (_fileType) {
    case Format::PNG:
        return initWithPngData(bytes, length);
    case Format::JPG:
        return initWithJpgData(bytes, length);
    case Format::PVR:
        // Version 2 is tried first, and version 3 only if it refuses the data.
        return initWithPVRv2Data(bytes, length) || initWithPVRv3Data(bytes, length);
    case Format::ETC:
        return initWithETCData(bytes, length);
    case Format::S3TC:
        return initWithS3TCData(bytes, length);
    case Format::ATITC:
        return initWithATITCData(bytes, length);
    case Format::TIFF:
    case Format::WEBP:
        return false;
    default: {
        // Only TGA has no signature: whatever else is left is tried as one.
        const std::unique_ptr<TgaImage> tga = tgaLoadBuffer(bytes, length);
        return tga && tga->status == TgaImage::kOk && initWithTGAData(tga.get());
    }
    }
}

// Copies width x height x 4 bytes, so the caller keeps its buffer; example: 2 x 3 needs at least
// 24 bytes, and any extra is ignored. The image is left untouched on any refusal.
bool Image::initWithRawData(const unsigned char* pixels, ssize_t dataLen, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (dataLen < 0 || static_cast<size_t>(dataLen) < length)
        return false;
    auto* copy = static_cast<unsigned char*>(std::malloc(length));
    if (!copy)
        return false;
    std::memcpy(copy, pixels, length);
    releaseData();
    setSingleLevel(copy, length);
    _width = width;
    _height = height;
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = false;
    return true;
}

// Takes the caller's buffer to hold width x height x 4 bytes; the dimension check comes first so
// that product is computed only in range.
bool Image::initWithRawData(const unsigned char* pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    return initWithRawData(pixels, static_cast<ssize_t>(width) * height * 4, width, height);
}

// Checks run in a fixed order and the first match wins; each one checks the length it is about to
// read.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen <= 0)
        return Format::UNKNOWN;
    if (dataLen > 8 && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0)
        return Format::PNG;
    if (dataLen > 4 && data[0] == 0xFF && data[1] == 0xD8)
        return Format::JPG;
    if (dataLen > 4 && (std::memcmp(data, "II\x2A\x00", 4) == 0 || std::memcmp(data, "MM\x00\x2A", 4) == 0))
        return Format::TIFF;
    if (dataLen > 12 && startsWith(data, "RIFF") && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Format::WEBP;
    // PVR v2 keeps its tag at offset 44 and v3 at offset 0; both lie within one 52-byte header.
    if (dataLen >= static_cast<ssize_t>(kPvrHeaderSize)
        && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0))
        return Format::PVR;
    if (dataLen >= static_cast<ssize_t>(kPkmHeaderSize) && etc1PkmIsValid(data))
        return Format::ETC;
    if (dataLen >= 3 && startsWith(data, "DDS"))
        return Format::S3TC;
    // The KTX tag is read from byte 1, after the first byte of the file identifier.
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0)
        return Format::ATITC;
    return Format::UNKNOWN;
}

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 8 || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0)
        return false;
    // Zeroed so the decoder's error branch finds null rows and pixels.
    PngDecode decode{};
    decode.source = data;
    decode.size = static_cast<size_t>(dataLen);
    if (!decodePng(&decode))
        return false;

    PixelFormat format = PixelFormat::NONE;
    // Palettes were expanded during decoding, so PALETTE cannot come back; any other type frees
    // the pixels and refuses.
    switch (decode.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        format = PixelFormat::I8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        format = PixelFormat::AI88;
        break;
    case PNG_COLOR_TYPE_RGB:
        format = PixelFormat::RGB888;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        format = PixelFormat::RGBA8888;
        break;
    default:
        std::free(decode.pixels);
        return false;
    }
    // The old data is freed only once the new image has decoded, so a failed load keeps the
    // previous image.
    releaseData();
    setSingleLevel(decode.pixels, decode.dataLen);
    _width = static_cast<int>(decode.width);
    _height = static_cast<int>(decode.height);
    _renderFormat = format;
    // RGBA rows were premultiplied as they were read.
    _hasPremultipliedAlpha = format == PixelFormat::RGBA8888;
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 1)
        return false;
    // Zeroed for the same reason as in initWithPngData.
    JpegDecode decode{};
    decode.source = data;
    decode.size = static_cast<size_t>(dataLen);
    if (!decodeJpeg(&decode))
        return false;
    releaseData();
    setSingleLevel(decode.pixels, decode.dataLen);
    _width = decode.width;
    _height = decode.height;
    // decodeJpeg outputs 1 byte per pixel for gray and 3 for everything else, CMYK included.
    _renderFormat = decode.grey ? PixelFormat::I8 : PixelFormat::RGB888;
    _hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithTGAData(TgaImage* tgaData)
{
    if (!tgaData)
        return false;
    PixelFormat format = PixelFormat::NONE;
    // Types 2 and 10 are true-color (raw and run-length) and type 3 is raw gray; any other type or
    // depth leaves format NONE.
    if (tgaData->status == TgaImage::kOk && tgaData->imageData) {
        if (tgaData->type == 2 || tgaData->type == 10) {
            if (tgaData->pixelDepth == 16)
                format = PixelFormat::RGB5A1;
            else if (tgaData->pixelDepth == 24)
                format = PixelFormat::RGB888;
            else if (tgaData->pixelDepth == 32)
                format = PixelFormat::RGBA8888;
        } else if (tgaData->type == 3 && tgaData->pixelDepth == 8) {
            format = PixelFormat::I8;
        }
    }
    // A refused TGA's pixel buffer is freed and nulled here too.
    if (format == PixelFormat::NONE) {
        std::free(tgaData->imageData);
        tgaData->imageData = nullptr;
        return false;
    }
    releaseData();
    // Example: 4 x 2 at 24 bits is 4 x 2 x 3 = 24 bytes.
    setSingleLevel(tgaData->imageData,
                   static_cast<size_t>(tgaData->width) * tgaData->height * (tgaData->pixelDepth / 8));
    // The Image now owns the buffer; nulling it leaves the TgaImage without a pointer to it.
    tgaData->imageData = nullptr;
    _width = tgaData->width;
    _height = tgaData->height;
    _renderFormat = format;
    _fileType = Format::TGA;
    _hasPremultipliedAlpha = false;
    return true;
}

// Only RGBA8888 pixels are scaled, four bytes per pixel; the flag is set for any format.
void Image::premultipliedAlpha()
{
    if (_renderFormat == PixelFormat::RGBA8888 && _data)
        premultiplyPixels(_data, static_cast<size_t>(_dataLen) / 4);
    _hasPremultipliedAlpha = true;
}

bool Image::saveToFile(const std::string& filename)
{
    // Compressed formats and anything other than 8-bit RGB or RGBA are refused before the file is
    // opened.
    if (isCompressed() || (_renderFormat != PixelFormat::RGB888 && _renderFormat != PixelFormat::RGBA8888))
        return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string extension = files->getFileExtension(filename);
    const bool png = extension == ".png";
    if (!png && extension != ".jpg")
        return false;
    // Example: 2 x 2 RGBA needs 16 bytes of data and produces a 12-byte RGB copy.
    const size_t pixels = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    const size_t inBytes = _renderFormat == PixelFormat::RGBA8888 ? 4 : 3;
    if (!_data || pixels == 0 || static_cast<size_t>(_dataLen) < pixels * inBytes)
        return false;

    FILE* file = std::fopen(files->getFopenPath(filename).c_str(), "wb");
    if (!file)
        return false;

    // Both writers take RGB: alpha is dropped.
    MallocBuffer rgbCopy;
    // RGB888 data is encoded where it is; RGBA gets a packed copy freed by MallocBuffer.
    const unsigned char* rgb = _data;
    if (_renderFormat == PixelFormat::RGBA8888) {
        rgbCopy.reset(static_cast<unsigned char*>(std::malloc(pixels * 3)));
        if (!rgbCopy) {
            std::fclose(file);
            return false;
        }
        for (size_t n = 0; n < pixels; ++n)
            std::memcpy(rgbCopy.get() + n * 3, _data + n * 4, 3);
        rgb = rgbCopy.get();
    }

    bool written = false;
    if (png) {
        PngEncode encode{};
        encode.file = file;
        encode.rgb = rgb;
        encode.width = _width;
        encode.height = _height;
        written = encodePng(&encode);
    } else {
        JpegEncode encode{};
        encode.file = file;
        encode.rgb = rgb;
        encode.width = _width;
        encode.height = _height;
        written = encodeJpeg(&encode);
    }
    // A full disk shows up only when the buffered bytes are flushed.
    if (std::fclose(file) != 0)
        written = false;
    return written;
}

bool Image::hasAlpha() const
{
    // A format not found in the table counts as having no alpha.
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info && info->alpha;
}

bool Image::isCompressed() const
{
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info && info->compressed;
}

unsigned Image::getBitsPerPixel() const
{
    return bitsPerPixelForFormat(_renderFormat);
}

// Each flag becomes one bit; a relaxed store is enough since the word is only ever read whole.
void Image::setGpuSupport(const GpuSupport& support)
{
    unsigned bits = 0;
    bits |= support.pvrtc ? kPvrtcBit : 0u;
    bits |= support.s3tc ? kS3tcBit : 0u;
    bits |= support.atitc ? kAtitcBit : 0u;
    bits |= support.npot ? kNpotBit : 0u;
    bits |= support.bgra8888 ? kBgra8888Bit : 0u;
    s_gpuSupportBits.store(bits, std::memory_order_relaxed);
}

Image::GpuSupport Image::getGpuSupport()
{
    // Unpacks the bits back into a struct, with false for any bit never set.
    const unsigned bits = s_gpuSupportBits.load(std::memory_order_relaxed);
    GpuSupport support;
    support.pvrtc = bits & kPvrtcBit;
    support.s3tc = bits & kS3tcBit;
    support.atitc = bits & kAtitcBit;
    support.npot = bits & kNpotBit;
    support.bgra8888 = bits & kBgra8888Bit;
    return support;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool premultiplied)
{
    // Process-wide; relaxed because the flag is read on its own, with no other data tied to it.
    s_pvr2Premultiplied.store(premultiplied, std::memory_order_relaxed);
}

bool Image::pvrImagesHavePremultipliedAlpha()
{
    return s_pvr2Premultiplied.load(std::memory_order_relaxed);
}

} // namespace engine
