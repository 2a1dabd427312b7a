// The read-back check of a save: it sees the complete file before the file has its name, and a failed check leaves
// the name as it was. And what a save does with a symbolic link in the way.
#include "imageio/imageio.h"
#include "support.h"
#include "support/devicenode.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t Seed = 20261224;

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

QByteArray Written(const Picture& picture, ImageFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WritePicture(picture, &buffer, format).ok);
    return bytes;
}

struct CheckCase
{
    const char* name;
    ImageFormat format;
    ExistingFile existing;
    bool oldFile; // the name holds a file before the save
};

const CheckCase kCheckCases[] = {
    {"photo.png", ImageFormat::Png, ExistingFile::Replace, true},
    {"photo.bmp", ImageFormat::Bmp, ExistingFile::Replace, true},
    {"photo.png", ImageFormat::Png, ExistingFile::Replace, false},
    {"photo.bmp", ImageFormat::Bmp, ExistingFile::Keep, false},
    {"photo.png", ImageFormat::Png, ExistingFile::Keep, false},
};

std::string Describe(const CheckCase& c)
{
    return std::string(c.name) + (c.existing == ExistingFile::Replace ? " replace" : " keep") +
           (c.oldFile ? " over an old file" : " onto a free name");
}

TEST(SaveCheck, SeesTheWholeFileWhileTheNameStillHoldsWhatItHeld)
{
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(Describe(c));
        const QTemporaryDir temp;
        const QString path = temp.filePath(QString::fromLatin1(c.name));
        const QByteArray old = "not a picture, the old file";
        if (c.oldFile) {
            ASSERT_TRUE(WriteBytes(path, old));
        }
        Picture picture = NoisePicture(37, 11, Seed, TopByte::Random);
        const QByteArray expected = Written(picture, c.format);

        int calls = 0;
        const SaveResult saved = SavePicture(picture, path, c.format, c.existing, [&](QIODevice* written) {
            ++calls;
            picture = Picture(); // the caller may release the picture once its file is written
            EXPECT_FALSE(written->isWritable());
            EXPECT_EQ(written->pos(), 0);
            EXPECT_EQ(written->readAll(), expected) << "the check must see the complete file";
            EXPECT_EQ(QFileInfo::exists(path), c.oldFile);
            if (c.oldFile) {
                EXPECT_EQ(ReadBytes(path), old) << "the new file took the name before its check";
            }
            return QString();
        });
        ASSERT_TRUE(saved.ok) << Described(saved.problem);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ReadBytes(path), expected);
        EXPECT_EQ(Entries(temp.path()), QStringList{QString::fromLatin1(c.name)}) << "a temporary was left";
    }
}

TEST(SaveCheck, ALoadThroughTheCheckGivesThePictureBack)
{
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
        const QTemporaryDir temp;
        const QString path = temp.filePath(format == ImageFormat::Png ? "photo.png" : "photo.bmp");
        const Picture picture = NoisePicture(64, 48, Seed + 1, TopByte::Random);
        LoadResult loaded;
        const SaveResult saved = SavePicture(picture, path, format, ExistingFile::Replace, [&](QIODevice* written) {
            loaded = LoadPictureFromDevice(written, path);
            return QString();
        });
        ASSERT_TRUE(saved.ok) << Described(saved.problem);
        ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
        EXPECT_EQ(loaded.picture, ColoursOnly(picture));
    }
}

TEST(SaveCheck, AFailedCheckLeavesTheNameAsItWasAndNoTemporary)
{
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(Describe(c));
        const QTemporaryDir temp;
        const QString path = temp.filePath(QString::fromLatin1(c.name));
        const QByteArray old = "not a picture, the old file";
        if (c.oldFile) {
            ASSERT_TRUE(WriteBytes(path, old));
        }
        const QStringList before = Entries(temp.path());

        const SaveResult saved =
            SavePicture(NoisePicture(20, 20, Seed + 2, TopByte::Random), path, c.format, c.existing,
                        [](QIODevice*) { return QStringLiteral("the message is not there"); });
        EXPECT_FALSE(saved.ok);
        EXPECT_FALSE(saved.exists);
        EXPECT_EQ(saved.name, path);
        EXPECT_EQ(Described(saved.problem), "CallersCheck the message is not there");
        EXPECT_EQ(Entries(temp.path()), before);
        if (c.oldFile) {
            EXPECT_EQ(ReadBytes(path), old);
        }
    }
}

TEST(SaveLinks, ReplacingALinkToNothingReplacesTheLinkAndMakesNothingElsewhere)
{
    const QTemporaryDir temp;
    const struct
    {
        const char* target; // where the link points, from its folder
        const char* made;   // what a save through the link would make
    } cases[] = {
        {"missing-folder/made.png", "missing-folder"},
        {"made-here.png", "made-here.png"},
        {"/nonexistent-velbrant-folder/made.png", "/nonexistent-velbrant-folder"},
    };
    const Picture picture = NoisePicture(9, 7, Seed + 3, TopByte::Random);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
            const QString path = temp.filePath(format == ImageFormat::Png ? "out.png" : "out.bmp");
            QFile::remove(path);
            ASSERT_EQ(::symlink(c.target, QFile::encodeName(path).constData()), 0);
            const SaveResult saved = SavePicture(picture, path, format, ExistingFile::Replace);
            ASSERT_TRUE(saved.ok) << Described(saved.problem);
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            const QString made = QDir(temp.path()).filePath(QString::fromLatin1(c.made));
            EXPECT_FALSE(QFileInfo::exists(made)) << "a file was made where the link pointed";
            EXPECT_EQ(ReadBytes(path), Written(picture, format));
        }
    }
    EXPECT_EQ(Entries(temp.path()), (QStringList{"out.bmp", "out.png"}));
}

// A link to a file is an edit of that file, as in an editor: the file is replaced and the link stays.
TEST(SaveLinks, ReplacingALinkToAFileReplacesTheFile)
{
    const QTemporaryDir temp;
    const QString target = temp.filePath("real.png");
    const QString link = temp.filePath("link.png");
    ASSERT_TRUE(WriteBytes(target, "old"));
    ASSERT_EQ(::symlink("real.png", QFile::encodeName(link).constData()), 0);
    const Picture picture = NoisePicture(5, 5, Seed + 4, TopByte::Random);
    const SaveResult saved = SavePicture(picture, link, ImageFormat::Png, ExistingFile::Replace);
    ASSERT_TRUE(saved.ok) << Described(saved.problem);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(target), Written(picture, ImageFormat::Png));
}

// A device node or a FIFO, or a link to one, is never replaced by a file, with leave to replace or without.
TEST(SaveLinks, ANodeThatIsNoRegularFileIsNeverReplaced)
{
    const QTemporaryDir temp;
    const QString fifo = temp.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::string device = DeviceNodeFor(temp.path().toStdString());
    if (device.empty())
        GTEST_SKIP() << "no device node of the test's own may be made here";
    const struct
    {
        const char* name;
        const char* linkTo; // nullptr: the FIFO itself is the name
    } cases[] = {{"null.png", device.c_str()}, {"fifo-link.bmp", "fifo"}, {nullptr, nullptr}};
    const Picture picture = NoisePicture(5, 5, Seed + 6, TopByte::Random);
    for (const auto& c : cases) {
        const QString path = c.name ? temp.filePath(QString::fromLatin1(c.name)) : fifo;
        SCOPED_TRACE(path.toStdString());
        if (c.linkTo) {
            ASSERT_EQ(::symlink(c.linkTo, QFile::encodeName(path).constData()), 0);
        }
        for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
            for (const ExistingFile existing : {ExistingFile::Replace, ExistingFile::Keep}) {
                const SaveResult saved = SavePicture(picture, path, format, existing);
                EXPECT_FALSE(saved.ok);
                EXPECT_EQ(saved.name, path);
                EXPECT_EQ(Described(saved.problem), "NotRegular");
            }
        }
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.linkTo != nullptr);
    }
    struct stat node
    {
    };
    ASSERT_EQ(::stat(device.c_str(), &node), 0);
    EXPECT_TRUE(S_ISCHR(node.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &node), 0);
    EXPECT_TRUE(S_ISFIFO(node.st_mode));
    QStringList entries{"fifo", "fifo-link.bmp", "null.png"};
    if (device != "/dev/null")
        entries.insert(2, QStringLiteral("null-device"));
    EXPECT_EQ(Entries(temp.path()), entries);
}

// Without leave to replace, any link holds the name, even one to nothing.
TEST(SaveLinks, KeepingRefusesEveryLink)
{
    const QTemporaryDir temp;
    const QString path = temp.filePath("out.png");
    ASSERT_EQ(::symlink("missing/made.png", QFile::encodeName(path).constData()), 0);
    const SaveResult saved =
        SavePicture(NoisePicture(5, 5, Seed + 5, TopByte::Random), path, ImageFormat::Png, ExistingFile::Keep);
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.exists);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(Entries(temp.path()), QStringList{"out.png"});
}

} // namespace
