// Saving where it cannot succeed: each row gives the target, the message the user sees, and shows that the files
// already on disk are exactly as they were, with no half-written file or temporary left behind.

#include "childprocess.h"
#include "imageio/imageio.h"
#include "support.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// The outcome of a refused save as the child reports it: the file's name, then what Described says.
QString CannotSave(const QString& path, const QString& problem)
{
    return path + QStringLiteral(": ") + problem;
}

std::string Outcome(const SaveResult& saved)
{
    return saved.ok ? std::string("saved") : saved.name.toStdString() + ": " + Described(saved.problem);
}

bool SetMode(const QString& path, mode_t mode)
{
    return chmod(path.toLocal8Bit().constData(), mode) == 0;
}

struct BadSave
{
    const char* label;
    const char* target;                                 // relative to the row's folder
    std::function<bool(const QString& folder)> prepare; // what is on disk before the save
    bool asNobody;
    QString expectedReason; // what Described says
};

TEST(BadSaving, IsRefusedWithAClearMessageAndLeavesTheFilesAsTheyWere)
{
    const QByteArray old = ReadBytes(DataPath("rgb.png"));
    ASSERT_FALSE(old.isEmpty());
    const Picture picture = NoisePicture(40, 30, 3, TopByte::Random);
    const BadSave rows[] = {
        {"folder that does not exist", "missing/photo.png", [](const QString&) { return true; }, false,
         "FolderMissing %1/missing"},
        {"folder without write permission", "locked/photo.png",
         [](const QString& folder) {
             return QDir(folder).mkdir(QStringLiteral("locked")) && SetMode(folder + "/locked", 0555);
         },
         true, "System Permission denied"},
        {"existing read-only file", "photo.png",
         [&](const QString& folder) {
             return SetMode(folder, 0777) && WriteBytes(folder + "/photo.png", old) &&
                    SetMode(folder + "/photo.png", 0444);
         },
         true, "System Existing file %1/photo.png is not writable"},
        {"a folder where the file should go", "photo.png",
         [](const QString& folder) { return QDir(folder).mkdir(QStringLiteral("photo.png")); }, false,
         "System Filename refers to a directory"},
    };

    for (const BadSave& row : rows) {
        SCOPED_TRACE(row.label);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(SetMode(temp.path(), 0755));
        ASSERT_TRUE(row.prepare(temp.path()));
        const QString path = temp.filePath(QString::fromUtf8(row.target));
        const auto before = Snapshot(temp.path());

        const ChildRun run = RunInChild(
            [&] {
                const SaveResult saved = SavePicture(picture, path, ImageFormat::Png);
                return Outcome(saved);
            },
            row.asNobody);
        ASSERT_TRUE(run.exited) << run.output;
        const QString message = QString::fromStdString(run.output);
        const QString reason =
            row.expectedReason.contains(QLatin1String("%1")) ? row.expectedReason.arg(temp.path()) : row.expectedReason;
        EXPECT_EQ(message.toStdString(), CannotSave(path, reason).toStdString());
        EXPECT_EQ(Snapshot(temp.path()), before);
    }
}

// A real full disk: a 64 KiB tmpfs in a mount namespace of the child's own, which vanishes with the child.
TEST(BadSaving, FullDiskKeepsTheOldFileAndLeavesNoTemporary)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root; the failing device below stands in for it";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.path();
    const QString path = folder + QStringLiteral("/photo.png");
    const QByteArray old = ReadBytes(DataPath("rgb.png"));
    const Picture picture = NoisePicture(200, 200, 9, TopByte::Random); // noise: far more than 64 KiB as PNG

    const ChildRun run = RunInChild(
        [&]() -> std::string {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
                return "no tmpfs";
            if (!WriteBytes(path, old))
                return "could not write the old file";
            std::string outcome;
            for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
                const auto before = Snapshot(folder);
                const SaveResult saved = SavePicture(picture, path, format);
                const bool unchanged = Snapshot(folder) == before;
                outcome += std::string(unchanged ? "unchanged " : "changed ") + Outcome(saved) + "\n";
            }
            return outcome;
        },
        false);
    ASSERT_TRUE(run.exited) << run.output;
    if (run.output == "no tmpfs")
        GTEST_SKIP() << "this machine does not let us mount a tmpfs; the failing device below stands in for it";
    // The user is told the disk is full, not "Unknown error", and the old file stays as it was.
    const QString expected = QStringLiteral("unchanged ") +
                             CannotSave(path, QStringLiteral("WritingFailed PNG (System No space left on device)")) +
                             QStringLiteral("\n") + QStringLiteral("unchanged ") +
                             CannotSave(path, QStringLiteral("WritingFailed BMP (System No space left on device)")) +
                             QStringLiteral("\n");
    EXPECT_EQ(run.output, expected.toStdString());
}

// A device that takes N bytes and then fails, as a full disk or a pulled stick does, at every stage of the file.
TEST(BadSaving, DeviceThatFailsAfterNBytesIsReported)
{
    const Picture picture = NoisePicture(64, 48, 4, TopByte::Random);
    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WritePicture(picture, &whole, format).ok);
        const qint64 size = whole.data().size();
        const std::string failed = format == ImageFormat::Png ? "WritingFailed PNG" : "WritingFailed BMP";
        for (const qint64 capacity : {qint64{0}, qint64{8}, qint64{33}, size / 2, size - 1}) {
            SCOPED_TRACE(testing::Message() << "capacity " << capacity << " of " << failed);
            FailDevice device(capacity);
            const SaveResult saved = WritePicture(picture, &device, format);
            EXPECT_FALSE(saved.ok);
            EXPECT_EQ(Described(saved.problem).rfind(failed, 0), 0u) << Described(saved.problem);
        }
    }
}

} // namespace
