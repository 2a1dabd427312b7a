// What a user may hand the picture loader by mistake or by malice: each row gives the file, the message the user
// sees, and shows that nothing on disk changed and no picture came back to replace the loaded one.

#include "childprocess.h"
#include "imageio/imageio.h"
#include "support.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

uint32_t Crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray Chunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type) + data;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(body), crc.data());
    return chunk + crc;
}

// A complete, valid 1-bit grey PNG of zeros: about 110 KB on disk, 3.4 GB as working words. Qt would decode
// its 112 MB of 1-bit rows without a murmur, so only our own limit stands between it and the memory.
QByteArray DecompressionBomb(quint32 side)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(side, header.data());
    qToBigEndian<quint32>(side, header.data() + 4);
    header[8] = 1;                                            // bit depth
    header[9] = 0;                                            // grey
    const qsizetype rowBytes = 1 + (qsizetype(side) + 7) / 8; // filter byte, then the bits
    const QByteArray rows(rowBytes * qsizetype(side), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // qCompress puts a length before the zlib stream
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", zlib) + Chunk("IEND", {});
}

// count zero bytes as raw deflate blocks, not final and ending on a byte: pieces that can follow one another.
QByteArray DeflatedZeros(qsizetype count)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_RLE), Z_OK);
    const QByteArray zeros(count, '\0');
    QByteArray out(count / 64 + 1024, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    zs.avail_in = uInt(zeros.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_SYNC_FLUSH), Z_OK);
    EXPECT_EQ(zs.avail_in, 0u);
    out.resize(out.size() - qsizetype(zs.avail_out));
    deflateEnd(&zs);
    return out;
}

// A PNG of zero rows of any size and kind: a few hundred KB for gigabytes of pixels, made without deflating them.
QByteArray ZeroPng(quint32 width, quint32 height, int depth, int colourType)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType);
    const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : colourType == 4 ? 2 : 1;
    // Every row is its filter byte 0 and zero samples: the image data is all zeros.
    const quint64 total = quint64(height) * quint64(1 + (quint64(width) * channels * depth + 7) / 8);
    constexpr qsizetype piece = 1 << 20;
    const QByteArray whole = DeflatedZeros(piece);
    QByteArray zlib("\x78\x01", 2);
    for (quint64 k = 0; k < total / piece; ++k)
        zlib += whole;
    zlib += DeflatedZeros(qsizetype(total % piece));
    zlib += QByteArray("\x03\x00", 2); // a final, empty block
    // RFC 1950 Adler-32 of zeros: the sum stays 1, the sum of sums is the count.
    QByteArray adler(4, '\0');
    qToBigEndian<quint32>(quint32((total % 65521) << 16 | 1), adler.data());
    zlib += adler;
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", zlib) + Chunk("IEND", {});
}

// An icon whose one entry says 256 x 256 (a size byte of 0) and holds a PNG of another size.
QByteArray IconAround(const QByteArray& png)
{
    QByteArray icon;
    auto le16 = [&](quint16 v) { icon.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](quint32 v) { le16(quint16(v & 0xFFFF)), le16(quint16(v >> 16)); };
    le16(0), le16(1), le16(1);                                // reserved, icon, one entry
    icon.append('\0').append('\0').append('\0').append('\0'); // 256 x 256, no palette
    le16(1), le16(32), le32(quint32(png.size())), le32(6 + 16);
    return icon + png;
}

uint64_t WordsDigest(const Picture& picture)
{
    uint64_t hash = 1469598103934665603u; // FNV-1a
    for (const uint32_t word : picture.Words())
        hash = (hash ^ word) * 1099511628211u;
    return hash;
}

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

struct BadPicture
{
    const char* label;
    const char* fileName;
    std::function<bool(const QString& path)> make; // writes the file or folder at path
    bool asNobody;                                 // the row is about permissions
    QString expectedReason;                        // how Described begins; empty: must load
};

// The outcome of a refused load as the child reports it: the file's name, then what Described says.
QString CannotLoad(const QString& path, const QString& problem)
{
    return path + QStringLiteral(": ") + problem;
}

std::string Outcome(const LoadResult& loaded)
{
    return loaded.ok ? std::string("loaded") : loaded.name.toStdString() + ": " + Described(loaded.problem);
}

TEST(BadPictures, AreRefusedWithAClearMessageAndChangeNothing)
{
    const QByteArray png = ReadBytes(DataPath("rgb.png"));
    const QByteArray jpeg = ReadBytes(DataPath("photo.jpg"));
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(jpeg.isEmpty());
    const QByteArray bigPng = [] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(WritePicture(NoisePicture(64, 64, 5, TopByte::Random), &buffer, ImageFormat::Png).ok);
        return buffer.data();
    }();
    auto bytes = [](const QByteArray& content) {
        return [content](const QString& path) { return WriteBytes(path, content); };
    };
    auto fixture = [&](const char* name) {
        const QByteArray content = ReadBytes(DataPath(name));
        EXPECT_FALSE(content.isEmpty()) << name;
        return bytes(content);
    };
    const QString truncated = QStringLiteral("Truncated");

    const BadPicture rows[] = {
        {"empty file", "empty.png", bytes({}), false, "EmptyFile"},
        {"PNG cut in the middle of its pixel data", "cut.png", bytes(bigPng.left(bigPng.size() / 2)), false, truncated},
        {"PNG cut inside its header", "header.png", bytes(png.left(20)), false, truncated},
        {"JPEG cut in the middle of its scan", "cut.jpg", fixture("cut-scan.jpg"), false, truncated},
        {"JPEG cut before its first scan", "header.jpg", bytes(jpeg.left(jpeg.indexOf("\xFF\xDA"))), false, truncated},
        // Qt's BMP and GIF readers report success for these, the missing rows left as whatever memory held.
        {"8-bit BMP with one row of 24", "cut-8bit.bmp", fixture("cut-8bit.bmp"), false, truncated},
        {"1-bit BMP with one row of 32", "cut-1bit.bmp", fixture("cut-1bit.bmp"), false, truncated},
        {"RLE8 BMP ending without its end code", "cut-rle8.bmp", fixture("cut-rle8.bmp"), false, truncated},
        {"24-bit BMP short of its last rows", "cut-24bit.bmp", fixture("cut-24bit.bmp"), false, truncated},
        {"118-byte BMP promising 16000 x 16000", "big.bmp", fixture("cut-24bit-16000x16000.bmp"), false, truncated},
        {"32-bit BMP with 5 rows of 16", "cut-32bit.bmp", fixture("cut-32bit.bmp"), false, truncated},
        // Qt's reader takes both headers as OS/2's, whose sides are 16 bits: it sees a picture where a check reading
        // 32-bit sides sees none.
        {"BMP whose header runs past its end", "odd.bmp", fixture("cut-odd-header-size.bmp"), false, truncated},
        {"BMP with a header of 0 bytes and 4 rows of 1280", "zero.bmp", fixture("cut-zero-header-size.bmp"), false,
         truncated},
        {"GIF cut in its image data", "cut.gif", fixture("cut.gif"), false, truncated},
        {"truncated BMP behind a PNG name", "cut.png", fixture("cut-8bit.bmp"), false, truncated},
        {"FIFO with a picture name", "pipe.png",
         [](const QString& path) { return mkfifo(path.toLocal8Bit().constData(), 0644) == 0; }, false, "NotRegular"},
        {"text behind a picture name", "notes.png", bytes("shopping list: milk, eggs\n"), false, truncated},
        {"BMP behind a JPEG name", "misnamed.jpg", bytes(ReadBytes(DataPath("rgb24.bmp"))), false, {}},
        {"JPEG behind a PNG name", "misnamed.png", bytes(jpeg), false, {}},
        {"unknown extension, PNG inside", "picture.xyz", bytes(png), false, "NoReader xyz"},
        {"folder with a picture name", "folder.png", [](const QString& path) { return QDir().mkdir(path); }, false,
         "Folder"},
        {"file without read permission", "secret.png",
         [&](const QString& path) { return WriteBytes(path, png) && chmod(path.toLocal8Bit().constData(), 0200) == 0; },
         true, "CannotOpen "},
        {"name with spaces and non-ASCII letters", "Ferien am Fjord – Ærø 日本 .png", bytes(png), false, {}},
    };

    for (const BadPicture& row : rows) {
        SCOPED_TRACE(row.label);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        // Open to nobody, so that only the row's own permission stands in the way.
        ASSERT_EQ(chmod(temp.path().toLocal8Bit().constData(), 0755), 0);
        const QString path = temp.filePath(QString::fromUtf8(row.fileName));
        ASSERT_TRUE(row.make(path));
        const auto before = Snapshot(temp.path());

        const ChildRun run = RunInChild(
            [&] {
                const LoadResult loaded = LoadPicture(path);
                if (loaded.ok != loaded.problem.isNone() || loaded.ok == loaded.picture.IsEmpty())
                    return std::string("inconsistent result");
                return Outcome(loaded);
            },
            row.asNobody);
        ASSERT_TRUE(run.exited) << run.output;
        if (row.expectedReason.isEmpty()) {
            EXPECT_EQ(run.output, "loaded");
        } else {
            const QString message = QString::fromStdString(run.output);
            EXPECT_TRUE(message.startsWith(CannotLoad(path, row.expectedReason))) << run.output;
            EXPECT_FALSE(message.contains(QLatin1Char('\n'))) << run.output;
        }
        EXPECT_EQ(Snapshot(temp.path()), before);
    }
}

TEST(BadPictures, NonAsciiNameLoadsTheSamePicture)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("Ferien am Fjord – Ærø 日本 .png"));
    ASSERT_TRUE(WriteBytes(path, ReadBytes(DataPath("rgb.png"))));
    const LoadResult loaded = LoadPicture(path);
    ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
    EXPECT_EQ(loaded.picture, LoadPicture(DataPath("rgb.png")).picture);
}

// Qt converts a large image on worker threads and waits for ever when one cannot start. With no thread to be had,
// every load that needs a conversion to the working form must still finish, with the same words as ever.
TEST(BadPictures, LoadsFinishWhenNoThreadCanStart)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become nobody, whose thread limit binds";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_EQ(chmod(temp.path().toLocal8Bit().constData(), 0755), 0);
    const Picture noise = NoisePicture(1500, 1200, 11, TopByte::Random);
    const QImage colour = ToQImage(noise);
    const struct
    {
        const char* file;
        QImage image;
    } rows[] = {
        {"grey.jpg", colour.convertToFormat(QImage::Format_Grayscale8)},
        {"grey.pgm", colour.convertToFormat(QImage::Format_Grayscale8)},
        {"grey16.png", colour.convertToFormat(QImage::Format_Grayscale16)},
        {"rgb16.png", colour.convertToFormat(QImage::Format_RGBX64)},
        {"indexed.bmp", colour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)},
        {"mono.bmp", colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = temp.filePath(QString::fromLatin1(row.file));
        ASSERT_TRUE(row.image.save(path));
        const LoadResult expected = LoadPicture(path);
        ASSERT_TRUE(expected.ok) << Described(expected.problem);
        const ChildRun run = RunInChild(
            [&] {
                const LoadResult loaded = LoadPicture(path);
                return loaded.ok ? std::to_string(WordsDigest(loaded.picture)) : Described(loaded.problem);
            },
            true, ChildLimits{0, 0, 30});
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output, std::to_string(WordsDigest(expected.picture)));
    }
}

// What the first build let through under "prlimit --as=2000000000": a few hundred KB that claim gigabytes, each
// refused from its header within the budget, and a large picture within the budget that loads.
TEST(BadPictures, HugeClaimsAreRefusedUnderATwoGigabyteLimit)
{
    if (kSanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray bigJpeg = [] {
        QByteArray jpeg = ReadBytes(DataPath("photo.jpg"));
        const qsizetype frame = jpeg.indexOf("\xFF\xC0");
        qToBigEndian<quint16>(16000, jpeg.data() + frame + 5);
        qToBigEndian<quint16>(16000, jpeg.data() + frame + 7);
        return jpeg;
    }();
    const struct
    {
        const char* file;
        QByteArray bytes;
        const char* reason; // nullptr: loads
    } rows[] = {
        // The PNG figures are the picture and the reader's own buffers: a grey file's rows inflate into the
        // picture's tail, 16-bit RGB ones into a buffer of their own.
        {"grey-16384.png", ZeroPng(16384, 16384, 8, 0), "TooBig 16384 16384 1025 1024"},
        {"rgb16-11000.png", ZeroPng(11000, 11000, 16, 2), "TooBig 11000 11000 1155 1024"},
        {"header-16000.jpg", bigJpeg, "Truncated"},
        // An icon's PNG entry is read by the PNG reader and counted as a PNG file is.
        {"icon.ico", IconAround(ZeroPng(16400, 16400, 8, 2)), "TooBig 16400 16400 1027 1024"},
        {"grey16-8000.png", ZeroPng(8000, 8000, 16, 0), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = temp.filePath(QString::fromLatin1(row.file));
        ASSERT_TRUE(WriteBytes(path, row.bytes));
        const ChildRun run = RunInChild(
            [&] {
                const LoadResult loaded = LoadPicture(path);
                return Outcome(loaded);
            },
            false, ChildLimits{2'000'000'000, RLIM_INFINITY, 60});
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output, row.reason ? CannotLoad(path, QString::fromLatin1(row.reason)).toStdString() : "loaded");
        EXPECT_LT(run.peakGrowthKiB, long{ImageAllocationLimitMB} * 1024);
    }
}

// The readers' own complaints (Qt's, libpng's through Qt and straight to the stream, libjpeg's, libtiff's) stay off
// standard error, where the load's one message is all a user should see; other warnings still get through.
TEST(BadPictures, ReadersSayNothingOnStandardError)
{
    if (kSanitized)
        GTEST_SKIP() << "sanitizer builds keep standard error open inside the readers, so that a report is seen";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray png = ReadBytes(DataPath("rgb.png"));
    // A PNG with a colour profile that is not one, and a JPEG with stray bytes between its segments.
    const qsizetype idat = png.indexOf("IDAT") - 4;
    const QByteArray badProfile =
        png.left(idat) + Chunk("iCCP", QByteArray("icc\0\0", 5) + qCompress("junk").mid(4)) + png.mid(idat);
    QByteArray jpeg = ReadBytes(DataPath("photo.jpg"));
    jpeg.insert(jpeg.indexOf("\xFF\xDB"), "stray bytes");
    QByteArray tiff = ReadBytes(DataPath("rgb.tiff"));
    tiff[4] = char(0x7F); // the directory beyond the end of the file
    const std::pair<const char*, QByteArray> files[] = {
        {"profile.png", badProfile},  {"cut.png", ReadBytes(DataPath("truncated.png"))},
        {"stray.jpg", jpeg},          {"seek.tiff", tiff},
        {"header.png", png.left(30)},
    };
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(WriteBytes(temp.filePath(QString::fromLatin1(name)), bytes));
    const QString log = temp.filePath(QStringLiteral("stderr.txt"));

    const ChildRun run = RunInChild(
        [&] {
            const int file = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file < 0 || dup2(file, STDERR_FILENO) < 0)
                return std::string("no log");
            for (const auto& [name, bytes] : files)
                (void)LoadPicture(temp.filePath(QString::fromLatin1(name)));
            qWarning("a warning of the program's own");
            std::fflush(stderr);
            return std::string("done");
        },
        false);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output, "done");
    EXPECT_EQ(ReadBytes(log).trimmed().toStdString(), "a warning of the program's own");
}

// A whole RLE8 file may end its bitmap before its last row; the rows it never reaches must not keep what the heap
// held before (here a stand-in for a secret), and every load must give the same words. Stored top-down, the file
// has Qt's reader report a negative height, which must not cost the picture its zeroed start.
TEST(BadPictures, RowsAReaderNeverWritesAreTheSameOnEveryLoad)
{
    const struct
    {
        const char* file;
        int32_t heldRow; // the one row the file holds, as the picture's row
    } cases[] = {{"short-rle8.bmp", 23}, {"short-rle8-topdown.bmp", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray file = ReadBytes(DataPath(c.file));
        ASSERT_FALSE(file.isEmpty());
        std::vector<LoadResult> loads;
        for (int round = 0; round < 3; ++round) {
            // Freed blocks of the decoded size are what a fresh image is most likely to be given.
            std::vector<std::unique_ptr<char[]>> secrets;
            for (int k = 0; k < 16; ++k) {
                secrets.push_back(std::make_unique<char[]>(48 * 24));
                std::memset(secrets.back().get(), 0xA5, 48 * 24);
            }
            secrets.clear();
            loads.push_back(LoadPictureFromBytes(file, QStringLiteral("short.bmp")));
            ASSERT_TRUE(loads.back().ok) << Described(loads.back().problem);
        }
        const Picture& picture = loads.front().picture;
        ASSERT_EQ(picture.Width(), 48);
        ASSERT_EQ(picture.Height(), 24);
        for (int32_t y = 0; y < 24; ++y) {
            SCOPED_TRACE(y);
            // The rows the file never reaches are palette entry 0.
            const uint32_t expected = y == c.heldRow ? 0xA0B0C0u : 0x123456u;
            for (int32_t x = 0; x < 48; ++x)
                ASSERT_EQ(picture.At(x, y), expected) << x;
        }
        EXPECT_EQ(loads[1].picture, picture);
        EXPECT_EQ(loads[2].picture, picture);
    }
}

// The bomb is refused from its header, before anything near its decoded size is allocated.
TEST(BadPictures, DecompressionBombIsRefusedWithinTheAllocationLimit)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("bomb.png"));
    const QByteArray bomb = DecompressionBomb(30000);
    ASSERT_LT(bomb.size(), 200 * 1024);
    ASSERT_TRUE(WriteBytes(path, bomb));

    const ChildRun run = RunInChild(
        [&] {
            ConfigureImageReaders();
            const LoadResult loaded = LoadPicture(path);
            return Outcome(loaded);
        },
        false);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output,
              CannotLoad(path, QStringLiteral("TooBig 30000 30000 3434 %1").arg(ImageAllocationLimitMB)).toStdString());
    EXPECT_LT(run.peakGrowthKiB, long{ImageAllocationLimitMB} * 1024);
}

} // namespace
