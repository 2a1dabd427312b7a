// The window reads every picture it saves back whole before the file takes its name: a disk that keeps other bytes
// than it was given fails the save, and the name keeps what it held.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "crypto/VCsha512.h"
#include "imageio/imageio.h"
#include "stegano/commands.h"
#include "support/corruptingdisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <vector>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the zeros past byte 64 first change a pixel of a BMP of the 120 x 90 noise: the bottom row, far from a message.
const QString kOtherColours =
    QStringLiteral("it gives back other colours than were written, the first at pixel 3, 89.");

QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// OUT as the user left it before a save: nothing, or a file of their own that a failed save must keep.
bool PlaceUsersFile(const QString& target, bool oldFile)
{
    QFile::remove(target);
    if (!oldFile)
        return true;
    QFile user(target);
    return user.open(QIODevice::WriteOnly) && user.write("the user's own file") > 0;
}

} // namespace

class ReadBackTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        ConfigureImageReaders();
        QVERIFY(SavePicture(NoisePicture(120, 90, 14), path("photo.png"), ImageFormat::Png).ok);
    }

    void aFileThatDoesNotGiveTheMessageBackTakesNoName_data()
    {
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<QString>("why");
        // The zeros break the PNG's compressed data; a BMP still loads, with other lowest bits.
        QTest::newRow("PNG onto a free name") << "hidden.png" << false << "the file cannot be read back (";
        QTest::newRow("BMP onto a free name") << "hidden.bmp" << false << kOtherColours;
        QTest::newRow("PNG over an old file") << "hidden.png" << true << "the file cannot be read back (";
        QTest::newRow("BMP over an old file") << "hidden.bmp" << true << kOtherColours;
    }
    void aFileThatDoesNotGiveTheMessageBackTakesNoName()
    {
        QFETCH(QString, out);
        QFETCH(bool, oldFile);
        QFETCH(QString, why);
        const QString target = path(out);
        QVERIFY(PlaceUsersFile(target, oldFile));

        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        dialogs.nextFileName = path("photo.png");
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("under the oak"));
        Child<QAbstractButton>(&window, "SteganoInsert")->click();
        QVERIFY(window.HasUnsavedWork());
        dialogs.entries.clear();
        const QStringList namesBefore = Names(m_dir.path());

        dialogs.nextFileName = target;
        {
            const CorruptingDisk disk(m_dir.path().toStdString());
            Child<QAbstractButton>(&window, "ImageSaveAs")->click();
        }
        const QString opening =
            QStringLiteral("The picture was not saved as %1: the hidden message does not come back from the "
                           "written file: ")
                .arg(target);
        const QString closing = QStringLiteral("\r%1\rKeep the window open and save it again, as PNG or BMP.")
                                    .arg(oldFile ? QStringLiteral("The file of that name is left as it was.")
                                                 : QStringLiteral("No file was made."));
        QCOMPARE(dialogs.texts().size(), 1);
        const QString said = dialogs.texts().constFirst();
        QVERIFY2(said.startsWith(opening + why) && said.endsWith(closing), qPrintable(said));
        // The name and the folder as they were: no temporary file left behind either.
        QCOMPARE(Names(m_dir.path()), namesBefore);
        QCOMPARE(QFileInfo::exists(target), oldFile);
        if (oldFile)
            QCOMPARE(Contents(target), QByteArray("the user's own file"));
        QVERIFY(window.HasUnsavedWork());
        QCOMPARE(Child<QStatusBar>(&window, "StatusBar")->currentMessage(),
                 QStringLiteral("not saved as %1: the message does not come back from the written file").arg(out));

        // The same save on a faithful disk goes through: only the reading back stood in the way.
        dialogs.entries.clear();
        Child<QAbstractButton>(&window, "ImageSaveAs")->click();
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QVERIFY(!window.HasUnsavedWork());
        QCOMPARE(Child<QStatusBar>(&window, "StatusBar")->currentMessage(),
                 QStringLiteral("saved and checked: the message comes back from %1").arg(out));
        const LoadResult saved = LoadPicture(target);
        QVERIFY(saved.ok);
        QCOMPARE(RunExtract(saved.picture, CalculateDigest("meadows")).text, std::string("under the oak"));
    }

    // Every save is read back whole, not only one with a message: a picture without one and the covert image too.
    void aFileThatDoesNotGiveThePictureBackTakesNoName_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<bool>("oneBit"); // only the lowest bit of byte 64 flipped, not a run of zeros
        QTest::addColumn<QString>("why");
        const QString unreadable = QStringLiteral("the file cannot be read back (the file is truncated or damaged)");
        QTest::newRow("picture, PNG, zeros") << "ImageSaveAs"
                                             << "saved.png" << false << false << unreadable;
        QTest::newRow("picture, BMP, one bit, over an old file") << "ImageSaveAs"
                                                                 << "saved.bmp" << true << true << kOtherColours;
        QTest::newRow("covert image, PNG, one bit, over an old file") << "CovertImageSaveAs"
                                                                      << "covert.png" << true << true << unreadable;
        QTest::newRow("covert image, BMP, one bit") << "CovertImageSaveAs"
                                                    << "covert.bmp" << false << true << kOtherColours;
    }
    void aFileThatDoesNotGiveThePictureBackTakesNoName()
    {
        QFETCH(QString, button);
        QFETCH(QString, out);
        QFETCH(bool, oldFile);
        QFETCH(bool, oneBit);
        QFETCH(QString, why);
        const QString target = path(out);
        QVERIFY(PlaceUsersFile(target, oldFile));
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        dialogs.nextFileName = path("photo.png");
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        dialogs.entries.clear();
        const QStringList namesBefore = Names(m_dir.path());

        dialogs.nextFileName = target;
        {
            const CorruptingDisk disk(m_dir.path().toStdString(),
                                      oneBit ? CorruptingDisk::Spoil::OneBit : CorruptingDisk::Spoil::Zeros);
            Child<QAbstractButton>(&window, qPrintable(button))->click();
        }
        QCOMPARE(dialogs.entries.size(), 1);
        QCOMPARE(dialogs.entries[0].kind, MessageKind::Critical);
        const QString said = dialogs.entries[0].text;
        const QString opening =
            QStringLiteral("Cannot save picture \"%1\": the written file does not give the picture back: ").arg(target);
        QVERIFY2(said.startsWith(opening + why), qPrintable(said));
        QCOMPARE(Names(m_dir.path()), namesBefore);
        QCOMPARE(QFileInfo::exists(target), oldFile);
        if (oldFile)
            QCOMPARE(Contents(target), QByteArray("the user's own file"));

        // On a faithful disk the same save goes through.
        dialogs.entries.clear();
        Child<QAbstractButton>(&window, qPrintable(button))->click();
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QVERIFY(LoadPicture(target).ok);
        QFile::remove(target);
    }
};

QTEST_MAIN(ReadBackTest)
#include "readback_test.moc"
