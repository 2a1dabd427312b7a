#include "childprocess.h"
#include "imageio/imageio.h"
#include "support.h"
#include "support/pictureproblem.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct ExactCase
{
    const char* file;
    int32_t width;
    std::vector<uint32_t> words; // row-major
};

// The values make_fixtures.py encodes, as the working words they must become.
const std::vector<uint32_t> Rgb3x2 = {0x123456, 0xFF0081, 0x01FE7F, 0x000000, 0xFFFFFF, 0xA55AC3};
const std::vector<uint32_t> Grey4x2 = {0x000000, 0x010101, 0x7F7F7F, 0x808080, 0xFEFEFE, 0xFFFFFF, 0x555555, 0xAAAAAA};
const std::vector<uint32_t> Palette4x2 = {0x123456, 0xFF0081, 0x01FE7F, 0xA55AC3,
                                          0x7F0001, 0x808182, 0xFFFFFF, 0x000000};

const ExactCase ExactCases[] = {
    {"rgb.png", 3, Rgb3x2},
    {"rgb24.bmp", 3, Rgb3x2},
    {"os2-topdown.bmp", 2, {0x030201, 0x060504, 0x090807, 0x0C0B0A}}, // its height a negative 16-bit number
    {"rgb.ppm", 3, Rgb3x2},
    {"rgb.tiff", 3, Rgb3x2},
    {"rgb.xpm", 3, Rgb3x2},
    {"icon.ico", 3, Rgb3x2},
    {"cursor.cur", 3, Rgb3x2},
    {"noextension", 3, Rgb3x2},   // identified by content
    {"png-named.jpg", 3, Rgb3x2}, // PNG content behind a JPEG name
    {"grey8.png", 4, Grey4x2},
    {"grey.pgm", 4, Grey4x2},
    {"mono.pbm", 3, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}},
    {"palette.gif", 4, Palette4x2},
    {"palette.png", 4, Palette4x2}, // its two transparent entries keep their colours
    // 16-bit samples round to the nearest 8-bit value: 0x12FF -> 0x13, 0x00FF -> 0x01, not truncated.
    {"rgb16.png", 2, {0x1300FF, 0x007F80, 0xFE0101, 0xAB1201}},
    {"rgb16-trns.png", 2, {0x1300FF, 0x007F80, 0xFE0101, 0xAB1201}}, // the second pixel's colour is the key
    {"rgb16-trns-interlaced.png", 2, {0x1300FF, 0x007F80, 0xFE0101, 0xAB1201}},
    // That PNG as an icon's entry, read by the PNG reader and not by Qt's; the .ico's second entry, a DIB, is not used.
    {"rgb16-trns.ico", 2, {0x1300FF, 0x007F80, 0xFE0101, 0xAB1201}},
    {"rgb16-trns.cur", 2, {0x1300FF, 0x007F80, 0xFE0101, 0xAB1201}},
    {"rgb16-trns.icns", 2, {0x1300FF, 0x007F80, 0xFE0101, 0xAB1201}}, // after a table of contents, before a 128 x 128
    // Masks before it, a small icon of another kind after it; and the small icon first, read by Qt's reader.
    {"mixed-png-first.icns", 2, {0x1300FF, 0x007F80, 0xFE0101, 0xAB1201}},
    {"mixed-is32-first.icns", 16, std::vector<uint32_t>(256, 0x102030)},
    {"grey-trns.png", 4, Grey4x2}, // 0x7F is the key
    {"rgb-interlaced.png", 3, Rgb3x2},
    {"alpha.png", 3, {0x123456, 0xFF0081, 0x01FE7F}}, // alpha 0x00, 0x80, 0xFF: dropped, not blended
    {"alpha16.png", 2, {0x1300FF, 0x807F80}},         // alpha 0x0000, 0x8000
    {"rgb.webp", 3, Rgb3x2},                          // lossless WebP
};

class LoadExact : public testing::TestWithParam<ExactCase>
{
};

TEST_P(LoadExact, GivesTheFileColoursAsOpaqueWords)
{
    const ExactCase& c = GetParam();
    const QString path = DataPath(c.file);
    const int32_t height = static_cast<int32_t>(c.words.size()) / c.width;

    const LoadResult fromFile = LoadPicture(path);
    ASSERT_TRUE(fromFile.ok) << Described(fromFile.problem);
    EXPECT_EQ(fromFile.picture.Width(), c.width);
    EXPECT_EQ(fromFile.picture.Height(), height);
    EXPECT_EQ(WordsOf(fromFile.picture), c.words);

    const LoadResult fromBytes = LoadPictureFromBytes(ReadBytes(path), QString::fromUtf8(c.file));
    ASSERT_TRUE(fromBytes.ok) << Described(fromBytes.problem);
    EXPECT_EQ(fromBytes.picture, fromFile.picture);
}

TEST(Load, SaysWhatTheWorkingFormDropped)
{
    const struct
    {
        const char* file;
        const char* format;
        bool transparency;
        bool sixteenBit;
    } cases[] = {
        {"rgb.png", "png", false, false},
        {"alpha.png", "png", true, false},
        {"alpha16.png", "png", true, true},
        {"rgb16.png", "png", false, true},
        {"grey8.png", "png", false, false},
        {"rgb.webp", "webp", false, false},
        {"png-named.jpg", "png", false, false},
        {"photo.jpg", "jpeg", false, false},
        {"rgb24.bmp", "bmp", false, false},
        // A colour key or a palette's transparency is transparency too.
        {"grey-trns.png", "png", true, false},
        {"rgb16-trns.png", "png", true, true},
        {"rgb16-trns.ico", "ico", true, true},
        {"palette.png", "png", true, false},
        {"rgb-interlaced.png", "png", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const LoadResult loaded = LoadPicture(DataPath(c.file));
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(loaded.format.toStdString(), c.format);
        EXPECT_EQ(loaded.transparencyDropped, c.transparency);
        EXPECT_EQ(loaded.sixteenBitRounded, c.sixteenBit);
    }
}

TEST(PictureFileFilter, OffersEveryInstalledReaderThenAllFiles)
{
    const QString filter = PictureFileFilter();
    EXPECT_TRUE(filter.startsWith(QLatin1String("Pictures ("))) << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(QLatin1String(");;All files (*)"))) << filter.toStdString();
    for (const char* pattern : {"*.png", "*.PNG", "*.bmp", "*.jpg", "*.jpeg", "*.JPG", "*.gif", "*.webp", "*.tif"})
        EXPECT_TRUE(filter.contains(QLatin1String(pattern) + QLatin1Char(' ')) ||
                    filter.contains(QLatin1String(pattern) + QLatin1Char(')')))
            << pattern;
    // Every pattern offered is one the loader takes.
    const QString patterns = filter.mid(10, filter.indexOf(QLatin1Char(')')) - 10);
    for (const QString& pattern : patterns.split(QLatin1Char(' '))) {
        SCOPED_TRACE(pattern.toStdString());
        const LoadResult refused = LoadPictureFromBytes(QByteArray("x"), QStringLiteral("a") + pattern.mid(1));
        EXPECT_NE(refused.problem.kind, PictureProblemKind::NoReader);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LoadExact, testing::ValuesIn(ExactCases),
                         [](const testing::TestParamInfo<ExactCase>& info) {
                             std::string name = info.param.file;
                             std::replace_if(
                                 name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST(Load, ExtensionIsMatchedWithoutRegardToCase)
{
    const QByteArray png = ReadBytes(DataPath("rgb.png"));
    for (const char* name : {"a.PNG", "a.Png", "dir.bmp/a.png"}) {
        const LoadResult result = LoadPictureFromBytes(png, QString::fromUtf8(name));
        EXPECT_TRUE(result.ok) << name << ": " << Described(result.problem);
        EXPECT_EQ(WordsOf(result.picture), Rgb3x2) << name;
    }
}

TEST(Load, JpegGivesApproximateColours)
{
    // Four flat 8 x 8 blocks; a flat block survives JPEG up to rounding in the colour conversion.
    struct Block
    {
        int x, y;
        uint32_t rgb;
    };
    const Block blocks[] = {{0, 0, 0xC83232}, {8, 0, 0x32C832}, {0, 8, 0x3232C8}, {8, 8, 0x808080}};
    for (const char* name : {"photo.jpg", "photo.JPEG", "photo.jpe", "photo.jfif"}) {
        SCOPED_TRACE(name);
        const LoadResult result = LoadPictureFromBytes(ReadBytes(DataPath("photo.jpg")), QString::fromUtf8(name));
        ASSERT_TRUE(result.ok) << Described(result.problem);
        ASSERT_EQ(result.picture.Width(), 16);
        ASSERT_EQ(result.picture.Height(), 16);
        for (const Block& b : blocks) {
            for (int dy = 0; dy < 8; ++dy) {
                for (int dx = 0; dx < 8; ++dx) {
                    const uint32_t word = result.picture.At(b.x + dx, b.y + dy);
                    ASSERT_EQ(word >> 24, 0u);
                    for (int shift : {0, 8, 16}) {
                        const int got = static_cast<int>((word >> shift) & 0xFF);
                        const int want = static_cast<int>((b.rgb >> shift) & 0xFF);
                        ASSERT_LE(std::abs(got - want), 2) << "pixel " << b.x + dx << "," << b.y + dy;
                    }
                }
            }
        }
    }
}

TEST(Load, IcnsGivesItsTiledPalette)
{
    // 128 x 128, 16 x 16 tiles coloured by the palette of palette.gif, index (tileX + tileY) mod 8.
    const LoadResult result = LoadPicture(DataPath("icon.icns"));
    ASSERT_TRUE(result.ok) << Described(result.problem);
    ASSERT_EQ(result.picture.Width(), 128);
    ASSERT_EQ(result.picture.Height(), 128);
    const uint32_t palette[] = {0x000000, 0xFFFFFF, 0x123456, 0xFF0081, 0x01FE7F, 0xA55AC3, 0x808182, 0x7F0001};
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x)
            ASSERT_EQ(result.picture.At(x, y), palette[(x / 16 + y / 16) % 8]) << x << "," << y;
}

struct BadCase
{
    const char* label;
    QString name;     // as shown in the message
    QByteArray bytes; // loaded from memory when name is not a path
    bool fromFile;
    const char* problem; // how Described begins
};

void ExpectRefused(const LoadResult& result, const QString& name, const char* problem)
{
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.picture.IsEmpty());
    EXPECT_EQ(result.name, name);
    EXPECT_EQ(Described(result.problem).rfind(problem, 0), 0u) << Described(result.problem);
}

TEST(Load, BadInputIsRefusedWithAMessageNamingTheFile)
{
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray png = ReadBytes(DataPath("rgb.png"));
    const QByteArray truncated = ReadBytes(DataPath("truncated.png"));
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(truncated.isEmpty());
    ASSERT_TRUE(QDir().mkpath(temp.filePath("folder.png")));
    ASSERT_TRUE(WriteBytes(temp.filePath("fixtures.py"), png));

    const BadCase cases[] = {
        {"truncated", DataPath("truncated.png"), {}, true, "Truncated"},
        {"empty", DataPath("empty.png"), {}, true, "EmptyFile"},
        {"folder", temp.path(), {}, true, "Folder"},
        {"folder with a picture name", temp.filePath("folder.png"), {}, true, "Folder"},
        {"missing", temp.filePath("missing.png"), {}, true, "Missing"},
        {"unknown extension", temp.filePath("fixtures.py"), {}, true, "NoReader py"},
        // Readable content does not make an unknown extension acceptable.
        {"PNG behind unknown extension", QStringLiteral("picture.xyz"), png, false, "NoReader xyz"},
        {"no extension, no picture", QStringLiteral("notes"), QByteArray("just some text\n"), false, "UnknownContent"},
        {"truncated PNG behind a JPEG name", QStringLiteral("cut.jpg"), truncated, false, "Truncated"},
        // Not retried with Qt's reader, which would return the entry after it.
        {"cut PNG entry in an icon", DataPath("cut-png-entry.ico"), {}, true, "Truncated"},
        {"cut PNG element in an ICNS", DataPath("cut-png-element.icns"), {}, true, "Truncated"},
        {"ICNS whose table of contents misstates its PNG element",
         DataPath("toc-misstated.icns"),
         {},
         true,
         "ReaderSays ICNS"},
        {"empty from memory", QStringLiteral("nothing.png"), QByteArray(), false, "EmptyFile"},
        {"header of 20000 x 20000", DataPath("too-big-20000x20000.png"), {}, true, "TooBig 20000 20000 1526 1024"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        const LoadResult result = c.fromFile ? LoadPicture(c.name) : LoadPictureFromBytes(c.bytes, c.name);
        ExpectRefused(result, c.name, c.problem);
    }
}

// In a child that is not root (root reads every file whatever its permissions), with its own folder.
TEST(Load, FileWithoutReadPermissionIsRefused)
{
    const QByteArray bytes = ReadBytes(DataPath("rgb.png"));
    ASSERT_FALSE(bytes.isEmpty());
    const ChildRun run = RunInChild(
        [&] {
            QTemporaryDir temp;
            const QString path = temp.filePath("locked.png");
            EXPECT_TRUE(temp.isValid() && WriteBytes(path, bytes));
            EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
            ExpectRefused(LoadPicture(path), path, "CannotOpen");
            temp.remove();
            return std::string(::testing::Test::HasFailure() ? "the checks above failed in the child" : "");
        },
        true);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output, "");
}

// Deflate bits (RFC 1951): fields least significant bit first, Huffman codes most significant bit first.
class BitWriter
{
public:
    void Bits(uint32_t value, int count)
    {
        m_pending |= uint64_t(value) << m_count;
        m_count += count;
        for (; m_count >= 8; m_count -= 8, m_pending >>= 8)
            m_bytes.append(char(m_pending & 0xFF));
    }
    void Code(uint32_t code, int length)
    {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Bits(reversed, length);
    }
    QByteArray Finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_pending & 0xFF));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    uint64_t m_pending = 0;
    int m_count = 0;
};

// Fixed Huffman codes, RFC 1951 section 3.2.6.
void Literal(BitWriter& out, uint32_t byte)
{
    if (byte < 144)
        out.Code(0x30 + byte, 8);
    else
        out.Code(0x190 + byte - 144, 9);
}

// n more copies of the byte just written: matches at distance 1 of lengths 258 (code 285) and 3 to 10 (codes 257 to
// 264), the lengths that need no extra bits.
void Repeat(BitWriter& out, uint32_t byte, int64_t n)
{
    while (n > 0) {
        const int64_t length = n >= 258 ? 258 : std::min<int64_t>(n, 10);
        if (length < 3) {
            Literal(out, byte);
            --n;
            continue;
        }
        if (length == 258)
            out.Code(0xC0 + 285 - 280, 8);
        else
            out.Code(uint32_t(length - 3 + 257 - 256), 7);
        out.Code(0, 5); // distance code 0: distance 1
        n -= length;
    }
}

uint32_t Crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray BigEndian(uint32_t value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray Chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type) + data;
    return BigEndian(uint32_t(data.size())) + body + BigEndian(Crc32(body));
}

// A one-colour 8-bit RGB PNG of any size in a few MB, made without Qt: the first row filtered by Sub, the others by Up,
// so that past the first pixel every filtered byte is 0.
QByteArray FlatPng(uint32_t width, uint32_t height, uint8_t red, uint8_t green, uint8_t blue)
{
    constexpr uint32_t Modulus = 65521; // Adler-32, RFC 1950 section 8
    uint64_t a = 1, b = 0;
    auto adler = [&](uint32_t byte, int64_t count) {
        for (int64_t i = 0; i < count && byte != 0; ++i) {
            a = (a + byte) % Modulus;
            b = (b + a) % Modulus;
        }
        if (byte == 0)
            b = (b + a * uint64_t(count)) % Modulus;
    };
    BitWriter out;
    out.Bits(1, 1); // final block
    out.Bits(1, 2); // fixed Huffman codes
    const int64_t rowZeros = int64_t(width) * 3;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t first[] = {uint8_t(y == 0 ? 1 : 2), red, green, blue};
        const int literals = y == 0 ? 4 : 1;
        for (int i = 0; i < literals; ++i) {
            Literal(out, first[i]);
            adler(first[i], 1);
        }
        const int64_t zeros = y == 0 ? rowZeros - 3 : rowZeros;
        if (zeros > 0) {
            Literal(out, 0);
            Repeat(out, 0, zeros - 1);
            adler(0, zeros);
        }
    }
    out.Code(0, 7); // end of block
    const QByteArray zlib = QByteArray("\x78\x01", 2) + out.Finish() + BigEndian(uint32_t((b << 16) | a));

    QByteArray header = BigEndian(width) + BigEndian(height);
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, colour type 2, deflate, adaptive filters, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", zlib) + Chunk("IEND", {});
}

TEST(Load, AllocationLimitAdmitsAHundredMegapixelPhoto)
{
    // 100 megapixels as 32-bit words; a 16-bit reader needs twice that while decoding.
    EXPECT_GE(qint64(QImageReader::allocationLimit()) * 1024 * 1024, qint64(100'000'000) * 8);

    // 108 megapixels decode into 432 MB, which Qt's default of 128 MB refuses.
    const QTemporaryDir temp;
    const QString path = temp.filePath("flat.png");
    ASSERT_TRUE(WriteBytes(path, FlatPng(12000, 9000, 0x12, 0x34, 0x57)));

    const int configured = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(128);
    const LoadResult refused = LoadPicture(path);
    QImageReader::setAllocationLimit(configured);
    ExpectRefused(refused, path, "TooBig 12000 9000 412 128");

    const LoadResult result = LoadPicture(path);
    ASSERT_TRUE(result.ok) << Described(result.problem);
    EXPECT_EQ(result.picture.Width(), 12000);
    EXPECT_EQ(result.picture.Height(), 9000);
    const auto& words = result.picture.Words();
    EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](uint32_t w) { return w == 0x123457u; }));
}

} // namespace

namespace {

bool ImagePluginLoaded()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/imageformats/") != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(Load, OurOwnFormatsLoadNoImagePlugin)
{
    if (ImagePluginLoaded())
        GTEST_SKIP() << "an earlier test in this process loaded Qt's image plugins";
    // By their content, without an extension, and their size: a plugin would cost more than a small picture's load.
    for (const char* fixture : {"rgb.png", "rgb24.bmp"}) {
        SCOPED_TRACE(fixture);
        const QByteArray bytes = ReadBytes(DataPath(fixture));
        const LoadResult loaded = LoadPictureFromBytes(bytes, QStringLiteral("unnamed"));
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(loaded.picture.Width(), 3);
        const SizeResult size = ReadPictureSize(DataPath(fixture));
        ASSERT_TRUE(size.ok);
        EXPECT_EQ(size.width, 3);
        EXPECT_FALSE(ImagePluginLoaded());
    }
}
