#include "childprocess.h"
#include "imageio/imageio.h"
#include "support.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint32_t Seed = 20240611;

const char* FormatName(ImageFormat format)
{
    return format == ImageFormat::Png ? "png" : "bmp";
}

QStringList Entries(const QTemporaryDir& temp)
{
    return QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct RoundTripCase
{
    ImageFormat format;
    int32_t width;
    int32_t height;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

// Every colour bit, and so every carrier bit, comes back; the top byte does not reach the file.
TEST_P(RoundTrip, SaveThenLoadIsBitExact)
{
    const RoundTripCase& c = GetParam();
    SCOPED_TRACE(testing::Message() << "seed " << Seed);
    const Picture picture =
        NoisePicture(c.width, c.height, Seed + static_cast<uint32_t>(c.width * 131 + c.height), TopByte::Random);
    const QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("picture.") + QString::fromLatin1(FormatName(c.format)));

    const SaveResult saved = SavePicture(picture, path, c.format);
    ASSERT_TRUE(saved.ok) << Described(saved.problem);
    const LoadResult loaded = LoadPicture(path);
    ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
    EXPECT_EQ(loaded.picture, ColoursOnly(picture));
    EXPECT_EQ(Entries(temp), QStringList{QFileInfo(path).fileName()}); // no temporary left behind
}

std::vector<RoundTripCase> RoundTripCases()
{
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 9}, {13, 1}, {3, 2}, {17, 5}, {31, 33}, {255, 3}};
    std::vector<RoundTripCase> cases;
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp})
        for (auto [w, h] : sizes)
            cases.push_back({format, w, h});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip, testing::ValuesIn(RoundTripCases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(FormatName(info.param.format)) + "_" +
                                    std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

uint32_t BigEndian32(const QByteArray& bytes, qsizetype at)
{
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

uint32_t LittleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + i]);
    return value;
}

QByteArray Written(const Picture& picture, ImageFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const SaveResult result = WritePicture(picture, &buffer, format);
    EXPECT_TRUE(result.ok) << Described(result.problem);
    return bytes;
}

TEST(Save, PngIsEightBitTrueColourWithoutAlpha)
{
    const QByteArray png = Written(NoisePicture(7, 3, Seed, TopByte::Random), ImageFormat::Png);
    ASSERT_GE(png.size(), 33);
    ASSERT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(png.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(BigEndian32(png, 16), 7u);
    EXPECT_EQ(BigEndian32(png, 20), 3u);
    EXPECT_EQ(int(png[24]), 8) << "bit depth";
    EXPECT_EQ(int(png[25]), 2) << "colour type 2: RGB, no alpha, no palette";
    // Nor may a tRNS chunk make a colour transparent.
    for (qsizetype at = 8; at + 8 <= png.size(); at += 12 + BigEndian32(png, at))
        EXPECT_NE(png.mid(at + 4, 4), QByteArray("tRNS"));
}

TEST(Save, BmpHasTwentyFourBitsPerPixelUncompressed)
{
    const QByteArray bmp = Written(NoisePicture(5, 2, Seed, TopByte::Random), ImageFormat::Bmp);
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(LittleEndian(bmp, 18, 4), 5u);
    EXPECT_EQ(LittleEndian(bmp, 22, 4), 2u);
    EXPECT_EQ(LittleEndian(bmp, 28, 2), 24u) << "bits per pixel";
    EXPECT_EQ(LittleEndian(bmp, 30, 4), 0u) << "BI_RGB";
}

// Each format fails on a device that stops at any point, not just at its start.
TEST(Save, WriteFailureAtAnyPointIsReported)
{
    const Picture picture = NoisePicture(64, 64, Seed, TopByte::Random);
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
        const qint64 size = Written(picture, format).size();
        ASSERT_GT(size, 1000);
        for (qint64 capacity : {qint64(0), qint64(1), qint64(20), qint64(60), size / 2, size - 1}) {
            SCOPED_TRACE(testing::Message()
                         << FormatName(format) << " device full after " << capacity << " of " << size << " bytes");
            FailDevice device(capacity);
            const SaveResult result = WritePicture(picture, &device, format);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.problem.kind, PictureProblemKind::WritingFailed) << Described(result.problem);
            EXPECT_EQ(result.problem.format, QString::fromLatin1(FormatName(format)).toUpper());
        }
        FailDevice roomy(size);
        EXPECT_TRUE(WritePicture(picture, &roomy, format).ok) << "a device with just enough room";
    }
}

TEST(Save, SavingReplacesAnExistingFileWhole)
{
    const QTemporaryDir temp;
    const QString path = temp.filePath("photo.png");
    ASSERT_TRUE(SavePicture(NoisePicture(120, 90, Seed, TopByte::Random), path, ImageFormat::Png).ok);
    const Picture smaller = NoisePicture(3, 2, Seed + 1, TopByte::Random);
    ASSERT_TRUE(SavePicture(smaller, path, ImageFormat::Png).ok);
    const LoadResult loaded = LoadPicture(path);
    ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
    EXPECT_EQ(loaded.picture, ColoursOnly(smaller));
}

void ExpectFailedSaveChangedNothing(const SaveResult& result, const QString& path, const QByteArray& before,
                                    const QTemporaryDir& temp, const QStringList& entriesBefore)
{
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.name, path) << Described(result.problem);
    EXPECT_FALSE(result.problem.isNone());
    EXPECT_EQ(ReadBytes(path), before) << "the old file was touched";
    EXPECT_EQ(Entries(temp), entriesBefore) << "something was left behind";
}

TEST(Save, IntoAMissingFolderWritesNothing)
{
    const QTemporaryDir temp;
    const QString path = temp.filePath("missing/photo.png");
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
        const SaveResult result = SavePicture(NoisePicture(4, 4, Seed, TopByte::Random), path, format);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.name, path);
        EXPECT_EQ(Described(result.problem), "FolderMissing " + temp.filePath("missing").toStdString());
        EXPECT_TRUE(Entries(temp).isEmpty());
    }
}

TEST(Save, EmptyPictureIsRefusedAndTheOldFileKept)
{
    const QTemporaryDir temp;
    const QString path = temp.filePath("photo.png");
    ASSERT_TRUE(SavePicture(NoisePicture(4, 4, Seed, TopByte::Random), path, ImageFormat::Png).ok);
    const QByteArray before = ReadBytes(path);
    const QStringList entries = Entries(temp);
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp})
        ExpectFailedSaveChangedNothing(SavePicture(Picture(), path, format), path, before, temp, entries);
    ExpectFailedSaveChangedNothing(SavePictureByExtension(Picture(), path), path, before, temp, entries);
}

// A file-size limit makes the disk "full" part way through, for root too: the half-written temporary must go
// and the old file stay as it was.
TEST(Save, FailureHalfWayLeavesTheOldFileUntouched)
{
    const QTemporaryDir temp;
    const QString path = temp.filePath("photo.png");
    ASSERT_TRUE(SavePicture(NoisePicture(8, 8, Seed, TopByte::Random), path, ImageFormat::Png).ok);
    const QByteArray before = ReadBytes(path);
    const QStringList entries = Entries(temp);
    const Picture big = NoisePicture(200, 200, Seed, TopByte::Random); // about 120 KB as PNG or BMP

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 50'000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const SaveResult png = SavePicture(big, path, ImageFormat::Png);
    const SaveResult bmp = SavePicture(big, path, ImageFormat::Bmp);
    const SaveResult ppm = SavePictureByExtension(big, temp.filePath("photo.ppm"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ExpectFailedSaveChangedNothing(png, path, before, temp, entries);
    ExpectFailedSaveChangedNothing(bmp, path, before, temp, entries);
    EXPECT_FALSE(ppm.ok);
    EXPECT_EQ(Entries(temp), entries);
}

// In a child that is not root (root may write over read-only files and into read-only folders), with its own
// folder.
TEST(Save, ReadOnlyFileOrFolderIsLeftUntouched)
{
    const ChildRun run = RunInChild(
        [] {
            QTemporaryDir temp;
            const QString path = temp.filePath("photo.png");
            EXPECT_TRUE(temp.isValid() &&
                        SavePicture(NoisePicture(8, 8, Seed, TopByte::Random), path, ImageFormat::Png).ok);
            const QByteArray before = ReadBytes(path);
            const QStringList entries = Entries(temp);
            const Picture other = NoisePicture(9, 9, Seed + 1, TopByte::Random);

            EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
            ExpectFailedSaveChangedNothing(SavePicture(other, path, ImageFormat::Png), path, before, temp, entries);

            EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            EXPECT_TRUE(QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            ExpectFailedSaveChangedNothing(SavePicture(other, path, ImageFormat::Bmp), path, before, temp, entries);
            const QString fresh = temp.filePath("new.png");
            const SaveResult created = SavePicture(other, fresh, ImageFormat::Png);
            EXPECT_FALSE(created.ok);
            EXPECT_EQ(created.name, fresh) << Described(created.problem);
            EXPECT_EQ(created.problem.kind, PictureProblemKind::System);
            QFile::setPermissions(temp.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            EXPECT_EQ(Entries(temp), entries);
            temp.remove();
            return std::string(::testing::Test::HasFailure() ? "the checks above failed in the child" : "");
        },
        true);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST(SaveByExtension, ChoosesTheWriterByExtensionIgnoringCase)
{
    struct Case
    {
        const char* name;
        QByteArray magic;
        bool lossless;
    };
    const Case cases[] = {
        {"cover.PNG", QByteArray("\x89PNG", 4), true},
        {"cover.Bmp", "BM", true},
        {"cover.ppm", "P6", true},
        {"cover.tiff", "II*", true},
        {"cover.TIF", "II*", true},
        {"cover.jpg", "\xFF\xD8", false},
        {"cover.jfif", "\xFF\xD8", false},
    };
    const Picture picture = NoisePicture(16, 16, Seed, TopByte::Random);
    const QTemporaryDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp.filePath(QString::fromUtf8(c.name));
        const SaveResult result = SavePictureByExtension(picture, path);
        ASSERT_TRUE(result.ok) << Described(result.problem);
        EXPECT_TRUE(ReadBytes(path).startsWith(c.magic));
        const LoadResult loaded = LoadPicture(path);
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        if (c.lossless) {
            EXPECT_EQ(loaded.picture, ColoursOnly(picture));
        }
    }
}

TEST(SaveByExtension, NameWithoutAWriterIsRefusedAndNothingWritten)
{
    const QTemporaryDir temp;
    const struct
    {
        const char* name;
        const char* problem;
    } cases[] = {
        {"cover.xyz", "NoWriter xyz"},
        {"cover", "NoExtensionForWriter"},
        {"cover.png.d/cover", "NoExtensionForWriter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp.filePath(QString::fromUtf8(c.name));
        const SaveResult result = SavePictureByExtension(NoisePicture(4, 4, Seed, TopByte::Random), path);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.name, path);
        EXPECT_EQ(Described(result.problem), c.problem);
    }
    EXPECT_TRUE(Entries(temp).isEmpty());
}

} // namespace
