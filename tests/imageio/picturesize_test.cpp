// The size from a file's header agrees with the size a load gives, and a refused file is refused with the load's words.

#include "imageio/imageio.h"
#include "imageio/support.h"
#include "support/pictureproblem.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PictureSize, AgreesWithTheLoadOnEveryFixture)
{
    ConfigureImageReaders();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (const QString& name : QDir(DataPath("")).entryList(QDir::Files))
        paths << DataPath(name.toUtf8().constData());
    paths << folder.filePath(QStringLiteral("missing.png")) << folder.path();
    int readable = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const SizeResult size = ReadPictureSize(path);
        const LoadResult loaded = LoadPicture(path);
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QStringLiteral("cut")) && !size.ok) {
            // Too big to be taken from the header alone: the load says why, and here it is the missing pixels.
            EXPECT_FALSE(loaded.ok);
            EXPECT_EQ(size.problem, loaded.problem);
            EXPECT_EQ(size.name, loaded.name);
            continue;
        }
        if (name.startsWith(QStringLiteral("cut"))) {
            // Its header is whole: the size is there although the pixels are not. A PNG's chunks are all walked,
            // so a cut one is refused as the load refuses it, below.
            EXPECT_FALSE(loaded.ok);
            ASSERT_TRUE(size.ok);
            EXPECT_EQ(QSize(size.width, size.height), QImageReader(path).size());
            continue;
        }
        ASSERT_EQ(size.ok, loaded.ok) << Described(size.problem) << " / " << Described(loaded.problem);
        EXPECT_EQ(size.width, loaded.picture.Width());
        EXPECT_EQ(size.height, loaded.picture.Height());
        EXPECT_EQ(size.problem, loaded.problem);
        EXPECT_EQ(size.name, loaded.name);
        readable += loaded.ok ? 1 : 0;
    }
    EXPECT_GT(readable, 10);
}
