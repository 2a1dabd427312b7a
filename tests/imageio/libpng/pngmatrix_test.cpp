// Every kind of PNG file the format allows, written by libpng and read back by libpng and by our load: the same
// words for every colour type, bit depth, interlace method and transparency, on odd sizes.

#include "imageio/imageio.h"
#include "imageio/pngreader.h"
#include "imageio/support.h"
#include "support/libpngfiles.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

using libpngfiles::Shape;
using libpngfiles::Transparency;

QByteArray AsQt(const libpngfiles::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::vector<Shape> Matrix()
{
    struct Kind
    {
        int colourType;
        std::vector<int> bitDepths;
        std::vector<Transparency> transparencies;
    };
    const Kind kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, {Transparency::None, Transparency::Present}},
        {PNG_COLOR_TYPE_RGB, {8, 16}, {Transparency::None, Transparency::Present}},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, {Transparency::None, Transparency::Present, Transparency::ShortPalette}},
        {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, {Transparency::None}},
        {PNG_COLOR_TYPE_RGBA, {8, 16}, {Transparency::None}},
    };
    struct Size
    {
        int width, height;
    };
    // 33 x 17 leaves every Adam7 pass a partial block at the right and the bottom; 3 x 2 leaves some passes empty.
    const Size sizes[] = {{1, 1}, {3, 2}, {33, 17}};
    std::vector<Shape> shapes;
    uint32_t seed = 1;
    for (const Kind& kind : kinds)
        for (const int bitDepth : kind.bitDepths)
            for (const bool interlaced : {false, true})
                for (const Transparency transparency : kind.transparencies)
                    for (const Size& size : sizes)
                        shapes.push_back(
                            {kind.colourType, bitDepth, interlaced, transparency, size.width, size.height, seed++});
    return shapes;
}

} // namespace

TEST(PngMatrix, EveryKindOfFileLoadsToLibpngsWords)
{
    for (const Shape& shape : Matrix()) {
        SCOPED_TRACE(libpngfiles::Describe(shape));
        const libpngfiles::Bytes file = libpngfiles::Write(shape);
        ASSERT_FALSE(file.empty());
        const std::vector<uint32_t> expected = libpngfiles::ReadWords(file);
        ASSERT_EQ(expected.size(), std::size_t(shape.width) * std::size_t(shape.height));
        if (shape.bitDepth <= 8) {
            EXPECT_EQ(libpngfiles::ReadWordsSimplified(file), expected) << "the two libpng readers disagree";
        }

        const LoadResult loaded = LoadPictureFromBytes(AsQt(file), QStringLiteral("matrix.png"));
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(loaded.picture.Width(), shape.width);
        EXPECT_EQ(loaded.picture.Height(), shape.height);
        EXPECT_EQ(WordsOf(loaded.picture), expected);
        const bool alpha = shape.colourType == PNG_COLOR_TYPE_GRAY_ALPHA || shape.colourType == PNG_COLOR_TYPE_RGBA;
        EXPECT_EQ(loaded.transparencyDropped, alpha || shape.transparency != Transparency::None);
        EXPECT_EQ(loaded.sixteenBitRounded, shape.bitDepth == 16);

        const PngReadResult read = ReadPng(file.data(), file.size(), uint64_t{1} << 30);
        EXPECT_EQ(read.status, PngReadStatus::Decoded);
        EXPECT_EQ(read.picture, loaded.picture);
    }
}

// Interlaced and 16-bit files once went to Qt's reader, which gave the right words for all but colour-keyed files:
// those words stay.
TEST(PngMatrix, FilesWithoutAColourKeyKeepTheWordsQtsReaderGaveThem)
{
    for (const Shape& shape : Matrix()) {
        if (shape.transparency != Transparency::None && shape.colourType != PNG_COLOR_TYPE_PALETTE)
            continue;
        SCOPED_TRACE(libpngfiles::Describe(shape));
        const libpngfiles::Bytes file = libpngfiles::Write(shape);
        QByteArray bytes = AsQt(file);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        const Picture qt = FromQImage(reader.read());
        ASSERT_FALSE(qt.IsEmpty());
        const LoadResult loaded = LoadPictureFromBytes(bytes, QStringLiteral("matrix.png"));
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(loaded.picture, qt);
    }
}

// Every 16-bit value, grey and in each colour channel, against the rule written out: the nearest v / 257, the
// rounding the load has always given 16-bit files.
TEST(PngMatrix, SixteenBitSamplesRoundToTheNearestEightBitValue)
{
    for (const int colourType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA}) {
        SCOPED_TRACE(colourType);
        const int channels = libpngfiles::Channels(colourType);
        libpngfiles::Bytes file;
        {
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            png_set_write_fn(
                png, &file,
                [](png_structp p, png_bytep data, png_size_t length) {
                    auto* target = static_cast<libpngfiles::Bytes*>(png_get_io_ptr(p));
                    target->insert(target->end(), data, data + length);
                },
                nullptr);
            png_set_IHDR(png, info, 256, 256, 16, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            // Pixel v holds v in red (or grey), v + 1 in green, v + 2 in blue, all modulo 2^16; alpha runs the
            // other way.
            libpngfiles::Bytes row(256 * std::size_t(channels) * 2);
            for (uint32_t y = 0; y < 256; ++y) {
                for (uint32_t x = 0; x < 256; ++x)
                    for (int c = 0; c < channels; ++c) {
                        const uint32_t v = c == 3 ? 0xFFFF - (y * 256 + x) : (y * 256 + x + uint32_t(c)) & 0xFFFF;
                        row[(x * std::size_t(channels) + std::size_t(c)) * 2] = uint8_t(v >> 8);
                        row[(x * std::size_t(channels) + std::size_t(c)) * 2 + 1] = uint8_t(v);
                    }
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
            png_destroy_write_struct(&png, &info);
        }
        const auto nearest = [](uint32_t v) { return (v * 255 + 32767) / 65535; };
        std::vector<uint32_t> expected;
        for (uint32_t v = 0; v < 65536; ++v)
            expected.push_back(channels == 1
                                   ? nearest(v) * 0x010101u
                                   : nearest(v) << 16 | nearest((v + 1) & 0xFFFF) << 8 | nearest((v + 2) & 0xFFFF));
        const LoadResult loaded = LoadPictureFromBytes(AsQt(file), QStringLiteral("values.png"));
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(WordsOf(loaded.picture), expected);
        EXPECT_EQ(libpngfiles::ReadWords(file), expected); // png_set_scale_16 follows the same rule
    }
}
