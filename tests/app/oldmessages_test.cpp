// Insert over a picture that already holds a message, under any key the window knows; the password fields after a
// command that computes the password; "Harder to detect" in a fresh process of the window and of the tool.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "crypto/VCsha512.h"
#include "imageio/imageio.h"
#include "password/diary.h"
#include "password/items.h"
#include "password/localeseparators.h"
#include "stegano/commands.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

KeyMaterial NoPasswordKey()
{
    return CalculateDigest("meadows");
}

// The key of a diary with only this box ticked.
KeyMaterial DiaryKey(const char* ticked)
{
    DiaryModel diary;
    diary.startUp(0);
    diary.setChecked(FindPasswordItem(ticked), true);
    return diary.password('.').digest;
}

struct Window
{
    TVelbrantMainForm window;
    DialogRecorder dialogs{&window};

    void click(const char* button) { Child<QAbstractButton>(&window, button)->click(); }
    void load(const QString& path)
    {
        dialogs.nextFileName = path;
        click("OpenFileNameBrowse");
    }
    void choose(SteganoMethod method)
    {
        click(method == SteganoMethod::Naive      ? "SteganoAlgorithmNaive"
              : method == SteganoMethod::Adaptive ? "SteganoAlgorithmAdaptive"
                                                  : "SteganoAlgorithmRandomX");
    }
    void usePassword(bool use) { Child<QCheckBox>(&window, "UsePasswordCheckBox")->setChecked(use); }
    void tick(const char* box) { Child<QCheckBox>(&window, box)->setChecked(true); }
    void insert(const QString& text)
    {
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(text);
        click("SteganoInsert");
    }
    void saveAs(const QString& file)
    {
        dialogs.nextFileName = file;
        click("ImageSaveAs");
    }
    QString status() { return Child<QStatusBar>(&window, "StatusBar")->currentMessage(); }
    QString hex() { return Child<QLineEdit>(&window, "PasswdHexEdit")->text(); }
};

// The child's part of the "Harder to detect" test: one harder Insert in a window of a process of its own.
constexpr const char* kChildVariable = "VELBRANT_TEST_HARDER_INSERT";

int HarderInsertInThisProcess(const QString& arguments)
{
    const QStringList files = arguments.split(QLatin1Char('\n'));
    if (files.size() != 2)
        return 2;
    Window w;
    w.load(files[0]);
    Child<QCheckBox>(&w.window, "HarderToDetect")->setChecked(true);
    w.choose(SteganoMethod::Naive);
    w.insert(QStringLiteral("the same words in both runs"));
    w.saveAs(files[1]);
    return w.status().startsWith(QLatin1String("saved and checked")) ? 0 : 1;
}

} // namespace

class OldMessagesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photo;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The photo with text hidden by a window: with the diary of one ticked box, or without a password.
    QString hidden(const QString& name, const QString& text, SteganoMethod method, const char* diaryBox)
    {
        Window w;
        w.load(m_photo);
        w.choose(method);
        if (diaryBox) {
            w.tick(diaryBox);
            w.usePassword(true);
        }
        w.insert(text);
        w.saveAs(path(name));
        return w.status().startsWith(QLatin1String("saved and checked")) ? path(name) : QString();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        QSettings().remove(QStringLiteral("Steganography/HarderToDetect"));
        ConfigureImageReaders();
        m_photo = path(QStringLiteral("photo.png"));
        QVERIFY(SavePicture(NoisePicture(90, 90, 11), m_photo, ImageFormat::Png).ok);
    }
    void cleanup() { QSettings().remove(QStringLiteral("Steganography/HarderToDetect")); }

    // Hidden under one key, the new message under another: the question comes, and Yes leaves nothing of the old.
    void anOldMessageUnderAnotherKnownKeyIsAskedAboutAndRemoved_data()
    {
        QTest::addColumn<bool>("oldWithDiary");
        QTest::addColumn<int>("newMethod");
        QTest::addColumn<bool>("newWithDiary");
        QTest::addColumn<bool>("yes");
        for (const bool yes : {false, true}) {
            const char* answer = yes ? "yes" : "no";
            QTest::addRow("diary's Random X, then Naive, %s", answer)
                << true << int(SteganoMethod::Naive) << false << yes;
            QTest::addRow("diary's Random X, then Random X without password, %s", answer)
                << true << int(SteganoMethod::RandomX) << false << yes;
            QTest::addRow("Random X without password, then the diary's Random X, %s", answer)
                << false << int(SteganoMethod::RandomX) << true << yes;
            QTest::addRow("diary's Random X, then Adaptive without password, %s", answer)
                << true << int(SteganoMethod::Adaptive) << false << yes;
        }
    }
    void anOldMessageUnderAnotherKnownKeyIsAskedAboutAndRemoved()
    {
        QFETCH(bool, oldWithDiary);
        QFETCH(int, newMethod);
        QFETCH(bool, newWithDiary);
        QFETCH(bool, yes);
        const QString oldText = QStringLiteral("the old message, thirty bytes");
        const QString file = hidden(QStringLiteral("old-%1.png").arg(QTest::currentDataTag()).replace(' ', '_'),
                                    oldText, SteganoMethod::RandomX, oldWithDiary ? "Terrific" : nullptr);
        QVERIFY(!file.isEmpty());
        const KeyMaterial oldKey = oldWithDiary ? DiaryKey("Terrific") : NoPasswordKey();

        Window w;
        w.tick("Terrific"); // the diary the old message may be under, whether or not this Insert uses it
        w.usePassword(oldWithDiary);
        w.load(file);
        QVERIFY2(w.status().contains(QLatin1String("found a Random X message of 29 bytes")), qPrintable(w.status()));
        const Picture loaded = w.window.OpenImagePicture();
        w.choose(SteganoMethod(newMethod));
        w.usePassword(newWithDiary);
        w.dialogs.entries.clear();
        w.dialogs.questionAnswer = yes;
        const uint64_t framesBefore = InsertFramesBegun();
        w.insert(QStringLiteral("new"));
        // Asked before any insert work, and one insert after a Yes, also where the old frame goes first.
        QCOMPARE(InsertFramesBegun(), framesBefore + (yes ? 1 : 0));

        QVERIFY(!w.dialogs.entries.isEmpty());
        QCOMPARE(w.dialogs.entries[0].kind, MessageKind::Question);
        QCOMPARE(w.dialogs.entries[0].text,
                 QStringLiteral("This picture already holds a hidden message (Random X, 29 bytes). Replace it?"));
        if (!yes) {
            QCOMPARE(w.dialogs.entries.size(), 1);
            QCOMPARE(w.window.OpenImagePicture(), loaded);
            return;
        }
        const Picture& replaced = w.window.OpenImagePicture();
        const KeyMaterial newKey = newWithDiary ? DiaryKey("Terrific") : NoPasswordKey();
        QCOMPARE(QString::fromStdString(ExtractWithMethod(replaced, SteganoMethod(newMethod), newKey).text),
                 QStringLiteral("new"));
        QVERIFY(ExtractWithMethod(replaced, SteganoMethod::RandomX, oldKey).text.empty());
    }

    // The load's quiet look and Insert's look for an old message share their reads: under the key the load looked
    // with, Insert reads no frame again; under a key the load did not look with, it reads that one.
    void insertReadsNoFrameTheLoadRead()
    {
        Window w;
        w.load(m_photo);
        QCOMPARE(w.window.FramesLooked(), 3); // Naive, then Random X and Adaptive under the no-password key
        w.insert(QStringLiteral("new"));
        QVERIFY(w.dialogs.entries.last().text.startsWith(QLatin1String("Message has been successfully inserted.\r")));
        QCOMPARE(w.window.FramesLooked(), 3);

        Window diary;
        diary.tick("Terrific");
        diary.load(m_photo);
        QCOMPARE(diary.window.FramesLooked(), 3);
        diary.insert(QStringLiteral("new"));
        QCOMPARE(diary.window.FramesLooked(), 5); // Random X and Adaptive under the diary's key, new to the look
    }

    // Only keys the window knows are looked under; a message under another diary stays unseen and unasked.
    void aMessageUnderAnUnknownDiaryIsNotAskedAbout()
    {
        const QString file =
            hidden(QStringLiteral("stranger.png"), QStringLiteral("someone else's"), SteganoMethod::RandomX, "Fox");
        QVERIFY(!file.isEmpty());
        Window w;
        w.tick("Terrific");
        w.load(file);
        w.choose(SteganoMethod::Naive);
        w.dialogs.entries.clear();
        w.insert(QStringLiteral("new"));
        QCOMPARE(w.dialogs.entries.size(), 1);
        QVERIFY(w.dialogs.entries[0].text.startsWith(QLatin1String("Message has been successfully inserted.\r")));
    }

    // An untouched diary computes its password only for a command that uses it; that one shows it as Encrypt does.
    void theHexFieldShowsThePasswordOfEveryCommandThatComputesIt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("usePassword");
        QTest::addColumn<bool>("computes");
        QTest::newRow("Encrypt") << QStringLiteral("EncryptButton") << false << true;
        QTest::newRow("Decrypt") << QStringLiteral("DecryptButton") << false << true;
        QTest::newRow("Insert with password") << QStringLiteral("SteganoInsert") << true << true;
        QTest::newRow("Extract with password") << QStringLiteral("SteganoExtractButton") << true << true;
        QTest::newRow("Insert without password") << QStringLiteral("SteganoInsert") << false << false;
    }
    void theHexFieldShowsThePasswordOfEveryCommandThatComputesIt()
    {
        QFETCH(QString, command);
        QFETCH(bool, usePassword);
        QFETCH(bool, computes);
        Window w;
        w.load(m_photo);
        w.usePassword(usePassword);
        Child<QPlainTextEdit>(&w.window, "OpenText")->setPlainText(QStringLiteral("some words"));
        QVERIFY(w.hex().isEmpty());
        w.click(command.toLatin1().constData());
        DiaryModel untouched;
        untouched.startUp(0);
        const QString expected = QString::fromStdString(untouched.password(LocaleDateSeparator()).hex);
        QCOMPARE(w.hex(), computes ? expected : QString());
    }

    // The same message into the same picture in two new processes: the steps differ, the carrier bits do not.
    void harderInsertsOfTwoRunsStepDifferently_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::newRow("window") << false;
        QTest::newRow("tool") << true;
    }
    void harderInsertsOfTwoRunsStepDifferently()
    {
        QFETCH(bool, tool);
        const QString message = path(QStringLiteral("message.txt"));
        {
            QFile file(message);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the same words in both runs");
        }
        QList<Picture> runs;
        for (int run = 0; run < 2; ++run) {
            const QString out = path(QStringLiteral("%1-%2.png").arg(tool ? "tool" : "window").arg(run));
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            if (tool) {
                child.setProgram(QStringLiteral(VELBRANT_CLI));
                child.setArguments({QStringLiteral("insert"), QStringLiteral("--no-password"),
                                    QStringLiteral("--method"), QStringLiteral("naive"), QStringLiteral("--harder"),
                                    QStringLiteral("--message"), message, m_photo, out});
            } else {
                child.setProgram(QCoreApplication::applicationFilePath());
                environment.insert(QString::fromLatin1(kChildVariable), m_photo + QLatin1Char('\n') + out);
            }
            child.setProcessEnvironment(environment);
            child.start();
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAllStandardError().constData());
            LoadResult loaded = LoadPicture(out);
            QVERIFY(loaded.ok);
            runs << std::move(loaded.picture);
        }
        const Picture original = LoadPicture(m_photo).picture;
        int stepped = 0;
        int apart = 0;
        for (std::size_t i = 0; i < original.PixelCount(); ++i) {
            const uint32_t a = runs[0].Words()[i];
            const uint32_t b = runs[1].Words()[i];
            QCOMPARE(a & 0x00010101u, b & 0x00010101u);
            stepped += a != original.Words()[i];
            apart += a != b;
        }
        // The 27 bytes take 98 pixels; about half their samples need a step, each +1 or -1 by a draw.
        QVERIFY(stepped > 50);
        QVERIFY2(apart > 0, "both runs stepped every sample the same way");
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (const QByteArray child = qgetenv(kChildVariable); !child.isEmpty()) {
        QStandardPaths::setTestModeEnabled(true);
        ConfigureImageReaders();
        return HarderInsertInThisProcess(QString::fromLocal8Bit(child));
    }
    OldMessagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "oldmessages_test.moc"
