/*
 * Compresses an RGB buffer into a JPEG file with libjpeg, one scanline at a time.
 */
#include "JpegWriter.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

bool writeJpeg(const char* path, int width, int height, int quality, const std::vector<unsigned char>& rgb)
{
    // 65500 is libjpeg's largest image side; a 2 by 2 picture needs at least 12 bytes.
    if (width <= 0 || height <= 0 || width > 65500 || height > 65500
        || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Row n starts at n * width * 3; jpeg_write_scanlines advances next_scanline, which ends
        // the loop.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * static_cast<size_t>(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}
