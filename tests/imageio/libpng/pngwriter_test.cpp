/*
 * Encodes generated pictures with EncodePng or WritePng and judges the bytes that come out.
 * Pictures come from MakePicture, whose fixed seeding makes a run repeatable, and Encoded gathers
 * the writer's output in memory. The round trips pass those bytes through Qt, libpng and a strict
 * reader built here on ReadLayout, then compare colours with the source. Other tests look at the
 * chunk layout, the file size against Qt's, and failing devices, sinks and thread starts. The last
 * one hides a message, saves the picture, loads it and extracts the message again.
 */
#include "imageio/childprocess.h"
#include "imageio/imageio.h"
#include "imageio/pngwriter.h"
#include "imageio/support.h"
#include "stegano/commands.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixed so that a failing picture can be made again; the round trips also print it in their trace.
constexpr uint32_t Seed = 20240612;

// ---- The picture kinds a photographer saves ----

enum class Kind { Smooth, JpegLike, Noise };

// The result becomes part of the round trips' test names, so each text must differ and hold only
// letters, digits or underscores, which is what GoogleTest accepts there.
const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Smooth:
        return "smooth";
    case Kind::JpegLike:
        return "jpeglike";
    case Kind::Noise:
        return "noise";
    }
    return "?";
}

// Slow waves in each channel with a little sensor noise; the top byte is random and must not reach the file.
Picture Smooth(int32_t width, int32_t height, uint32_t seed)
{
    Picture picture(width, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-2, 2);
    // The wave stays within 128 - 90 = 38 and 128 + 90 = 218, and noise moves it by at most 2, so
    // values run from 36 to 220. The clamp takes effect only if these constants grow. It matters
    // because a value outside 0 to 255 would spill into the neighbouring channel when the word is
    // put together.
    const auto channel = [&](double phase, int32_t x, int32_t y) {
        const double v = 128 + 90 * std::sin(x * 0.031 + y * 0.017 + phase) * std::cos(y * 0.023 - x * 0.007);
        return uint32_t(std::clamp(int(std::lround(v)) + noise(random), 0, 255));
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture.At(x, y) =
                (random() & 0xFF000000u) | (channel(0.0, x, y) << 16) | (channel(1.3, x, y) << 8) | channel(2.9, x, y);
    return picture;
}

// A photo as a camera's JPEG gives it: blocks, ringing and smoothed noise.
Picture JpegLike(int32_t width, int32_t height, uint32_t seed)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The round trip through JPEG happens in memory, and the lossy result becomes the source
    // picture. Later comparisons are therefore against the decoded JPEG, not against the smooth
    // picture it began as.
    EXPECT_TRUE(ToQImage(Smooth(width, height, seed)).save(&buffer, "JPEG", 85));
    QImage decoded;
    EXPECT_TRUE(decoded.loadFromData(jpeg, "JPEG"));
    return FromQImage(decoded);
}

Picture MakePicture(Kind kind, int32_t width, int32_t height)
{
    // The size is mixed in so that different shapes get different noise: 300 x 200 gives 20240612
    // + 300 * 7919 + 200 = 22616512. The kind is not mixed in, so JpegLike starts from the same
    // pixels that Smooth yields at that size.
    const uint32_t seed = Seed + uint32_t(width) * 7919u + uint32_t(height);
    switch (kind) {
    case Kind::Smooth:
        return Smooth(width, height, seed);
    case Kind::JpegLike:
        return JpegLike(width, height, seed);
    case Kind::Noise:
        return NoisePicture(width, height, seed, TopByte::Random);
    }
    return {};
}

// Runs the writer with a sink that accepts everything. A failure is recorded with EXPECT, since
// ASSERT cannot be used in a function that returns a value, and the bytes received so far are
// still returned. A bandRows of 0 leaves the band height to the writer.
std::vector<uint8_t> Encoded(const Picture& picture, int threads, int32_t bandRows)
{
    std::vector<uint8_t> bytes;
    PngFailure error = PngFailure::None;
    PngOptions options;
    options.threads = threads;
    options.bandRows = bandRows;
    const PngSink keep = [&](const uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    };
    const bool ok = EncodePng(picture, keep, &error, options);
    EXPECT_TRUE(ok) << int(error);
    return bytes;
}

// ---- Three decoders ----

struct Decoded
{
    Picture picture;
    std::string error; // empty when decoded
};

Decoded DecodeWithQt(const std::vector<uint8_t>& png)
{
    QImage image;
    if (!image.loadFromData(png.data(), int(png.size()), "PNG"))
        return {{}, "Qt could not read it"};
    return {FromQImage(image), {}};
}

// libpng's warnings count as failures: it accepts, with a warning, streams that other decoders refuse.
Decoded DecodeWithLibpng(const std::vector<uint8_t>& png)
{
    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return {{}, std::string("libpng: ") + image.message};
    // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE depends on it, and
    // the second call converts to it. With three bytes per pixel and a row stride of 0, the rows
    // lie packed without padding, as the loop below expects.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {{}, std::string("libpng: ") + image.message};
    // Both calls can succeed and still leave a warning here, so this check is what turns a warning
    // into a failure.
    if (image.warning_or_error != 0)
        return {{}, std::string("libpng warned: ") + image.message};
    Picture picture(int32_t(image.width), int32_t(image.height));
    const uint8_t* p = rgb.data();
    for (uint32_t& word : picture.Words()) {
        word = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        p += 3;
    }
    return {std::move(picture), {}};
}

// ISO/IEC 15948 (PNG) Annex D, bit by bit: independent of the table-driven CRC the writer uses.
uint32_t Crc32(const uint8_t* data, std::size_t size)
{
    // Processes the low bit first with the reversed polynomial. The term 0u - (crc & 1u) is all
    // ones when the low bit is set and 0 otherwise, so the polynomial is applied without a branch.
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t BigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct Layout
{
    std::vector<std::string> chunks; // types in file order
    uint32_t width = 0;
    uint32_t height = 0;
    // The header fields start at -1, which no byte of a file can give. Without a 13-byte IHDR they
    // stay so, and DecodeStrictly refuses the file.
    int bitDepth = -1;
    int colourType = -1;
    int compression = -1;
    int filter = -1;
    int interlace = -1;
    std::vector<uint8_t> zlib; // the IDAT data joined
    std::string error;
};

// Walks the chunks, checking every CRC and that nothing follows IEND.
Layout ReadLayout(const std::vector<uint8_t>& png)
{
    Layout layout;
    // Returns the layout as read so far together with the reason, so callers must look at error
    // before they use the other fields.
    const auto fail = [&](std::string why) {
        layout.error = std::move(why);
        return layout;
    };
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0)
        return fail("no PNG signature");
    std::size_t at = 8;
    // The emptiness test must come first, because back() on an empty vector is undefined. The walk
    // ends at the first IEND, and whatever lies behind it is caught after the loop.
    while (layout.chunks.empty() || layout.chunks.back() != "IEND") {
        // A chunk takes at least 12 bytes: length, type and CRC of 4 each. Checking this first
        // keeps the reads below inside the file, and the subtraction cannot wrap because at never
        // passes the end.
        if (png.size() - at < 12)
            return fail("truncated chunk at " + std::to_string(at));
        const uint32_t length = BigEndian(&png[at]);
        // Written as a subtraction so that a huge length, such as 0xFFFFFFFF, is compared as it
        // stands and not added to an offset.
        if (png.size() - at - 12 < length)
            return fail("chunk overruns the file at " + std::to_string(at));
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        const uint8_t* data = &png[at + 8];
        // The CRC covers the type and the data but not the length field, hence the start at offset
        // 4 and the 4 extra bytes.
        if (Crc32(&png[at + 4], 4 + length) != BigEndian(data + length))
            return fail("bad CRC in " + type);
        if (type == "IHDR" && length == 13) {
            layout.width = BigEndian(data);
            layout.height = BigEndian(data + 4);
            layout.bitDepth = data[8];
            layout.colourType = data[9];
            layout.compression = data[10];
            layout.filter = data[11];
            layout.interlace = data[12];
        }
        // One zlib stream may be split over IDAT chunks at any byte, so the parts mean something
        // only when joined in file order.
        if (type == "IDAT")
            layout.zlib.insert(layout.zlib.end(), data, data + length);
        layout.chunks.push_back(type);
        at += 12 + std::size_t(length);
    }
    if (at != png.size())
        layout.error = "bytes after IEND";
    return layout;
}

// Picks the neighbour nearest to a + b - c. The order of the comparisons settles ties and is part
// of the format: with a = 0, b = 15, c = 10 the estimate is 5, a and c are both 5 away, and a must
// win. Choosing c would give 10 and spoil the rest of the row.
int PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Our own reader: libdeflate's inflater (not zlib's, which Qt and libpng share) must consume the joined stream
// exactly, Adler-32 included, and yield exactly the filtered rows.
Decoded DecodeStrictly(const std::vector<uint8_t>& png)
{
    const Layout layout = ReadLayout(png);
    if (!layout.error.empty())
        return {{}, layout.error};
    if (layout.bitDepth != 8 || layout.colourType != 2 || layout.compression != 0 || layout.filter != 0 ||
        layout.interlace != 0)
        return {{}, "not 8-bit RGB, deflate, filter method 0, no interlace"};
    const std::size_t stride = std::size_t(layout.width) * 3;
    // Each row is one filter byte and three bytes per pixel, so 5 x 40 needs 16 * 40 = 640 bytes.
    // The buffer has exactly that size, which makes a stream holding more data fail to decompress.
    std::vector<uint8_t> filtered((stride + 1) * layout.height);
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    std::size_t consumed = 0, produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        inflater.get(), layout.zlib.data(), layout.zlib.size(), filtered.data(), filtered.size(), &consumed, &produced);
    if (result != LIBDEFLATE_SUCCESS)
        return {{}, "libdeflate: result " + std::to_string(int(result))};
    // Success alone is not enough: the stream may end before the joined data does, or yield fewer
    // bytes than the rows need. Both counts have to match.
    if (consumed != layout.zlib.size() || produced != filtered.size())
        return {{}, "zlib stream of the wrong length"};

    Picture picture(int32_t(layout.width), int32_t(layout.height));
    // PNG filters treat the row above the first one as zeros, so prev must start out zeroed.
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    for (uint32_t y = 0; y < layout.height; ++y) {
        const uint8_t* row = &filtered[y * (stride + 1)];
        for (std::size_t i = 0; i < stride; ++i) {
            // The neighbours are the same channel one pixel to the left, above, and above left; 3
            // is the number of bytes per pixel. Left of the first pixel they count as 0.
            const int a = i >= 3 ? cur[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
            int predicted = 0;
            switch (row[0]) {
            case 0:
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                // The sum is taken as int and must not be cut to 8 bits first: (200 + 100) / 2 is
                // 150, while a wrapped sum would give 22.
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = PaethPredictor(a, b, c);
                break;
            default:
                return {{}, "filter type " + std::to_string(row[0])};
            }
            // Filtering works modulo 256, so the cast must wrap: 250 + 10 gives 4.
            cur[i] = uint8_t(row[1 + i] + predicted);
        }
        for (uint32_t x = 0; x < layout.width; ++x)
            picture.At(int32_t(x), int32_t(y)) =
                (uint32_t(cur[3 * x]) << 16) | (uint32_t(cur[3 * x + 1]) << 8) | cur[3 * x + 2];
        // The finished row becomes the one above. The old contents now in cur do no harm, since
        // cur[i - 3] is read only after this row has written it.
        prev.swap(cur);
    }
    return {std::move(picture), {}};
}

struct Decoder
{
    const char* name;
    Decoded (*decode)(const std::vector<uint8_t>&);
};
// The round trips run each entry in turn, so a decoder added here is applied to every shape and
// kind.
const Decoder Decoders[] = {{"Qt", DecodeWithQt}, {"libpng", DecodeWithLibpng}, {"strict", DecodeStrictly}};

// ---- Round trips ----

struct RoundTripCase
{
    Kind kind;
    int32_t width;
    int32_t height;
    int32_t bandRows; // 0: the writer's own choice
};

class PngRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

// Whatever the thread count, the same file; every decoder reads back every colour bit, so every carrier bit.
TEST_P(PngRoundTrip, EveryDecoderReadsTheColoursBack)
{
    const RoundTripCase& c = GetParam();
    SCOPED_TRACE(testing::Message() << "seed " << Seed);
    const Picture picture = MakePicture(c.kind, c.width, c.height);
    // Stops here if the picture could not be made, for example when the JPEG step failed, so that
    // the writer is not blamed for it.
    ASSERT_EQ(picture.Width(), c.width);
    const std::vector<uint8_t> png = Encoded(picture, 1, c.bandRows);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents of both files on a
    // mismatch.
    for (int threads : {2, 3, 8})
        EXPECT_TRUE(Encoded(picture, threads, c.bandRows) == png) << threads << " threads wrote another file";
    for (const Decoder& decoder : Decoders) {
        const Decoded decoded = decoder.decode(png);
        ASSERT_EQ(decoded.error, "") << decoder.name;
        // The source has random top bytes, while the words built by the libpng and strict decoders
        // have 0 there, so only the colours can be compared.
        EXPECT_TRUE(decoded.picture == ColoursOnly(picture)) << decoder.name << " read other colours";
    }
}

std::vector<RoundTripCase> RoundTripCases()
{
    // The kind given here is only a filler that the loop below replaces. Seven shapes with three
    // kinds make 21 cases.
    const RoundTripCase shapes[] = {
        {Kind::Noise, 300, 200, 7},  // 28 bands of 7 rows and a short one of 4
        {Kind::Noise, 301, 199, 0},  // odd width, one band
        {Kind::Noise, 1, 1, 0},      //
        {Kind::Noise, 1, 37, 5},     // a column in bands, the last of 2 rows
        {Kind::Noise, 37, 1, 0},     // a single row
        {Kind::Noise, 5, 40, 1},     // one row per band: the most joins
        {Kind::Noise, 1000, 1200, 0} // several bands of the writer's own height, the last one short
    };
    std::vector<RoundTripCase> cases;
    for (Kind kind : {Kind::Smooth, Kind::JpegLike, Kind::Noise})
        for (RoundTripCase shape : shapes) {
            shape.kind = kind;
            cases.push_back(shape);
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngRoundTrip, testing::ValuesIn(RoundTripCases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             const RoundTripCase& c = info.param;
                             // Test names must be unique within the suite, so size and band height
                             // both go in, as in noise_300x200_bands7.
                             return std::string(KindName(c.kind)) + "_" + std::to_string(c.width) + "x" +
                                    std::to_string(c.height) + "_bands" + std::to_string(c.bandRows);
                         });

TEST(PngWriter, WritesOnlyEightBitRgbChunksInOrder)
{
    // 45 rows in bands of 10 make four full bands and one of 5, so the layout is checked on a file
    // put together from several bands.
    const std::vector<uint8_t> png = Encoded(MakePicture(Kind::Smooth, 123, 45), 3, 10);
    const Layout layout = ReadLayout(png);
    ASSERT_EQ(layout.error, "");
    EXPECT_EQ(layout.width, 123u);
    EXPECT_EQ(layout.height, 45u);
    EXPECT_EQ(layout.bitDepth, 8);
    EXPECT_EQ(layout.colourType, 2) << "RGB: no palette, no alpha";
    EXPECT_EQ(layout.compression, 0);
    EXPECT_EQ(layout.filter, 0);
    EXPECT_EQ(layout.interlace, 0);
    // Must stop the test when it fails: front() and back() need a chunk to look at, and the loop
    // needs at least one between IHDR and IEND to check anything.
    ASSERT_GE(layout.chunks.size(), 3u);
    EXPECT_EQ(layout.chunks.front(), "IHDR");
    EXPECT_EQ(layout.chunks.back(), "IEND");
    for (std::size_t k = 1; k + 1 < layout.chunks.size(); ++k)
        EXPECT_EQ(layout.chunks[k], "IDAT") << "chunk " << k;
}

std::vector<uint8_t> WrittenByQt(const Picture& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ToQImage(picture).save(&buffer, "PNG"));
    return {bytes.begin(), bytes.end()};
}

// Speed must not cost space: filter choice and deflate level together keep files near Qt's default.
TEST(PngWriter, FilesAreAtMostALittleLargerThanQtsDefault)
{
    for (Kind kind : {Kind::Smooth, Kind::JpegLike, Kind::Noise}) {
        const Picture picture = MakePicture(kind, 640, 480);
        // Measured for each kind separately, so a gain on one cannot hide a loss on another. The
        // limit of 1.05 lets a file of 420 kB pass where Qt writes 400 kB.
        const double ratio = double(Encoded(picture, 2, 0).size()) / double(WrittenByQt(picture).size());
        EXPECT_LE(ratio, 1.05) << KindName(kind);
    }
}

// ---- Failures ----

TEST(PngWriter, DeviceFailureAnywhereIsReportedWithItsReason)
{
    const Picture picture = MakePicture(Kind::Smooth, 200, 150);
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        PictureProblem error;
        ASSERT_TRUE(WritePng(picture, &buffer, &error, 2)) << Described(error);
    }
    const qint64 size = whole.size();
    ASSERT_GT(size, 1000);
    // The capacities fall on and around the file's joints. The signature takes 8 bytes and IHDR 25
    // more, so 32 is one byte short of the header's end and 40 lies within the next chunk's length
    // and type. IEND takes 12 bytes, so size - 12 loses all of it and size - 1 only its last byte.
    for (qint64 capacity : {qint64(0), qint64(8), qint64(32), qint64(40), size / 2, size - 12, size - 1}) {
        SCOPED_TRACE(testing::Message() << "device full after " << capacity << " of " << size << " bytes");
        FailDevice device(capacity);
        PictureProblem error;
        EXPECT_FALSE(WritePng(picture, &device, &error, 2));
        EXPECT_EQ(Described(error), "WritingFailed PNG (System device full)");
    }
    // Shows that the refusals above came from the missing room alone, and that the writer needs no
    // byte beyond the file itself.
    FailDevice roomy(size);
    PictureProblem error;
    EXPECT_TRUE(WritePng(picture, &roomy, &error, 2)) << "a device with just enough room: " << Described(error);
}

// A refusing sink must stop busy workers and those waiting for room, and have seen only a prefix of the file.
TEST(PngWriter, RefusingSinkStopsEveryThread)
{
    const Picture picture = MakePicture(Kind::Noise, 300, 200);
    const std::vector<uint8_t> whole = Encoded(picture, 1, 2);
    // Refusals at the first call, early, midway and at the very end meet the workers in different
    // states. Bands of 2 rows give 100 bands for 8 threads, so much work is still open at the
    // early ones.
    for (std::size_t accept : {std::size_t(0), std::size_t(100), whole.size() / 3, whole.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "sink refuses after " << accept << " of " << whole.size() << " bytes");
        std::vector<uint8_t> seen;
        PngOptions options;
        options.threads = 8;
        options.bandRows = 2;
        PngFailure error = PngFailure::None;
        const bool ok = EncodePng(
            picture,
            [&](const uint8_t* data, std::size_t n) {
                // A piece is taken whole or not at all. If the writer went on after a refusal, a
                // smaller piece could still fit here, and the prefix check below would show the
                // gap.
                if (seen.size() + n > accept)
                    return false;
                seen.insert(seen.end(), data, data + n);
                return true;
            },
            &error, options);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, PngFailure::NotWritten);
        // std::equal reads as many bytes from whole as seen holds, so the length has to be checked
        // first.
        ASSERT_LE(seen.size(), whole.size());
        EXPECT_TRUE(std::equal(seen.begin(), seen.end(), whole.begin()));
    }
}

TEST(PngWriter, WhereThreadsCannotStartTheFileIsTheSame)
{
    const Picture picture = MakePicture(Kind::Noise, 300, 200);
    // Made before any child runs, so the reference file does not come from under the limits being
    // tested.
    const std::vector<uint8_t> whole = Encoded(picture, 1, 2);
    // Eight compressors of about 0.7 MB each are made before any thread starts.
    for (const NamedLimits& c : ThreadStartLimits(rlim_t{6} << 20)) {
        SCOPED_TRACE(c.what);
        // The comparison happens in the child and comes back as text, because a check that fails
        // there is not counted in this process.
        const ChildRun run =
            RunInChild([&] { return Encoded(picture, 8, 2) == whole ? "same" : "another file"; }, true, c.limits);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output, "same");
    }
}

TEST(PngWriter, RefusesWhatItCannotWriteAndWritesNothing)
{
    const Picture picture = NoisePicture(4, 4, Seed, TopByte::Random);
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PictureProblem error;
        EXPECT_FALSE(WritePng(Picture(), &buffer, &error));
        EXPECT_EQ(Described(error), "NoPicture");
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_FALSE(WritePng(Picture(), &buffer, nullptr)) << "no error text wanted";
    }
    // A device that was never opened and one opened only for reading must both be refused with the
    // same problem, before a byte is written.
    for (bool open : {false, true}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (open)
            buffer.open(QIODevice::ReadOnly);
        PictureProblem error;
        EXPECT_FALSE(WritePng(picture, &buffer, &error));
        EXPECT_EQ(Described(error), "NoDevice PNG");
        EXPECT_TRUE(bytes.isEmpty());
    }
    PictureProblem error;
    EXPECT_FALSE(WritePng(picture, nullptr, &error));
    EXPECT_EQ(Described(error), "NoDevice PNG");
}

// ---- What the writer is for ----

TEST(PngWriter, HiddenMessageIsFoundAgainAfterSaving)
{
    KeyMaterial key{};
    std::mt19937 random(Seed);
    // Filled from the seeded generator so that the key, like the pictures, is the same in each
    // run.
    for (uint8_t& b : key)
        b = uint8_t(random());
    const std::string message = "Meet me at the old mill at nine.";
    for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX}) {
        SCOPED_TRACE(method == SteganoMethod::Naive ? "Naive" : "Random X");
        const InsertOutcome inserted = InsertCommand(MakePicture(Kind::JpegLike, 300, 200), message, 0, method, key);
        ASSERT_TRUE(inserted.ok);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PictureProblem error;
        ASSERT_TRUE(WritePng(inserted.picture, &buffer, &error, 3)) << Described(error);

        const LoadResult loaded = LoadPictureFromBytes(bytes, QStringLiteral("saved.png"));
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        // Extraction is given the picture and the key but not the method, so the same call has to
        // find the message for both methods. A single changed carrier bit in saving or loading
        // could lose it.
        const ExtractOutcome found = RunExtract(loaded.picture, key);
        EXPECT_TRUE(found.found);
        EXPECT_EQ(found.text, message);
        EXPECT_EQ(found.flag, 0);
    }
}

} // namespace
