// A picture file that another program changes or inflates is refused with a message, never a crash and never a read
// of more than a picture may take.
#include "childprocess.h"
#include "imageio/imageio.h"
#include "support.h"
#include "support/pictureproblem.h"
#include "support/shrinkingfile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// "loaded", or the file's name and why not.
std::string Outcome(const LoadResult& loaded)
{
    return loaded.ok ? std::string("loaded") : loaded.name.toStdString() + ": " + Described(loaded.problem);
}

std::string CannotLoad(const QString& path, const std::string& problem)
{
    return path.toStdString() + ": " + problem;
}

} // namespace

TEST(ChangingFile, ACutWhileItIsReadIsRefusedWithoutASignal)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const Picture picture = NoisePicture(1800, 1300, 71, TopByte::Random);
    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
        const QString path = temp.filePath(format == ImageFormat::Png ? "cut.png" : "cut.bmp");
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(SavePicture(picture, path, format).ok);
        const long keep = long(QFile(path).size() / 4);
        // In a child: a mapped file cut short kills the process that reads it.
        const ChildRun run = RunInChild(
            [&] {
                const ShrinkingFile shrinking(path.toStdString(), keep);
                const std::string outcome = Outcome(LoadPicture(path));
                return std::string(shrinking.cut() ? "cut: " : "not cut: ") + outcome;
            },
            false);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output.substr(run.output.find('\n') + 1), "cut: " + CannotLoad(path, "Truncated"));
    }
}

TEST(ChangingFile, AFileLargerThanAPictureMayTakeIsRefusedBeforeItIsRead)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray head = [] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(WritePicture(NoisePicture(4, 4, 5, TopByte::Random), &buffer, ImageFormat::Png).ok);
        return png;
    }();
    const qint64 limit = qint64(ImageAllocationLimitMB) * 1024 * 1024;
    const struct
    {
        const char* name;
        qint64 size; // sparse past the head: a few KB on disk
        const char* problem;
    } rows[] = {
        {"sparse.png", limit + 1, "FileTooBig 1025 1024 0 0"},
        {"sparse.bmp", 3 * limit, "FileTooBig 3072 1024 0 0"},
        {"sparse.jpg", 8 * limit, "FileTooBig 8192 1024 0 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = temp.filePath(QString::fromLatin1(row.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(row.size));
        file.close();
        const ChildRun run = RunInChild(
            [&] {
                const SizeResult size = ReadPictureSize(path);
                return Outcome(LoadPicture(path)) + "|" + size.name.toStdString() + ": " + Described(size.problem);
            },
            false);
        ASSERT_TRUE(run.exited) << run.output;
        const std::string said = CannotLoad(path, row.problem);
        EXPECT_EQ(run.output.substr(run.output.find('\n') + 1), said + "|" + said);
        EXPECT_LT(run.peakGrowthKiB, 64 * 1024); // refused unread: the child grew by no part of the file
    }
}
