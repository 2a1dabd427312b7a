// Our BMP writer gives byte for byte the file Qt's writer gives, and Qt reads back every colour value.

#include "childprocess.h"
#include "imageio/bmpwriter.h"
#include "imageio/imageio.h"
#include "imageio/support.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray OursOf(const Picture& picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PictureProblem error;
    EXPECT_TRUE(WriteBmp(picture, &buffer, &error)) << Described(error);
    return buffer.data();
}

QByteArray QtsOf(const Picture& picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "bmp").write(ToQImage(picture)));
    return buffer.data();
}

Picture ReadByQt(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return FromQImage(QImageReader(&buffer, "bmp").read());
}

} // namespace

TEST(BmpWriter, WritesQtsFileAndQtReadsBackEveryColour)
{
    struct Size
    {
        int32_t width, height;
    };
    // Every padding a row can need (widths 1 to 8), every tail after four pixels at a time (to 13), a single row and
    // column, and rows longer than a write block.
    const Size sizes[] = {{1, 1},  {2, 3},  {3, 2},  {4, 1},  {5, 7},   {6, 4},   {7, 5},    {8, 2},      {9, 3},
                          {10, 2}, {11, 4}, {12, 1}, {13, 3}, {1, 300}, {300, 1}, {101, 33}, {400001, 2}, {1000, 1200}};
    uint32_t seed = 3;
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        // The top byte is random: it must reach neither the file nor what is read back.
        const Picture picture = NoisePicture(size.width, size.height, seed++, TopByte::Random);
        const QByteArray ours = OursOf(picture);
        EXPECT_EQ(ours, QtsOf(picture));
        EXPECT_EQ(ReadByQt(ours), ColoursOnly(picture));
    }
}

TEST(BmpWriter, SavedFileLoadsBackBitExact)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("saved.bmp"));
    const Picture picture = NoisePicture(999, 37, 11, TopByte::Random);
    const SaveResult saved = SavePicture(picture, path, ImageFormat::Bmp);
    ASSERT_TRUE(saved.ok) << Described(saved.problem);
    QImageReader reader(path);
    EXPECT_EQ(FromQImage(reader.read()), ColoursOnly(picture));
    const LoadResult loaded = LoadPicture(path);
    ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
    EXPECT_EQ(loaded.picture, ColoursOnly(picture));
}

TEST(BmpWriter, LargeFilesConvertedOnASecondThreadAreQtsFileWithOrWithoutTheThread)
{
    // Over 8 MB of rows: converted a block ahead of the device on a second thread, or here where there is none.
    const Picture picture = NoisePicture(1703, 1709, 17, TopByte::Random);
    const QByteArray qts = QtsOf(picture);
    EXPECT_EQ(OursOf(picture), qts);

    // Refused at any block, the first one's header included, with the device's reason.
    for (const qint64 capacity : {qint64{0}, qint64{60}, qint64(qts.size() / 3), qint64(qts.size() - 1)}) {
        SCOPED_TRACE(capacity);
        FailDevice device(capacity);
        PictureProblem error;
        EXPECT_FALSE(WriteBmp(picture, &device, &error));
        EXPECT_EQ(Described(error), "WritingFailed BMP (System device full)");
    }

    ChildLimits noThreads;
    noThreads.processes = 0;
    noThreads.timeoutSeconds = 60;
    const ChildRun run = RunInChild(
        [&] {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            PictureProblem error;
            if (!WriteBmp(picture, &buffer, &error))
                return "not written: " + Described(error);
            if (buffer.data() != qts)
                return std::string("other bytes without the thread");
            FailDevice device(qts.size() / 2);
            if (WriteBmp(picture, &device, &error) || Described(error) != "WritingFailed BMP (System device full)")
                return std::string("a failing device not reported without the thread");
            return std::string();
        },
        true, noThreads);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.output, "");
}
