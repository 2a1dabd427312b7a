// The read-back of our own PNG by its bands: it may say "the same" only where the PNG reader would give the picture
// back, and must say it for every file the encoder writes.

#include "imageio/pngbandcheck.h"
#include "imageio/pngbytes.h"
#include "imageio/pngchunks.h"
#include "imageio/pngencoder.h"
#include "imageio/pngreader.h"
#include "imageio/readback.h"
#include "support/noisepicture.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Odd sides, so that rows end inside the unfilter's four-pixel blocks; bands of 7 rows, the last one shorter.
constexpr int32_t Width = 37;
// 50 rows in bands of 7 make eight bands: bands 0 to 6 are full, and band 7 holds row 49 alone.
// The tests below index bands up to 6, so a smaller height or larger bands would put them out of
// range.
constexpr int32_t Height = 50;
constexpr int32_t BandRows = 7;

// Gradients with a little noise: the encoder's Huffman blocks and every row filter.
Picture Smooth()
{
    return SmoothPicture(Width, Height);
}

// The layout describes this file alone: offsets worked out from it are meaningless in a file
// encoded with other bands.
struct Encoded
{
    std::vector<uint8_t> file;
    PngLayout layout;
};

// Collects the encoder's output by appending each block it hands over, while the encoder fills in
// the layout through its last argument. A failed encode is reported with EXPECT, since ASSERT
// cannot be used in a function that returns a value, so the caller still gets whatever was
// written.
Encoded Encode(const Picture& picture, int threads = 3)
{
    Encoded encoded;
    PngOptions options;
    options.threads = threads;
    options.bandRows = BandRows;
    PngFailure error = PngFailure::None;
    const bool ok = EncodePng(
        picture,
        [&](const uint8_t* data, std::size_t size) {
            encoded.file.insert(encoded.file.end(), data, data + size);
            return true;
        },
        &error, options, &encoded.layout);
    EXPECT_TRUE(ok) << int(error);
    return encoded;
}

// Runs the band check on a file held in memory. The picture and layout are passed separately from
// the file, so a test can spoil any one of the three and leave the others right.
bool GivesBack(const std::vector<uint8_t>& file, const Picture& picture, const PngLayout& layout, int threads = 4)
{
    std::size_t at = 0;
    // Reads go forward only, from where the last one stopped. Near the end a read comes back
    // short, and after it with 0, which is how a cut file shows itself.
    const PngSource source = [&](uint8_t* to, std::size_t size) {
        const std::size_t n = std::min(size, file.size() - at);
        std::memcpy(to, file.data() + at, n);
        at += n;
        return n;
    };
    return OwnPngGivesBack(source, picture, layout, threads);
}

// Where band k's IDAT chunk begins.
std::size_t ChunkAt(const PngLayout& layout, std::size_t k)
{
    // The signature takes 8 bytes and the IHDR chunk 25: 4 of length, 4 of type, 13 of data and 4
    // of CRC. Each band before k then adds its data and the 12 bytes around it. With k equal to
    // the number of bands, the result is the chunk after the last band, which holds the Adler-32.
    std::size_t at = 8 + 25;
    for (std::size_t j = 0; j < k; ++j)
        at += layout.bands[j].dataSize + 12;
    return at;
}

// The yardstick for the band check: a full decode compared pixel by pixel, without the top byte.
// It walks Width x Height whatever the picture's own size, so it must not be given a picture of
// other sides.
bool ReaderGivesBack(const std::vector<uint8_t>& file, const Picture& picture)
{
    const PngReadResult read = ReadPng(file.data(), file.size(), UINT64_MAX);
    if (read.status != PngReadStatus::Decoded)
        return false;
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            if (((read.picture.At(x, y) ^ picture.At(x, y)) & 0x00FFFFFFu) != 0)
                return false;
    return true;
}

TEST(PngBandCheck, EveryFileTheEncoderWritesIsTheSame)
{
    const Picture smooth = Smooth();
    const Picture noise = NoisePicture(Width, Height, 9);
    Picture topBytes = Smooth(); // the top byte is never written, so never compared
    for (uint32_t& word : topBytes.Words())
        word |= 0xA5000000u;
    // The cast gives the three pointers one type; topBytes is not const, and a braced list of
    // mixed pointer types would not compile here.
    for (const Picture* picture : {&smooth, &noise, static_cast<const Picture*>(&topBytes)})
        for (const int threads : {1, 3}) {
            const Encoded encoded = Encode(*picture, threads);
            // Rounded up: (50 + 6) / 7 = 8 bands.
            ASSERT_EQ(encoded.layout.bands.size(), std::size_t((Height + BandRows - 1) / BandRows));
            // The reader is asked first, so that a failure below points at the band check and not
            // at the file.
            ASSERT_TRUE(ReaderGivesBack(encoded.file, *picture));
            for (const int checkers : {1, 2, 8})
                EXPECT_TRUE(GivesBack(encoded.file, *picture, encoded.layout, checkers))
                    << "threads " << threads << ", checkers " << checkers;
        }
    // A single band has no join to close.
    const Picture one = NoisePicture(5, 3, 2);
    // Three rows fit in one band of 7.
    const Encoded single = Encode(one);
    ASSERT_EQ(single.layout.bands.size(), 1u);
    EXPECT_TRUE(GivesBack(single.file, one, single.layout));
}

TEST(PngBandCheck, AnotherColourAnywhereIsNotTheSame)
{
    const Picture picture = Smooth();
    const Encoded encoded = Encode(picture);
    // A band's first row (unfiltered from the band above), a middle one, the last row, the first and last pixels.
    const struct
    {
        int32_t x, y;
        // One bit of one colour byte. It has to lie in the low 24 bits, as a change in the top
        // byte would not count as another colour.
        uint32_t flip;
    } cases[] = {{0, 0, 0x000001u},
                 {3, BandRows, 0x010000u},
                 {Width - 1, 2 * BandRows + 3, 0x000100u},
                 {Width - 1, Height - 1, 0x800000u},
                 {17, 4 * BandRows - 1, 0x000080u}};
    for (const auto& c : cases) {
        Picture other = picture;
        other.At(c.x, c.y) ^= c.flip;
        EXPECT_FALSE(GivesBack(encoded.file, other, encoded.layout)) << c.x << ", " << c.y;
    }
}

// Damage the reader refuses, or that gives other colours, with the chunk's CRC made right again where it would
// otherwise tell at once: the band check must never take what the reader does not.
TEST(PngBandCheck, DamageAnywhereIsNotTheSame)
{
    const Picture picture = Smooth();
    const Encoded clean = Encode(picture);
    const PngLayout& layout = clean.layout;
    // Takes the file by reference and seals the chunk from its length field on, with the size the
    // layout gives, so it fits only damage that leaves the chunk's size alone.
    const auto reseal = [&](std::vector<uint8_t>& file, std::size_t k) {
        SealPngChunk(file.data() + ChunkAt(layout, k), "IDAT", layout.bands[k].dataSize);
    };
    const std::size_t trailerAt = ChunkAt(layout, layout.bands.size());
    const struct
    {
        const char* what;
        // False means only that the reader's verdict is not tested, not that the reader must
        // accept the file.
        bool readerRefuses;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"a band's data, CRC resealed", false,
         [&](std::vector<uint8_t>& f) {
             // The 8 skips the chunk's length and type, so the flipped bit lies in the middle of
             // the compressed data.
             f[ChunkAt(layout, 2) + 8 + layout.bands[2].dataSize / 2] ^= 0x10;
             reseal(f, 2);
         }},
        {"a band's CRC", true, [&](std::vector<uint8_t>& f) { f[ChunkAt(layout, 3) + 8 + 1] ^= 0x01; }},
        {"the stream closed after the second band", true,
         [&](std::vector<uint8_t>& f) {
             // syncBit counts bits from the start of the band's data, lowest bit of each byte
             // first: bit 83 would be bit 3 of byte 10, mask 0x08. Set there, it marks the empty
             // stored block as final, and the deflate stream ends with six bands still to come.
             const uint64_t bit = layout.bands[1].syncBit;
             f[ChunkAt(layout, 1) + 8 + bit / 8] |= uint8_t(1u << (bit % 8));
             reseal(f, 1);
         }},
        {"the stored block of a join", true,
         [&](std::vector<uint8_t>& f) {
             // The band ends in the empty stored block's 00 00 FF FF. With FE last, the length's
             // complement no longer matches the length.
             f[ChunkAt(layout, 4) + 8 + layout.bands[4].dataSize - 1] = 0xFE;
             reseal(f, 4);
         }},
        {"the first band's zlib header", true,
         [&](std::vector<uint8_t>& f) {
             // After a first byte of 0x78, for instance, 0x7800 is 30720, which leaves 30 when
             // divided by 31.
             f[ChunkAt(layout, 0) + 8 + 1] = 0x00; // FCHECK then breaks the multiple of 31
             reseal(f, 0);
         }},
        {"the stream's Adler-32", true,
         [&](std::vector<uint8_t>& f) {
             // The last of the checksum's four bytes; the chunk's CRC is made right, so only the
             // checksum itself is wrong.
             f[trailerAt + 8 + 3] ^= 0x01;
             SealPngChunk(f.data() + trailerAt, "IDAT", 4);
         }},
        {"IEND's CRC", true, [&](std::vector<uint8_t>& f) { f.back() ^= 0x01; }},
        {"the IHDR's width, CRC resealed", true,
         [&](std::vector<uint8_t>& f) {
             // The lowest byte of the big-endian width, after the signature and the chunk's length
             // and type: 37 becomes 36, and the inflated data no longer fits the rows.
             f[8 + 8 + 3] ^= 0x01;
             SealPngChunk(f.data() + 8, "IHDR", 13);
         }},
        {"the last byte cut off", true, [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"the last band cut off", true, [&](std::vector<uint8_t>& f) { f.resize(ChunkAt(layout, 6) + 20); }},
        {"a byte after IEND", false, [](std::vector<uint8_t>& f) { f.push_back(0); }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = clean.file;
        c.spoil(file);
        // Shows that the damage is real before the band check is held to it.
        if (c.readerRefuses) {
            EXPECT_NE(ReadPng(file.data(), file.size(), UINT64_MAX).status, PngReadStatus::Decoded) << c.what;
        }
        EXPECT_FALSE(GivesBack(file, picture, layout)) << c.what;
    }
}

// File and picture agree here, and only the description of the bands is off.
TEST(PngBandCheck, ALayoutOtherThanTheFilesIsNotTheSame)
{
    const Picture picture = Smooth();
    const Encoded encoded = Encode(picture);
    const struct
    {
        const char* what;
        std::function<void(PngLayout&)> change;
    } cases[] = {
        {"a band's size", [](PngLayout& l) { l.bands[1].dataSize += 1; }},
        {"a band's stored block", [](PngLayout& l) { l.bands[2].syncBit -= 1; }},
        {"rows moved between bands",
         [](PngLayout& l) {
             // Band 0 now has 6 rows and band 1 has 8, starting at row 6. The rows still join
             // without a gap and add up to 50, so only the bands' data can give the mismatch away.
             l.bands[0].rows -= 1;
             l.bands[1].firstRow -= 1;
             l.bands[1].rows += 1;
         }},
        {"a band left out", [](PngLayout& l) { l.bands.pop_back(); }},
        {"no bands", [](PngLayout& l) { l.bands.clear(); }},
        {"another height", [](PngLayout& l) { l.height -= 1; }},
    };
    for (const auto& c : cases) {
        PngLayout layout = encoded.layout;
        c.change(layout);
        EXPECT_FALSE(GivesBack(encoded.file, picture, layout)) << c.what;
    }
}

// Where the bands do not match, the answer is the loader's, word for word, as for a file from anywhere else.
TEST(PngBandCheck, AReadBackThatFailsSaysWhatTheLoaderSays)
{
    const Picture picture = Smooth();
    const Encoded encoded = Encode(picture);
    Picture other = picture;
    // Row 2 * 7 = 14, which is where the "4 14" in the expected words comes from.
    other.At(4, 2 * BandRows) ^= 0x000100u;
    std::vector<uint8_t> damaged = encoded.file;
    // Byte 12 of band 1's data, with the CRC left as it was.
    damaged[ChunkAt(encoded.layout, 1) + 20] ^= 0x01;
    const struct
    {
        const std::vector<uint8_t>* file;
        const Picture* picture;
        std::string expected;
    } cases[] = {
        {&encoded.file, &picture, "None"},
        {&encoded.file, &other, "OtherColours 4 14 0 0"},
        {&damaged, &picture, "CannotReadBack (Truncated)"},
    };
    for (const auto& c : cases)
        for (const PngLayout* layout : {static_cast<const PngLayout*>(nullptr), &encoded.layout}) {
            // Each run gets its own bytes and a buffer opened at the start, since a read moves the
            // position. QBuffer only points at the byte array, which therefore has to be declared
            // first and outlive it.
            QByteArray bytes(reinterpret_cast<const char*>(c.file->data()), qsizetype(c.file->size()));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            // The same words are expected with and without a layout, so the band check may save
            // work but may not change the answer.
            EXPECT_EQ(Described(PictureReadBackProblem(&buffer, *c.picture, ImageFormat::Png,
                                                       QStringLiteral("saved.png"), layout)),
                      c.expected)
                << (layout != nullptr ? "by bands" : "by the loader");
        }
}

} // namespace
