#pragma once

// PNG files written and read by libpng, the independent decoder our reader is held to. Only for test programs that
// find libpng (see tests/CMakeLists.txt).

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace libpngfiles {

using Bytes = std::vector<uint8_t>;

enum class Transparency {
    None,
    Present,      // a colour key that some pixels have, or an alpha value for every palette entry
    ShortPalette, // alpha values for the first half of the palette only
};

struct Shape
{
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    Transparency transparency = Transparency::None;
    int width = 1;
    int height = 1;
    uint32_t seed = 1;
};

inline std::string Describe(const Shape& s)
{
    static const char* const transparency[] = {"", ", tRNS", ", tRNS shorter than the palette"};
    return "colour type " + std::to_string(s.colourType) + ", " + std::to_string(s.bitDepth) + " bits" +
           (s.interlaced ? ", Adam7" : "") + transparency[static_cast<int>(s.transparency)] + ", " +
           std::to_string(s.width) + " x " + std::to_string(s.height);
}

inline int Channels(int colourType)
{
    return colourType == PNG_COLOR_TYPE_RGB          ? 3
           : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
           : colourType == PNG_COLOR_TYPE_RGBA       ? 4
                                                     : 1;
}

// Samples drawn at random, palettes not full at 8 bits; with a colour key, about a third of the pixels have the
// key's colour and others differ from it in one sample only.
inline Bytes Write(const Shape& s)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* target = static_cast<Bytes*>(png_get_io_ptr(p));
            target->insert(target->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::mt19937 random(s.seed);
    const int channels = Channels(s.colourType);
    const int entries = s.bitDepth == 8 ? 200 : 1 << s.bitDepth;
    const uint32_t top = s.colourType == PNG_COLOR_TYPE_PALETTE ? uint32_t(entries - 1) : (1u << s.bitDepth) - 1;
    std::vector<std::vector<uint32_t>> samples(static_cast<std::size_t>(s.height));
    for (auto& row : samples) {
        row.resize(static_cast<std::size_t>(s.width * channels));
        for (uint32_t& v : row)
            v = random() % (top + 1);
    }
    std::vector<png_color> palette(static_cast<std::size_t>(entries));
    std::vector<png_byte> alpha(static_cast<std::size_t>(entries));
    png_color_16 key{};
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (png_color& c : palette)
            c = {static_cast<png_byte>(random()), static_cast<png_byte>(random()), static_cast<png_byte>(random())};
        png_set_PLTE(png, info, palette.data(), entries);
        for (png_byte& a : alpha)
            a = static_cast<png_byte>(random());
        if (s.transparency != Transparency::None)
            png_set_tRNS(png, info, alpha.data(),
                         s.transparency == Transparency::ShortPalette ? std::max(1, entries / 2) : entries, nullptr);
    } else if (s.transparency != Transparency::None) {
        const std::vector<uint32_t> colour(samples[0].begin(), samples[0].begin() + channels);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const auto at = static_cast<std::size_t>(x * channels);
                const uint32_t draw = random() % 6;
                if (draw < 2)
                    std::copy(colour.begin(), colour.end(), samples[static_cast<std::size_t>(y)].begin() + at);
                if (draw == 2) { // the key's colour but for the last sample, one off
                    std::copy(colour.begin(), colour.end(), samples[static_cast<std::size_t>(y)].begin() + at);
                    uint32_t& last = samples[static_cast<std::size_t>(y)][at + std::size_t(channels) - 1];
                    last = last == top ? last - 1 : last + 1;
                }
            }
        if (s.colourType == PNG_COLOR_TYPE_GRAY)
            key.gray = static_cast<png_uint_16>(colour[0]);
        else
            key = {0, static_cast<png_uint_16>(colour[0]), static_cast<png_uint_16>(colour[1]),
                   static_cast<png_uint_16>(colour[2]), 0};
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const std::size_t rowBytes = (std::size_t(s.width) * std::size_t(channels * s.bitDepth) + 7) / 8;
    std::vector<Bytes> rows(static_cast<std::size_t>(s.height), Bytes(rowBytes, 0));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < s.height; ++y) {
        Bytes& row = rows[static_cast<std::size_t>(y)];
        const std::vector<uint32_t>& values = samples[static_cast<std::size_t>(y)];
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (s.bitDepth == 16) {
                row[2 * i] = static_cast<uint8_t>(values[i] >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(values[i]);
            } else {
                const std::size_t bit = i * std::size_t(s.bitDepth);
                row[bit / 8] |= static_cast<uint8_t>(values[i] << (8 - s.bitDepth - bit % 8));
            }
        }
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Opaque 8-bit RGB words (red in bits 16-23) as libpng's full read API gives them: palettes and low bit depths
// expanded, grey copied to red, green and blue, transparency stripped with the colours as stored, and 16-bit
// samples scaled by png_set_scale_16, which rounds v to the nearest v / 257. Empty when libpng refuses the file.
inline std::vector<uint32_t> ReadWords(const Bytes& file)
{
    struct Source
    {
        const Bytes* file;
        std::size_t at;
    } source{&file, 0};
    std::vector<uint32_t> words;
    std::vector<Bytes> rows;
    std::vector<png_bytep> pointers;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* from = static_cast<Source*>(png_get_io_ptr(p));
        if (from->file->size() - from->at < length)
            png_error(p, "read past the end");
        std::memcpy(data, from->file->data() + from->at, length);
        from->at += length;
    });
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != 3 * std::size_t(width))
        png_error(png, "not 8-bit RGB after the transformations");
    rows.assign(height, Bytes(3 * std::size_t(width)));
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    for (const Bytes& row : rows)
        for (std::size_t x = 0; x < width; ++x)
            words.push_back(uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2]);
    return words;
}

// The same through libpng's simplified API as 8-bit RGBA, alpha left out. It takes 16-bit samples for linear light
// and converts them to sRGB, so it is an oracle for files of up to 8 bits a sample only.
inline std::vector<uint32_t> ReadWordsSimplified(const Bytes& file)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return {};
    std::vector<uint32_t> words;
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4)
        words.push_back(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return words;
}

} // namespace libpngfiles
