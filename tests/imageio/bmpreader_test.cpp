// Our 24-bit BMP reader beside Qt's: the same words for every row padding, both row orders and the three header
// versions; every other BMP, a cut one included, is left to Qt's reader.

#include "childprocess.h"
#include "imageio/bmpreader.h"
#include "imageio/imageio.h"
#include "imageio/support.h"
#include "imaging/pagewarmer.h"
#include "imaging/pixelwords.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, std::size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + std::size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// An uncompressed BMP as other programs write it; random bytes in the row padding, which no reader may show.
Bytes MakeBmp(int32_t width, int32_t height, uint32_t headerSize, int bitCount, uint32_t seed)
{
    const std::size_t stride = (std::size_t(width) * std::size_t(bitCount) / 8 + 3) / 4 * 4;
    const std::size_t rows = std::size_t(height < 0 ? -height : height);
    const std::size_t offset = 14 + headerSize;
    Bytes file(offset + stride * rows);
    file[0] = 'B';
    file[1] = 'M';
    Put(file, 2, uint32_t(file.size()), 4);
    Put(file, 10, uint32_t(offset), 4);
    Put(file, 14, headerSize, 4);
    Put(file, 18, uint32_t(width), 4);
    Put(file, 22, uint32_t(height), 4);
    Put(file, 26, 1, 2);
    Put(file, 28, uint32_t(bitCount), 2);
    Put(file, 34, uint32_t(stride * rows), 4);
    std::mt19937 random(seed);
    for (std::size_t i = offset; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(random());
    return file;
}

QByteArray AsQt(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

Picture QtWords(const Bytes& file)
{
    QByteArray data = AsQt(file);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return FromQImage(QImageReader(&buffer, "bmp").read());
}

} // namespace

TEST(BmpReader, GivesQtsWordsForEveryPaddingRowOrderAndHeader)
{
    uint32_t seed = 1;
    for (const uint32_t headerSize : {40u, 108u, 124u})
        for (const int32_t width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 18, 31, 257})
            for (const int32_t height : {1, 2, 7, -1, -6}) {
                SCOPED_TRACE(testing::Message() << width << " x " << height << ", header " << headerSize);
                const Bytes file = MakeBmp(width, height, headerSize, 24, seed++);
                const Picture expected = QtWords(file);
                ASSERT_FALSE(expected.IsEmpty());
                const BmpReadResult read = ReadBmp(file.data(), file.size());
                ASSERT_EQ(read.status, BmpReadStatus::Decoded);
                EXPECT_EQ(read.picture, expected);
                const LoadResult loaded = LoadPictureFromBytes(AsQt(file), QStringLiteral("generated.bmp"));
                ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
                EXPECT_EQ(loaded.picture, expected);
            }
}

TEST(BmpReader, OtherAndCutFilesAreLeftToQt)
{
    const Bytes whole = MakeBmp(10, 4, 40, 24, 9);
    Bytes cut(whole.begin(), whole.end() - 1);
    Bytes compressed = whole;
    compressed[30] = 1; // RLE8
    Bytes twoPlanes = whole;
    twoPlanes[26] = 2;
    Bytes os2 = whole;
    os2[14] = 12; // the OS/2 header
    struct Row
    {
        const char* what;
        Bytes file;
    };
    const std::vector<Row> rows = {{"32-bit", MakeBmp(10, 4, 40, 32, 3)},
                                   {"16-bit", MakeBmp(10, 4, 40, 16, 4)},
                                   {"a byte short", cut},
                                   {"compressed", compressed},
                                   {"two planes", twoPlanes},
                                   {"an OS/2 header", os2},
                                   {"not a BMP", Bytes(100, 'B')}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const BmpReadResult read = ReadBmp(row.file.data(), row.file.size());
        EXPECT_EQ(read.status, BmpReadStatus::NotHandled);
        EXPECT_TRUE(read.picture.IsEmpty());
    }
    // The cut file is refused by the load as before, not shown with a row of made-up pixels.
    const LoadResult loaded = LoadPictureFromBytes(AsQt(cut), QStringLiteral("cut.bmp"));
    EXPECT_FALSE(loaded.ok);

    const QByteArray fixture = ReadBytes(DataPath("rgb24.bmp"));
    const Bytes bytes(fixture.begin(), fixture.end());
    const BmpReadResult read = ReadBmp(bytes.data(), bytes.size());
    ASSERT_EQ(read.status, BmpReadStatus::Decoded);
    EXPECT_EQ(read.picture, QtWords(bytes));
}

TEST(BmpReader, FilesAreKnownByTheirContentAndSizeAsQtKnowsThem)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Row
    {
        const char* what;
        int32_t width;
        int32_t height;
        Bytes file;
    };
    std::vector<Row> rows = {{"32-bit", 5, 3, MakeBmp(5, 3, 40, 32, 40)},
                             {"RLE8", 5, 3, MakeBmp(5, 3, 40, 24, 41)},
                             {"a byte short", 6, 3, MakeBmp(6, 3, 40, 24, 42)}};
    rows[1].file[30] = 1; // left to Qt's reader, which refuses it
    rows[2].file.pop_back();
    uint32_t seed = 50;
    for (const uint32_t headerSize : {40u, 108u, 124u})
        for (const int32_t height : {3, -3})
            for (const int32_t width : {1, 5})
                rows.push_back({"ours", width, height, MakeBmp(width, height, headerSize, 24, seed++)});
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.what << ", " << row.width << " x " << row.height << ", header "
                                        << int(row.file[14]));
        // Qt's own look at the content: its name of the format is what a load without an extension goes by.
        QByteArray data = AsQt(row.file);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const QByteArray qtFormat = QImageReader::imageFormat(&buffer);
        ASSERT_EQ(qtFormat, "bmp");

        const LoadResult byName = LoadPictureFromBytes(data, QStringLiteral("named.bmp"));
        const LoadResult byContent = LoadPictureFromBytes(data, QStringLiteral("unnamed"));
        EXPECT_EQ(byContent.ok, byName.ok);
        EXPECT_EQ(byContent.format, byName.ok ? qtFormat : QByteArray());
        EXPECT_EQ(byContent.picture, byName.picture);
        EXPECT_EQ(byContent.problem.kind, byName.problem.kind);

        const QString path = folder.filePath(QStringLiteral("size.bmp"));
        ASSERT_TRUE(WriteBytes(path, data));
        const SizeResult size = ReadPictureSize(path);
        EXPECT_EQ(size.ok, byName.ok);
        if (byName.ok) {
            EXPECT_EQ(size.width, row.width);
            EXPECT_EQ(size.height, row.height < 0 ? -row.height : row.height);
            EXPECT_EQ(size.width, byName.picture.Width());
            EXPECT_EQ(size.height, byName.picture.Height());
        }
    }
}

TEST(BmpReader, FilesAreReadAFewRowsAtATimeIntoTheSameWords)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Rows over more than one block of the reader, in both orders, and a file that is a byte short.
    for (const int32_t height : {1100, -1100, 3}) {
        SCOPED_TRACE(height);
        const Bytes file = MakeBmp(1401, height, 40, 24, 21);
        const QString path = folder.filePath(QStringLiteral("rows.bmp"));
        ASSERT_TRUE(WriteBytes(path, AsQt(file)));
        const LoadResult loaded = LoadPicture(path);
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(loaded.picture, QtWords(file));

        ASSERT_TRUE(WriteBytes(path, AsQt(Bytes(file.begin(), file.end() - 1))));
        EXPECT_FALSE(LoadPicture(path).ok);
    }
}

TEST(BmpReader, LargeFilesReadWithHelpingThreadsKeepQtsWordsOrAreLeftToQt)
{
    // From 8 MB on, a second thread faults the picture's pages in, from the side the rows do not start on, and
    // another reads the file a block ahead of the conversion.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The child without threads runs as nobody, and reads the files too.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                         QFileDevice::ExeOther));
    const QString path = folder.filePath(QStringLiteral("large.bmp"));
    const QString cutPath = folder.filePath(QStringLiteral("cut.bmp"));
    for (const int32_t height : {1709, -1709}) {
        SCOPED_TRACE(height);
        const Bytes file = MakeBmp(1703, height, 40, 24, 31);
        const Picture expected = QtWords(file);
        ASSERT_FALSE(expected.IsEmpty());
        const BmpReadResult read = ReadBmp(file.data(), file.size());
        ASSERT_EQ(read.status, BmpReadStatus::Decoded);
        EXPECT_EQ(read.picture, expected);
        ASSERT_TRUE(WriteBytes(path, AsQt(file)));
        const LoadResult loaded = LoadPicture(path);
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(loaded.picture, expected);
        // Cut in its last rows: found out only once the warmer is at work, and refused all the same.
        const Bytes cut(file.begin(), file.end() - 5000);
        ASSERT_TRUE(WriteBytes(cutPath, AsQt(cut)));
        EXPECT_FALSE(LoadPicture(cutPath).ok);
        EXPECT_EQ(ReadBmp(cut.data(), cut.size()).status, BmpReadStatus::NotHandled);

        // Where no thread can be had, the reader faults the pages in itself, with the same outcome.
        ChildLimits noThreads;
        noThreads.processes = 0;
        noThreads.timeoutSeconds = 60;
        const ChildRun run = RunInChild(
            [&] {
                PixelWords probe(std::size_t{1} << 20);
                PageWarmer warmer;
                if (warmer.Start({{probe.data(), probe.size() * 4, false}}))
                    return std::string("a thread started all the same");
                if (ReadBmp(file.data(), file.size()).picture != expected)
                    return std::string("other words from memory without the warmer");
                if (const LoadResult again = LoadPicture(path); !again.ok || again.picture != expected)
                    return std::string("other words from the file without the warmer");
                if (LoadPicture(cutPath).ok)
                    return std::string("the cut file was not refused without the warmer");
                return std::string();
            },
            true, noThreads);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output, "");
    }
}

TEST(BmpReader, RowsReadBackFindTheFirstPixelThatDiffers)
{
    // Widths around the vector steps (four and eight pixels, with the loads' slack) and their tails; the top byte
    // of the picture's words is random and must not count.
    for (const int32_t width : {1, 2, 5, 6, 7, 9, 10, 11, 13, 17, 18, 33}) {
        for (const bool bottomUp : {true, false}) {
            SCOPED_TRACE(testing::Message() << width << (bottomUp ? " bottom-up" : " top-down"));
            const int32_t height = 3;
            const Picture picture = NoisePicture(width, height, uint32_t(width), TopByte::Random);
            BmpLayout layout;
            layout.width = width;
            layout.height = height;
            layout.bottomUp = bottomUp;
            layout.stride = (std::size_t(width) * 3 + 3) / 4 * 4;
            Bytes rows(layout.stride * height, 0xA5); // padding that is not the picture's
            const auto at = [&](int32_t x, int32_t y) {
                const int32_t fileRow = bottomUp ? height - 1 - y : y;
                return std::size_t(fileRow) * layout.stride + 3 * std::size_t(x);
            };
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    for (int b = 0; b < 3; ++b)
                        rows[at(x, y) + std::size_t(b)] = uint8_t(picture.At(x, y) >> (8 * b));
            std::vector<uint32_t> rowWords(static_cast<std::size_t>(width));
            int32_t gotX = -1;
            int32_t gotY = -1;
            EXPECT_TRUE(BmpRowsMatch(layout, 0, height, rows.data(), picture, rowWords.data(), &gotX, &gotY));
            for (const int32_t x : {0, width / 2, width - 1}) {
                for (const int b : {0, 1, 2}) {
                    for (const bool laterToo : {false, true}) {
                        const int32_t y = 1;
                        Bytes changed = rows;
                        changed[at(x, y) + std::size_t(b)] ^= uint8_t(1u << (b + 3));
                        // A later difference in the same row must not hide the first.
                        if (laterToo && x + 1 < width)
                            changed[at(width - 1, y)] ^= 1;
                        EXPECT_FALSE(
                            BmpRowsMatch(layout, 0, height, changed.data(), picture, rowWords.data(), &gotX, &gotY));
                        EXPECT_EQ(gotX, x);
                        EXPECT_EQ(gotY, y);
                    }
                }
            }
        }
    }
}

TEST(BmpReader, AFileReadBackIntoTheRoomOfAnotherPictureGetsOnlyItsOwnWords)
{
    // The kept pages still hold the old picture: every word of them must be the file's.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("room.bmp"));
    for (const int32_t height : {1449, -1449}) {
        SCOPED_TRACE(height);
        const Bytes file = MakeBmp(1448, height, 40, 24, 41);
        ASSERT_TRUE(WriteBytes(path, AsQt(file)));
        Picture old = NoisePicture(1448, 1449, 43, TopByte::Random);
        const uint32_t* room = old.Words().data();
        const SpareWords spare;
        old = Picture();
        const LoadResult loaded = LoadPicture(path);
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(loaded.picture.Words().data(), room); // the same pages, not fresh ones
        EXPECT_EQ(loaded.picture, QtWords(file));
    }
}

TEST(BmpReader, AKeptRoomNeverAddsToThePeak)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in quarantine: resident sizes do not show what is freed";
#endif
    // 16 MB pictures: a kept one of another size is freed before the next is made, and all is freed at the end.
    const ChildRun run = RunInChild(
        [] {
            const long start = ResidentKiB();
            {
                const SpareWords spare;
                Picture first(2048, 2048, 1u);
                first = Picture();
                const Picture second(2048, 2049, 2u);
                if (second.At(5, 5) != 2u)
                    return std::string("the second picture lost its words");
            }
            const long after = ResidentKiB();
            return after - start > 4096 ? "still resident at the end: " + std::to_string(after - start) + " KiB"
                                        : std::string();
        },
        false);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output, "");
    // One picture's 16 MB and a little, not two.
    EXPECT_LT(run.peakGrowthKiB, 24 * 1024);
}
